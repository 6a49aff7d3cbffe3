"""The LV2 plugin in Ardour, a DAW, with no window: Ardour's Lua session tool (ardour7-lua, on
its "None (Dummy)" backend) makes a session whose MIDI track has our plugin as its instrument,
the machine's pattern from an LV2 preset of the test's own, and a tempo map; the session's
output is exported by a second run, which loads the saved session (so the machine plays from
the state Ardour kept with it), and each bass drum heard is compared with the frame Ardour's own
tempo map gives its step (tests/e2e/ardour_session.lua prints those frames)."""

import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from test_plugin import DRUM_LEAD, PLUGIN, write_state  # noqa: E402

RATE = 48000
SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "ardour_session.lua")
# The bass drum on steps 0, 6 and 12: the beats of a bar's first and last quarter, and the
# half beat between (step 6), so both the step's length and the bar's start show.
PATTERN = (0, 6, 12)
STEPS_A_BAR = 16
PRESET_LABEL = "Percussomatic e2e pattern"
# An export preset of the test's own: the system's 32-bit float WAV format (no dither, no
# normalising), the file named after the session.
EXPORT_PRESET_ID = "5f0d3c8e-2a41-4b6e-9c57-7e1f0a9d6b23"
EXPORT_FORMAT_ID = "20b4ab09-6452-4cb3-bd66-b921cdbd2942"  # /usr/share/ardour7/export/BWAV 32float Export.format
# Ardour's exports of one session are the same to the bit, but Ardour 7.3 now and then corrupts
# its heap while it exports, with no plugin in the session too: a sample of the right channel
# in every 2048 frames comes out as 1e16 or more, or the tool aborts in free(). Of 24 exports
# of one session here, one was such and one aborted: an export counts once two agree.
EXPORT_TRIES = 6

# (label, lower, upper, default) of the control inputs, in port order.
SENDS = ("Rolling snare", "Cymbal 1", "Cymbal 2", "Snare", "Timbal 2", "Charleston", "Triangle", "Clave",
         "Block 2", "Timbal 1", "Block 1", "Bass drum")
CONTROLS = ([("Master volume", 0.0, 1.0, 1.0)] + [("Line %d volume" % n, 0.0, 1.0, 0.75) for n in range(1, 7)]
            + [("Effect on", 0.0, 1.0, 0.0), ("Effect preset", 0.0, 3.0, 0.0), ("Effect return", 0.0, 1.0, 0.2)]
            + [("%s send" % name, 0.0, 1.0, 0.0) for name in SENDS]
            + [("Run", 0.0, 1.0, 0.0), ("Tempo", 40.0, 240.0, 120.0)])


class ArdourSession:
    """What ardour_session.lua's `make` told of the session it made."""

    def __init__(self, lines):
        self.listed = self.instrument = self.preset = None
        self.controls = []
        self.outputs = []  # the track's output each audio output of the plugin goes to, -1 for none
        self.steps = []  # (step, frame, bar, beat, tick) from Ardour's tempo map
        for line in lines:
            word, *fields = line.split() or [""]
            if word == "listed":
                self.listed = fields
            elif word == "instrument":
                self.instrument = [fields[0]] + [int(v) for v in fields[1:]]
            elif word == "output":
                self.outputs.append(int(fields[1]))
            elif word == "control":
                # The label last: it has spaces.
                self.controls.append((" ".join(fields[4:]),) + tuple(round(float(v), 6) for v in fields[1:4]))
            elif word == "preset":
                self.preset = fields
            elif word == "step":
                self.steps.append(tuple(int(v) for v in fields))

    def pattern_frames(self, first=0, end=None):
        """Ardour's frames of the pattern's steps from frame `first` up to `end`."""
        return [frame for step, frame, _, _, _ in self.steps
                if step % STEPS_A_BAR in PATTERN and frame >= first and (end is None or frame < end)]

    def bar_frame(self, bar):
        return next(frame for _, frame, b, beat, tick in self.steps if (b, beat, tick) == (bar, 1, 0))


class ArdourTests(unittest.TestCase):

    def bundle_path(self):
        path = os.environ.get("PERCUSSOMATIC_LV2_PATH")
        if not path or not os.path.isdir(path):
            raise harness.InfrastructureError("PERCUSSOMATIC_LV2_PATH is not set (run through CTest)")
        return path

    def env(self, s):
        """Ardour's environment: no display, its settings in the test's folder, and no LV2
        bundles but the build's and the test's preset: the package test installs ours under
        /usr/lib/lv2 for a while, maybe beside this one, and Ardour needs none of the others."""
        env = s.env()
        env.pop("DISPLAY", None)
        home = os.path.join(s.workdir, "home")
        env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_CACHE_HOME=os.path.join(home, "cache"),
                   XDG_DATA_HOME=os.path.join(home, "data"),
                   LV2_PATH=":".join((self.bundle_path(), os.path.join(s.workdir, "presets"))))
        return env

    def ardour(self, s, label, *args):
        """Runs ardour_session.lua; its output lines once it ended well, or None."""
        log = os.path.join(s.workdir, label + ".log")
        with open(log, "wb") as out:
            result = subprocess.run(["ardour7-lua", SCRIPT] + [str(a) for a in args], env=self.env(s), cwd=s.workdir,
                                    stdout=subprocess.PIPE, stderr=out, timeout=60)
        lines = result.stdout.decode("utf-8", "replace").splitlines()
        with open(log, "ab") as out:
            out.write(result.stdout)
        return lines if "done" in lines else None

    def make_session(self, s, tempos, seconds):
        harness.require_tools("ardour7-lua")
        preset = os.path.join(s.workdir, "presets", "pattern.lv2")
        write_state(preset, set(PATTERN))
        with open(os.path.join(preset, "manifest.ttl"), "a") as f:
            f.write('<state.ttl> rdfs:label "%s" .\n' % PRESET_LABEL)
        export_presets = os.path.join(s.workdir, "home", "config", "ardour7", "export")
        os.makedirs(export_presets)
        fields = "".join('    <Field name="%s" enabled="%d"/>\n' % (field, field == "session")
                         for field in ("label", "session", "snapshot", "timespan", "revision"))
        with open(os.path.join(export_presets, "e2e-float.preset"), "w") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                    '<ExportPreset id="%s" name="e2e float">\n'
                    '  <ExportFormat id="%s"/>\n'
                    '  <ExportFilename>\n'
                    '    <Folder relative="1" path="export"/>\n'
                    '%s'
                    '    <Field name="time" enabled="0" value="T_None"/>\n'
                    '    <Field name="date" enabled="0" value="D_None"/>\n'
                    '  </ExportFilename>\n'
                    '</ExportPreset>\n' % (EXPORT_PRESET_ID, EXPORT_FORMAT_ID, fields))
        self.folder = os.path.join(s.workdir, "session")
        lines = self.ardour(s, "make", "make", self.folder, "drums", PLUGIN, PRESET_LABEL, tempos, seconds)
        self.assertIsNotNone(lines, "Ardour did not make the session: %s" % s.log_text("make")[-3000:])
        return ArdourSession(lines)

    def exported(self, s, frames):
        """The session's master bus, frames 0 to `frames`, as interleaved stereo samples."""
        renders = []
        for attempt in range(EXPORT_TRIES):
            out = os.path.join(s.workdir, "export-%d" % attempt)
            os.makedirs(out)
            label = "export-%d" % attempt
            if self.ardour(s, label, "export", self.folder, "drums", out, EXPORT_PRESET_ID, frames) is None:
                continue
            files = [f for f in os.listdir(out) if f.endswith(".wav")]
            if len(files) != 1:
                continue
            path = os.path.join(out, files[0])
            rate, channels, samples = harness.read_float_wav(path)
            self.assertEqual((rate, channels, len(samples)), (RATE, 2, 2 * frames), files)
            if samples in renders:
                print("Ardour's exports: %d, %d of them written" % (attempt + 1, len(renders) + 1))
                artifacts = os.environ.get("PERCUSSOMATIC_E2E_ARTIFACTS")
                if artifacts:
                    os.makedirs(artifacts, exist_ok=True)
                    shutil.copy(path, os.path.join(artifacts, "%s-export.wav" % s.name))
                return samples
            renders.append(samples)
        raise harness.InfrastructureError("no two of %d exports by Ardour agreed (%d were written): %s"
                                          % (EXPORT_TRIES, len(renders), s.log_text("export-0")[-2000:]))

    def onsets(self, samples):
        """Frames where a bass drum starts. The first sounds at frame 0 + its lead, where the
        export starts: a lead-in of quiet lets it count as an onset."""
        lead_in = RATE // 10
        levels = [0.0] * lead_in + harness.frame_levels(samples, 2)
        return [onset - lead_in for onset in harness.find_onsets(levels, RATE)]

    def assertOnFrames(self, heard, frames, what):
        self.assertEqual(len(heard), len(frames), "%s: heard %s, Ardour's step frames %s" % (what, heard, frames))
        for onset, frame in zip(heard, frames):
            self.assertLessEqual(abs(onset - DRUM_LEAD - frame), 1,
                                 "%s: heard %s, Ardour's step frames %s" % (what, heard, frames))

    def test_ardour_lists_our_instrument_with_its_ports_and_controls(self):
        with harness.Session("test_ardour_ports", with_jack=False) as s:
            made = self.make_session(s, "120", 1)
            print("listed", made.listed, "instrument", made.instrument, "preset", made.preset)
            # An LV2 instrument with a MIDI input and 2 + 12 audio outputs ...
            self.assertEqual(made.listed, [PLUGIN, "true", "true", "1", "14"])
            # ... on a strict-I/O MIDI track, whose two outputs take the first two, our mix
            # (out_l and out_r), and no instrument's own.
            self.assertEqual(made.instrument, [PLUGIN, 1, 14, 2, 2])
            self.assertEqual(made.outputs, [0, 1] + [-1] * 12)
            self.assertEqual(made.controls, CONTROLS)
            self.assertEqual(made.preset[1], "true", made.preset)

    def test_ardour_rolling_at_120_bpm_hears_each_step_on_its_tempo_maps_frame(self):
        with harness.Session("test_ardour_120", with_jack=False) as s:
            made = self.make_session(s, "120", 8)
            # The map the steps are checked against: 4 steps a beat of 24 000 frames.
            self.assertEqual([frame for _, frame, _, _, _ in made.steps], [6000 * k for k in range(64)])
            heard = self.onsets(self.exported(s, 8 * RATE))
            expected = made.pattern_frames()
            print("heard", heard, "Ardour's frames of the pattern's steps", expected)
            self.assertOnFrames(heard, expected, "at 120 BPM")

    def test_after_a_tempo_change_on_a_bar_line_each_step_falls_on_ardours_new_bars(self):
        with harness.Session("test_ardour_tempo_change", with_jack=False) as s:
            made = self.make_session(s, "120,3:90", 9)
            change = made.bar_frame(3)
            # Ardour's map: two bars of 96 000 frames, then bars of 128 000 from frame 192 000.
            self.assertEqual((change, made.bar_frame(4)), (192000, 320000))
            heard = self.onsets(self.exported(s, 9 * RATE))
            before = [t for t in heard if t < change]
            after = [t for t in heard if t >= change]
            print("heard before the change", before, "after it", after,
                  "Ardour's frames after it", made.pattern_frames(change))
            self.assertOnFrames(before, made.pattern_frames(0, change), "before the change")
            # Bar 3 starts the new tempo on its step 0: each step where the host's new bars put it.
            self.assertOnFrames(after, made.pattern_frames(change), "after the change at bar 3")


if __name__ == "__main__":
    unittest.main()
