"""The Windows build's winmm output under Wine, recorded on the session's JACK server.

The probe (tools/wave-out-probe) plays a sawtooth whose every frame says where it belongs
in the stream; the recording must hold that stream in order, each period once, with the
right channel the left one's negative, and the probe itself sees every request take the
next of the four buffers, in turn, and none after the close.

What the path below winmm does is allowed as far as it is no fault of the program: silence
between pieces (an underrun), frames with the left channel only at the very start (ALSA's
JACK plugin connects its two ports one after the other while the stream already runs), and
a few jumps where a starved Wine dropped or replayed part of its own buffer (seen only on
a machine loaded far past its cores; measured in the notes of the Windows port). Samples
that are not the signal, or more jumps than that, fail.
Needs PERCUSSOMATIC_WAVE_OUT_PROBE (the .exe) and a
Wine prefix (tests/e2e/wine_audio.py).
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import harness  # noqa: E402
import wine_audio  # noqa: E402

SAW_FRAMES = 4096
STEP = 8 / 32768.0
PLAY_SECONDS = 3.0
MAX_JUMPS = 4


def saw_position(value):
    """Where in the sawtooth a recorded left sample lies (0 .. 4095), or None when it is
    not one of its values."""
    position = (value * 32768.0 - 4) / 8 + SAW_FRAMES // 2
    nearest = round(position)
    if abs(position - nearest) > 1e-3 or not 0 <= nearest < SAW_FRAMES:
        return None
    return nearest


def stream_breaks(samples, channels, period=512):
    """(frames of the signal heard, breaks as (frame, what), whole-period repeats)."""
    breaks = []
    repeats = 0
    heard = 0
    previous = None
    stereo_seen = False
    for frame in range(len(samples) // channels):
        left = samples[frame * channels]
        right = samples[frame * channels + 1]
        if left == 0.0 and right == 0.0:
            continue  # silence: before, after, or an underrun between pieces
        position = saw_position(left)
        if position is not None and right == 0.0 and not stereo_seen:
            previous = position
            continue  # the right port is not connected yet
        if position is None or abs(left + right) > 1e-6:
            breaks.append((frame, "not the signal: %r %r" % (left, right)))
            previous = None
            continue
        stereo_seen = True
        if previous is not None and position != (previous + 1) % SAW_FRAMES:
            back = (previous + 1 - position) % SAW_FRAMES
            if back % period == 0 and back <= 4 * period:
                repeats += 1
            else:
                breaks.append((frame, "position %d after %d" % (position, previous)))
        previous = position
        heard += 1
    return heard, breaks, repeats


class WaveOutUnderWine(unittest.TestCase):
    def test_the_stream_is_heard_in_order_and_stops_at_the_close(self):
        probe = os.environ.get("PERCUSSOMATIC_WAVE_OUT_PROBE")
        if not probe or not os.path.exists(probe):
            raise harness.InfrastructureError("PERCUSSOMATIC_WAVE_OUT_PROBE is not set to the probe .exe")
        with harness.Session("wave-out") as session:
            # Long enough for Wine's start-up as well: the signal lies somewhere inside.
            recording = harness.Recording(session, PLAY_SECONDS + 20, "wave-out")
            recording.wait_started()
            with wine_audio.WineProgram(session, probe, ["--seconds", str(PLAY_SECONDS)]) as program:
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

        heard, breaks, repeats = stream_breaks(recording.samples, recording.channels)
        damaged = [b for b in breaks if b[1].startswith("not the signal")]
        self.assertEqual(damaged[:5], [], "%d damaged frames" % len(damaged))
        self.assertLessEqual(len(breaks) + repeats, MAX_JUMPS, "jumps: %r, whole-period repeats: %d" % (breaks, repeats))
        # Most of the time played must reach the recording (the rest is the queue dropped
        # at the close and any underrun).
        self.assertGreater(heard, 0.8 * PLAY_SECONDS * harness.JACK_RATE, output)


class StreamBreaks(unittest.TestCase):
    """The analysis itself must see each kind of fault."""

    def stream(self, positions):
        samples = []
        for p in positions:
            value = ((p % SAW_FRAMES) - SAW_FRAMES // 2) * STEP + 4 / 32768.0
            samples += [value, -value]
        return samples

    def test_faults_in_a_made_up_stream_are_found(self):
        self.assertEqual(stream_breaks(self.stream(range(0, 3000)), 2), (3000, [], 0))
        gap = self.stream(range(0, 1024)) + [0.0, 0.0] * 700 + self.stream(range(1024, 2048))
        self.assertEqual(stream_breaks(gap, 2), (2048, [], 0), "silence between pieces is no break")
        late_right = self.stream(range(0, 1024))
        for frame in range(512):
            late_right[2 * frame + 1] = 0.0
        self.assertEqual(stream_breaks(late_right, 2), (512, [], 0), "the right port connects late")
        self.assertEqual(stream_breaks(self.stream(list(range(0, 1024)) + list(range(512, 2048))), 2)[1:],
                         ([], 1), "a period played twice is counted apart")
        faults = {
            "lost": list(range(0, 1024)) + list(range(1536, 2048)),
            "swapped": list(range(0, 512)) + list(range(1024, 1536)) + list(range(512, 1024)),
            "cut": list(range(0, 700)) + list(range(900, 2048)),
        }
        for name, positions in faults.items():
            self.assertNotEqual(stream_breaks(self.stream(positions), 2)[1], [], name)
        mirrored = self.stream(range(10))
        mirrored[11] = -mirrored[11] + STEP
        self.assertEqual(len(stream_breaks(mirrored, 2)[1]), 1, "a right channel that is not the left's negative")
        dropped_right = self.stream(range(3000))
        dropped_right[2 * 2000 + 1] = 0.0
        self.assertEqual(len(stream_breaks(dropped_right, 2)[1]), 1, "a silent right channel later on")


if __name__ == "__main__":
    unittest.main()
