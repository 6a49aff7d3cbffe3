"""The LV2 plugin in jalv, the JACK host: rolled by jack_transport, each bass drum sounds on
the transport's beat frames (the probe tells where the transport rolled in its recording); in jalv.gtk3 its X11 UI shows the panel, and a click on a step
key changes what is heard. Our probe (tools/jack-midi-probe) records on JACK's frame clock."""

import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from test_midi import BLOCK, DESIGN_SIZE, RATE, MidiTests, Peer  # noqa: E402

PLUGIN = "https://percussomatic.example.org/lv2"
BPM = 120.0
BEAT = 24000  # frames of a beat at 120 BPM and 48 kHz
STEP = BEAT // 4
# The bass drum's first frame is 0, so it is heard from the frame after its step's (the
# plugin's own host test measures the same lead). jalv runs the plugin in the cycle the probe
# records, so no period lies between: a step on the transport's frame f is heard at f + 1.
DRUM_LEAD = 1


def off_the_beat(transport_frame):
    """How far the frame a hit is heard at lies from the nearest beat's, past the drum's lead."""
    past = (transport_frame - DRUM_LEAD) % BEAT
    return min(past, BEAT - past)


def card_text(steps):
    """A version 4 card: the bass drum (line 6, instrument B) on `steps` at fader 0.75."""
    grid = ["0" * 16] * 5 + ["".join("1" if k in steps else "0" for k in range(16))]
    lines = ["_PERCUSSOMATIC_CARD_V4", "TITLE=PLUGIN TEST", "MASTER_VOLUME=1.000000",
             "TEMPO_NORMALIZED=0.400000", "SEQUENCE_LENGTH=16", "LINE_VOLUMES=0,0,0,0,0,0.750000",
             "INSTRUMENTS=0,0,0,0,0,0,0,0,0,0,0,1", "EFFECT_ENABLED=0", "EFFECT_PRESET=0",
             "EFFECT_RETURN=0.200000", "EFFECT_ROOM_SIZE=0.420000", "EFFECT_DAMPING=0.580000",
             "EFFECT_WIDTH=0.920000", "EFFECT_PREDELAY_MS=5.000000", "EFFECT_SENDS=" + ",".join(["0"] * 12)]
    return "\n".join(lines + grid) + "\n"


def write_state(folder, steps):
    """A jalv state folder whose machine has the bass drum on `steps`."""
    live = card_text(steps)
    text = "PERCUSSOMATIC_MACHINE_STATE 1\n@live %d\n%s\n" % (len(live.encode()), live)
    escaped = text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "manifest.ttl"), "w") as f:
        f.write("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                "<state.ttl> a pset:Preset ; lv2:appliesTo <%s> ; rdfs:seeAlso <state.ttl> .\n" % PLUGIN)
    with open(os.path.join(folder, "state.ttl"), "w") as f:
        f.write("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                "<> a pset:Preset ; lv2:appliesTo <%s> ;\n"
                "  state:state [ <%s#machine> \"%s\" ] .\n" % (PLUGIN, PLUGIN, escaped))


class PluginTests(MidiTests):

    def bundle_path(self):
        path = os.environ.get("PERCUSSOMATIC_LV2_PATH")
        if not path or not os.path.isdir(path):
            raise harness.InfrastructureError("PERCUSSOMATIC_LV2_PATH is not set (run through CTest)")
        return path

    def jalv(self, s, program, steps, *extra):
        harness.require_tools(program, "jack_transport", "jack_connect", "xwininfo")
        state = os.path.join(s.workdir, "state")
        write_state(state, steps)
        # Every client of the session finds the build's bundle and the system's LV2 vocabularies,
        # never a copy of the bundle that the package's test installs meanwhile.
        vocabularies = os.environ.get("PERCUSSOMATIC_LV2_VOCABULARIES", "")
        if not os.path.isdir(vocabularies):
            raise harness.InfrastructureError("PERCUSSOMATIC_LV2_VOCABULARIES is not set (run through CTest)")
        os.environ["LV2_PATH"] = self.bundle_path() + ":" + vocabularies
        host = Peer(s, [program, "-l", state] + list(extra) + [PLUGIN], program)  # stopped with the session
        self.wait_for_port(s, "Percussomatic:out_l")
        for ours, theirs in (("out_l", "system:playback_1"), ("out_r", "system:playback_2")):
            subprocess.run(["jack_connect", "Percussomatic:" + ours, theirs], env=s.env(), check=True, timeout=20)
        return host

    def roll(self, s, probe_seconds, rolling_seconds, during=None):
        transport = Peer(s, ["jack_transport"], "jack_transport")
        transport.say("master")
        transport.say("tempo %g" % BPM)
        transport.say("locate 0")
        wav = os.path.join(s.workdir, "heard.wav")
        probe = self.probe(s, "--record", str(probe_seconds), wav)
        start = int(probe.expect(lambda line: line.startswith("record-start"), 20.0, "the recording").split()[1])
        time.sleep(0.3)  # a lead-in of quiet, so the first hit counts as an onset
        transport.say("play")
        if during is not None:
            during()
        time.sleep(rolling_seconds)
        transport.say("stop")
        time.sleep(1.0)
        self.assertEqual(probe.end(), 0, s.log_text("probe"))
        transport.end()
        rolled = next((line.split()[1:] for line in probe.seen if line.startswith("transport-rolled")), None)
        self.assertIsNotNone(rolled, "the probe never saw the transport rolling: %s" % probe.seen)
        at, frame, last_at, last_frame = (int(v) for v in rolled)
        # One transport frame a recorded frame while it rolled (no cycle skipped), so a
        # recorded frame's place on the transport is known.
        self.assertEqual(last_frame - frame, last_at - at, rolled)
        return (lambda recorded: frame + recorded - at), self.onsets(wav), wav

    @harness.alone("records the plugin's onsets against the transport's frames")
    def test_jalv_plays_each_step_on_the_transports_beat_frames(self):
        with harness.Session("test_jalv_beats") as s:
            host = self.jalv(s, "jalv", {0, 4, 8, 12})
            on_transport, onsets, wav = self.roll(s, 7, 4.0)
            heard = [on_transport(o) for o in onsets]
            print("onsets", onsets, "on the transport's frames", heard)
            self.assertGreaterEqual(len(onsets), 7, onsets)
            # One a beat from the transport's frame 0, each on its beat's frame.
            for i, t in enumerate(heard):
                self.assertLessEqual(abs(t - DRUM_LEAD - i * BEAT), 1, "heard at the transport's frames %s" % heard)
            # The stop: the second recorded after it stays silent but for the period it came in.
            rate, channels, samples = harness.read_float_wav(wav)
            self.assertLess(onsets[-1], len(samples) // channels - RATE + 2 * BLOCK, onsets)
            harness.stop_process(host.process)

    def panel_window(self, s):
        """(left, top, width, height) on the screen of our X11 window inside jalv.gtk3's."""
        def find():
            found = s.xdotool("search", "--onlyvisible", "--name", "^Percussomatic$", check=False).split()
            if not found:
                return None
            tree = subprocess.run(["xwininfo", "-tree", "-id", found[0]], env=s.env(), capture_output=True,
                                  text=True, timeout=20).stdout
            best = None
            for line in tree.splitlines():
                parts = line.split()
                if not parts or not parts[0].startswith("0x"):
                    continue
                size = next((p for p in parts if "x" in p and "+" in p and p[0].isdigit()), None)
                if size is None:
                    continue
                width, rest = size.split("x", 1)
                height = rest.split("+", 1)[0]
                width, height = int(width), int(height)
                # The panel keeps the design's proportions.
                if height > 100 and abs(width / height - DESIGN_SIZE[0] / DESIGN_SIZE[1]) < 0.01:
                    best = parts[0]
            if best is None:
                return None
            info = subprocess.run(["xwininfo", "-id", best], env=s.env(), capture_output=True, text=True,
                                  timeout=20).stdout
            values = {}
            for line in info.splitlines():
                key, _, value = line.strip().partition(":")
                values[key] = value.strip()
            return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                    int(values["Width"]), int(values["Height"]))
        return harness.wait_for(find, 20.0, "the plugin's panel inside jalv.gtk3", interval=0.1)

    @harness.alone("records what a click in the plugin's panel changes")
    def test_jalv_gtk3_shows_the_panel_and_a_step_key_clicked_there_is_heard(self):
        with harness.Session("test_jalv_gtk3_ui") as s:
            self.jalv(s, "jalv.gtk3", {0, 8})
            left, top, width, height = self.panel_window(s)
            middle = (left + width // 2, top + height // 2)
            harness.wait_for(lambda: s.screenshot("panel").pixel(*middle) != (0, 0, 0), 20.0,
                             "the panel painted", interval=0.1)
            key = next(row for row in s.layout(width, height) if row[0] == "bottone_085")  # line 6, step 5
            centre = (left + (key[1] + key[3]) // 2, top + (key[2] + key[4]) // 2)

            def click_the_key():
                time.sleep(2.2)
                s.click_at(*centre)
                time.sleep(0.4)
                s.screenshot("playing")  # the README's picture

            on_transport, onsets, _ = self.roll(s, 9, 3.0, during=click_the_key)
            s.screenshot("panel-with-the-step")
            heard = [on_transport(o) for o in onsets]
            print("onsets", onsets, "on the transport's frames", heard)
            self.assertGreaterEqual(len(onsets), 6, onsets)
            # All on the transport's beat frames, the first on its frame 0; two beats apart
            # before the click, and the new step's beat between them after it.
            gaps = [b - a for a, b in zip(onsets, onsets[1:])]
            self.assertLessEqual(abs(heard[0] - DRUM_LEAD), 1, "heard at the transport's frames %s" % heard)
            for t in heard:
                self.assertLessEqual(off_the_beat(t), 1, "heard at the transport's frames %s" % heard)
            self.assertEqual(gaps[:2], [2 * BEAT, 2 * BEAT], "before the click: %s" % onsets)
            self.assertIn(BEAT, gaps[2:], "the clicked step was not heard: %s" % onsets)


if __name__ == "__main__":
    unittest.main()
