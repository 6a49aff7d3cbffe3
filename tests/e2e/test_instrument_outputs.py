"""The instruments' own JACK outputs on the real program: INSTRUMENT OUTPUTS in the MIDI
device window makes twelve ports of our client, one jack_capture records them beside the main
pair while a pattern plays (reverb off), their sum is the main pair's average to within one
of its 16-bit steps, only the instruments that play sound on their ports, and the ports go
when the box is turned off. The choice is kept in the settings file."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import test_midi  # noqa: E402  (its peers and helpers; its tests stay in its own file)
import test_midi_window  # noqa: E402  (the window's helpers; likewise)

CLIENT = test_midi.OUR_PORT.split(":")[0]
# In instrument order, as the engine numbers them.
PORTS = ("rolling_snare", "cymbal_1", "cymbal_2", "snare", "timbal_2", "charleston", "triangle", "clave",
         "block_2", "timbal_1", "block_1", "bass_drum")
PLAYING = ("block_1", "bass_drum")  # line 5, both sides
INSTRUMENT_OUTPUTS = (356, 469)  # the box's client point (it spans 275..438 by 456..482)
SECONDS = 3
# The main pair's 16-bit values are its mix cut toward zero, by up to one step each; the
# outputs, taken before that cut, add only the float rounding of their sums, which stays far
# below a thousandth of a step here.
TOLERANCE = 1.0 + 1e-3

_shared = test_midi.MidiTests
_window = test_midi_window.MidiWindowTests


class InstrumentOutputTests(unittest.TestCase):
    session = _shared.session
    click = _shared.click
    start = _shared.start
    middle = _shared.middle
    scale = _shared.scale
    open_midi_window = _window.open_midi_window
    click_in = _window.click_in

    def our_ports(self, s):
        names = s.jack_ports(check=True).split()
        return [p for p in PORTS if "%s:%s" % (CLIENT, p) in names]

    @harness.alone("records the twelve ports beside the main pair")
    def test_the_twelve_ports_sum_to_the_main_pair_and_go_when_turned_off(self):
        with self.session() as s:
            self.start(s, {})
            # Line 5 on every fourth step, both its instruments, the fader a third of the way
            # up: together they stay below full scale, where the main pair would clip.
            fader = s.element_centre_on_screen("slider_006")
            s.drag(fader, (fader[0] + int(test_midi.FADER_TRAVEL * self.scale(s) / 3), fader[1]))
            for name in ("sw_006", "sw_017") + test_midi.KEYS:
                self.click(s, name)
            self.click(s, "sw_007")  # the run switch: the pattern plays from now on
            self.assertEqual(self.our_ports(s), [], "off until the user asks for them")
            origin = self.open_midi_window(s)
            self.click_in(s, origin, INSTRUMENT_OUTPUTS)
            harness.wait_for(lambda: self.our_ports(s) == list(PORTS), 20.0, "the twelve ports", interval=0.05)
            harness.wait_for(lambda: "InstrumentOutputs=1" in (s.settings_text() or ""), 20.0,
                             "the choice in the settings file")
            s.screenshot("instrument-outputs-on")

            ports = ["%s:out_1" % CLIENT, "%s:out_2" % CLIENT] + ["%s:%s" % (CLIENT, p) for p in PORTS]
            recording = harness.Recording(s, SECONDS, "outputs", ports=ports)
            recording.wait_started()
            recording.finish()
            self.assertEqual(recording.rate, test_midi.RATE)
            self.assertEqual(recording.channels, 14)

            self.click_in(s, origin, INSTRUMENT_OUTPUTS)
            harness.wait_for(lambda: self.our_ports(s) == [], 20.0, "the ports gone", interval=0.05)
            harness.wait_for(lambda: "InstrumentOutputs=0" in (s.settings_text() or ""), 20.0,
                             "the choice off in the settings file")
            self.click_in(s, origin, test_midi_window.CLOSE)
            s.key("Escape")
            self.assertEqual(s.wait_for_exit(10.0), 0, s.log_text("program"))

            samples, channels = recording.samples, recording.channels
            frames = len(samples) // channels
            worst, worst_frame, main_peak = 0.0, 0, 0.0
            peaks = [0.0] * len(PORTS)
            for f in range(frames):
                frame = samples[f * channels:(f + 1) * channels]
                main = (frame[0] + frame[1]) * 32768.0 / 2.0
                main_peak = max(main_peak, abs(main))
                ours = frame[2:]
                for i, v in enumerate(ours):
                    peaks[i] = max(peaks[i], abs(v))
                error = abs(sum(ours) * 32768.0 - main)
                if error > worst:
                    worst, worst_frame = error, f
            print("instrument outputs: %d frames, main pair's average peak %.0f steps, sum's worst error %.4f "
                  "steps (frame %d); port peaks %s" % (frames, main_peak, worst, worst_frame,
                                                      {p: round(v, 4) for p, v in zip(PORTS, peaks)}))
            self.assertGreater(frames, (SECONDS - 1) * test_midi.RATE)
            self.assertGreater(main_peak, 1000.0, "the pattern played")
            self.assertLess(main_peak, 32000.0, "the main pair does not clip")
            self.assertLessEqual(worst, TOLERANCE, "sum against the main pair at frame %d" % worst_frame)
            for port, peak in zip(PORTS, peaks):
                if port in PLAYING:
                    self.assertGreater(peak, 0.01, "%s sounds on its port" % port)
                else:
                    self.assertEqual(peak, 0.0, "%s is silent: its instrument does not play" % port)


if __name__ == "__main__":
    unittest.main()
