"""The Windows build's winmm output under Wine, recorded on the session's JACK server.

The probe (tools/wave-out-probe) plays a sawtooth whose every frame says where it belongs
in the stream; the recording must hold that stream in order, each period once, with the
right channel the left one's negative, and the probe itself sees every request take the
next of the four buffers, in turn, and none after the close.

What the path below winmm does is allowed as far as it is no fault of the program: silence
between pieces (an underrun), after which Wine, keeping its clock, skips whole periods that
came late (a probe that stalls its fill on purpose shows the same); frames with the left
channel only at the very start (ALSA's JACK plugin connects its two ports one after the
other while the stream already runs); and a few late JACK cycles: the server (JACK 2,
asynchronous) plays a late client's previous period again and drops one, so a period is
heard twice and another, close by, not at all. The program's four-buffer
ring cannot make that pattern: a buffer queued again without a fill would be four periods
old. Samples that are not the signal, or any other jump, fail.

The probe is PERCUSSOMATIC_WAVE_OUT_PROBE, else the one in the Windows build tree
(PERCUSSOMATIC_WINDOWS_BUILD_DIR, else build-windows/); the tests that need it are skipped
when the Windows build was not made.
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import wine_audio  # noqa: E402
import wine_session  # noqa: E402

WINDOWS_BUILD = os.environ.get("PERCUSSOMATIC_WINDOWS_BUILD_DIR") or os.path.join(wine_session.SOURCE_ROOT,
                                                                                  "build-windows")
PROBE = os.environ.get("PERCUSSOMATIC_WAVE_OUT_PROBE") or os.path.join(
    WINDOWS_BUILD, "tools", "wave-out-probe", "percussomatic-wave-out-probe.exe")
PREFIX = os.environ.get("PERCUSSOMATIC_WINEPREFIX") or os.path.join(WINDOWS_BUILD, "wine-prefix")

SAW_FRAMES = 4096
STEP = 8 / 32768.0
PLAY_SECONDS = 3.0
# Late JACK cycles come with the machine's load, not the program: up to one period in 40 of
# those heard (7 in a 3-second play), never fewer than 3.
REPEATS_PER_PERIOD = 1 / 40
MIN_REPEATS_ALLOWED = 3
LATE_CYCLE_REACH = 8  # periods between the two halves of a late JACK cycle


def saw_position(value):
    """Where in the sawtooth a recorded left sample lies (0 .. 4095), or None when it is
    not one of its values."""
    position = (value * 32768.0 - 4) / 8 + SAW_FRAMES // 2
    nearest = round(position)
    if abs(position - nearest) > 1e-3 or not 0 <= nearest < SAW_FRAMES:
        return None
    return nearest


class Heard:
    """What a recording holds of the probe's stream."""

    def __init__(self):
        self.frames = 0     # frames of the signal
        self.breaks = []    # (frame, what): faults
        self.repeats = 0    # whole periods played again (a late JACK cycle)
        self.underruns = 0  # silences after which whole periods were skipped


def stream_breaks(samples, channels, period=512):
    heard = Heard()
    previous = None
    silent = False  # since the last frame of the signal
    stereo_seen = False
    repeats = []  # frames where a period was heard again
    skips = []    # (frame, what) where periods were dropped with no silence before
    for frame in range(len(samples) // channels):
        left = samples[frame * channels]
        right = samples[frame * channels + 1]
        if left == 0.0 and right == 0.0:
            silent = True  # before, after, or an underrun between pieces
            continue
        position = saw_position(left)
        if position is not None and right == 0.0 and not stereo_seen:
            previous = position
            continue  # the right port is not connected yet
        if position is None or abs(left + right) > 1e-6:
            heard.breaks.append((frame, "not the signal: %r %r" % (left, right)))
            previous = None
            continue
        stereo_seen = True
        if previous is not None and position != (previous + 1) % SAW_FRAMES:
            ahead = (position - previous - 1) % SAW_FRAMES
            back = (previous + 1 - position) % SAW_FRAMES
            if silent and ahead % period == 0 and ahead <= 4 * period:
                # Wine keeps its clock through an underrun: what came late is skipped.
                heard.underruns += 1
            elif not silent and back == period:
                repeats.append(frame)
            elif not silent and ahead == period:
                skips.append((frame, "position %d after %d" % (position, previous)))
            else:
                heard.breaks.append((frame, "position %d after %d" % (position, previous)))
        previous = position
        silent = False
        heard.frames += 1
    # A late JACK cycle is a period heard twice and one not at all, close together (which
    # comes first depends on whether the player or the recorder was late).
    heard.repeats = len(repeats)
    for frame, what in skips:
        near = [r for r in repeats if abs(r - frame) <= LATE_CYCLE_REACH * period]
        if near:
            repeats.remove(near[0])
        else:
            heard.breaks.append((frame, what))
    return heard


@harness.holds("wine-prefix")
@unittest.skipUnless(os.path.isfile(PROBE), "the Windows build (scripts/build-windows) was not made")
class WaveOutUnderWine(unittest.TestCase):
    @harness.alone("records the stream for its breaks")
    def test_the_stream_is_heard_in_order_and_stops_at_the_close(self):
        with harness.Session("wave-out") as session:
            # Long enough for Wine's start-up as well: the signal lies somewhere inside.
            recording = harness.Recording(session, PLAY_SECONDS + 20, "wave-out")
            recording.wait_started()
            with wine_audio.WineProgram(session, PROBE, ["--seconds", str(PLAY_SECONDS)], PREFIX) as program:
                status = program.wait(60)
                output = program.output()
            self.assertEqual(status, 0, output + program.errors())
            self.assertIn("open: ok", output)
            self.assertIn("system: winmm, period 512 frames", output)
            self.assertIn("start: ok", output)
            self.assertIn("health: ok", output)
            self.assertIn("time stamps: forward", output)
            self.assertIn("buffers: in turn", output)
            self.assertIn("requests after close: 0", output)
            recording.finish()

        heard = stream_breaks(recording.samples, recording.channels)
        summary = "%d frames heard, %d underruns, %d repeats, breaks %r" % (
            heard.frames, heard.underruns, heard.repeats, heard.breaks[:5])
        self.assertEqual(heard.breaks, [], summary)
        allowed = max(MIN_REPEATS_ALLOWED, int(heard.frames / 512 * REPEATS_PER_PERIOD))
        self.assertLessEqual(heard.repeats, allowed, summary)
        # Most of the time played must reach the recording (the rest is the queue dropped
        # at the close and any underrun).
        self.assertGreater(heard.frames, 0.8 * PLAY_SECONDS * harness.JACK_RATE, summary)


    def test_a_sound_server_that_goes_away_is_reported_and_the_close_still_works(self):
        with harness.Session("wave-out-gone") as session:
            with wine_audio.WineProgram(session, PROBE, ["--seconds", "8"], PREFIX) as program:
                harness.wait_for(lambda: "start: ok" in program.output(), 60, "the probe to start playing")
                # The ALSA plugin's ports: whatever is not the server's own.
                harness.wait_for(lambda: any(not line.startswith(("system:", " "))
                                             for line in session.jack_ports().splitlines()),
                                 30, "the probe's JACK client")
                harness.stop_process(session.jackd, grace=10.0)
                status = program.wait(60)
                output = program.output()
        self.assertEqual(status, 0, output + program.errors())
        # No buffer comes back once the server is gone: the output says so.
        self.assertIn("health: server gone", output)
        self.assertIn("requests after close: 0", output)


class StreamBreaks(unittest.TestCase):
    """The analysis itself must see each kind of fault."""

    def stream(self, positions):
        samples = []
        for p in positions:
            value = ((p % SAW_FRAMES) - SAW_FRAMES // 2) * STEP + 4 / 32768.0
            samples += [value, -value]
        return samples

    def summary(self, samples):
        heard = stream_breaks(samples, 2)
        return heard.frames, len(heard.breaks), heard.repeats, heard.underruns

    def test_faults_in_a_made_up_stream_are_found(self):
        silence = [0.0, 0.0] * 700
        self.assertEqual(self.summary(self.stream(range(0, 3000))), (3000, 0, 0, 0))
        gap = self.stream(range(0, 1024)) + silence + self.stream(range(1024, 2048))
        self.assertEqual(self.summary(gap), (2048, 0, 0, 0), "silence between pieces is no break")
        late_right = self.stream(range(0, 1024))
        for frame in range(512):
            late_right[2 * frame + 1] = 0.0
        self.assertEqual(self.summary(late_right), (512, 0, 0, 0), "the right port connects late")
        self.assertEqual(self.summary(self.stream(list(range(0, 1024)) + list(range(512, 2048)))), (2560, 0, 1, 0),
                         "a period played twice is counted apart")
        late_cycle = list(range(0, 1024)) + list(range(512, 1024)) + list(range(1536, 2560))
        self.assertEqual(self.summary(self.stream(late_cycle)), (2560, 0, 1, 0), "the server stood in for a late client")
        later = list(range(0, 1024)) + list(range(512, 2048)) + list(range(2560, 3072))
        self.assertEqual(self.summary(self.stream(later)), (3072, 0, 1, 0), "and dropped a period a little later")
        recorder_late = list(range(0, 1024)) + list(range(1536, 2048)) + list(range(1536, 3072))
        self.assertEqual(self.summary(self.stream(recorder_late)), (3072, 0, 1, 0), "dropped, then heard twice")
        twice_dropped = list(range(0, 1024)) + list(range(512, 2048)) + list(range(2560, 3072)) + list(range(3584, 4096))
        self.assertEqual(self.summary(self.stream(twice_dropped))[1], 1, "more dropped than repeated")
        far = list(range(0, 1024)) + list(range(1536, 9000)) + list(range(8488, 9500))
        self.assertEqual(self.summary(self.stream(far))[1], 1, "a repeat far from the drop pays nothing")
        self.assertEqual(self.summary(self.stream(list(range(0, 4096)) + list(range(2048, 3072))))[1], 1,
                         "a buffer four periods old")
        skipped = self.stream(range(0, 1024)) + silence + self.stream(range(1536, 2048))
        self.assertEqual(self.summary(skipped), (1536, 0, 0, 1), "a period skipped after an underrun")
        faults = {
            "lost without an underrun": list(range(0, 1024)) + list(range(1536, 2048)),
            "swapped": list(range(0, 512)) + list(range(1024, 1536)) + list(range(512, 1024)),
            "cut": list(range(0, 700)) + list(range(900, 2048)),
        }
        for name, positions in faults.items():
            self.assertGreater(self.summary(self.stream(positions))[1], 0, name)
        cut_after_silence = self.stream(range(0, 700)) + silence + self.stream(range(900, 2048))
        self.assertEqual(self.summary(cut_after_silence)[1], 1, "a skip of part of a period")
        mirrored = self.stream(range(10))
        mirrored[11] = -mirrored[11] + STEP
        self.assertEqual(self.summary(mirrored)[1], 1, "a right channel that is not the left's negative")
        dropped_right = self.stream(range(3000))
        dropped_right[2 * 2000 + 1] = 0.0
        self.assertEqual(self.summary(dropped_right)[1], 1, "a silent right channel later on")


if __name__ == "__main__":
    unittest.main()
