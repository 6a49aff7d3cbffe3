"""The machine on JACK's shared transport: jack_transport rolls, stops and relocates it, and
our probe (tools/jack-midi-probe) records the program's sound on JACK's frame clock, so each
onset is compared with the transport's beat grid frame for frame."""

import os
import re
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from test_midi import BLOCK, RATE, MidiTests, Peer  # noqa: E402

BPM = 100.0
BEAT = 28800  # frames of a beat at 100 BPM and 48 kHz: every punched step (0, 4, 8, 12)
BAR3_BEAT2 = 9 * BEAT  # step 36, the bar's step 4: a punched one


class JackTransportTests(MidiTests):

    def show_time(self, s):
        """The transport as jack_showtime prints it: (frame, state, (bar, beat, tick) or None)."""
        # jack_showtime closes its client inside its signal handler, which now and then never
        # returns: the terminate signal alone left it (and so this test) waiting for good.
        shown = subprocess.run(["timeout", "-k", "1", "0.5", "stdbuf", "-oL", "jack_showtime"], env=s.env(),
                               capture_output=True, text=True, timeout=30)
        lines = [l for l in shown.stdout.splitlines() if l.startswith("frame =")]
        self.assertTrue(lines, "jack_showtime printed nothing: %s" % shown.stderr)
        line = lines[-1]
        frame = int(re.search(r"frame = (\d+)", line).group(1))
        state = re.search(r"state: (\w+)", line).group(1)
        bbt = re.search(r"BBT:\s*(\d+)\|(\d+)\|(\d+)", line)
        return frame, state, tuple(int(g) for g in bbt.groups()) if bbt else None

    @harness.alone("records the steps the transport starts and moves")
    def test_the_machine_follows_jack_transport_rolling_relocated_and_stopped(self):
        with self.session() as s:
            self.start(s, {"PERCUSSOMATIC_MIDI_SYNC": "jack"})
            self.ready_rhythm(s)
            transport = Peer(s, ["jack_transport"], "jack_transport")
            transport.say("master")
            transport.say("tempo %g" % BPM)
            wav = os.path.join(s.workdir, "heard.wav")
            probe = self.probe(s, "--record", "9", wav)
            probe.expect(lambda line: line.startswith("record-start"), 20.0, "the recording")
            time.sleep(0.3)  # a lead-in of quiet, so the first hit counts as an onset
            transport.say("play")
            time.sleep(3.0)  # five beats: lengths, not waits
            # jack_transport as master leaves a relocate while rolling "Starting" for good
            # (seen with jack_showtime, without our program): relocate while stopped.
            transport.say("stop")
            time.sleep(0.3)
            transport.say("locate %d" % BAR3_BEAT2)
            time.sleep(0.2)
            transport.say("play")
            time.sleep(1.5)
            transport.say("stop")
            time.sleep(1.5)
            self.assertEqual(probe.end(), 0, s.log_text("probe"))
            transport.end()
            s.key("Escape")
            self.assertEqual(s.wait_for_exit(10.0), 0, s.log_text("program"))

            onsets = self.onsets(wav)
            print("onsets", onsets)
            self.assertGreater(len(onsets), 6, onsets)
            # Before the relocate: one onset a beat, each on the transport's beat frames.
            jump = next(i for i in range(1, len(onsets)) if (onsets[i] - onsets[i - 1]) % BEAT > 2
                        and BEAT - (onsets[i] - onsets[i - 1]) % BEAT > 2)
            before, after = onsets[:jump], onsets[jump:]
            for i, o in enumerate(before):
                self.assertLessEqual(abs(o - before[0] - i * BEAT), 1, "onsets before the relocate: %s" % before)
            # The relocated start plays bar 3 beat 2's step at once, the grid goes on from there.
            self.assertGreaterEqual(len(after), 2, after)
            for i, o in enumerate(after):
                self.assertLessEqual(abs(o - after[0] - i * BEAT), 1, "onsets after the relocate: %s" % after)
            # The stop: the 1.5 s recorded after it stay silent but for the period it came in.
            rate, channels, samples = harness.read_float_wav(wav)
            recorded = len(samples) // channels
            self.assertLess(after[-1], recorded - int(1.5 * RATE) + 2 * BLOCK, "an onset after the stop: %s" % after)

    @harness.alone("jack_showtime has half a second to print the transport")
    def test_as_timebase_master_the_transport_shows_our_tempo(self):
        with self.session() as s:
            os.makedirs(os.path.join(s.workdir, "bin"), exist_ok=True)
            s.installed_program()
            with open(os.path.join(s.workdir, "bin", "Percussomatic.ini"), "w") as f:
                f.write("[Sync]\nJackTimebaseMaster=1\n")
            self.start(s, {})
            transport = Peer(s, ["jack_transport"], "jack_transport")
            transport.say("play")
            time.sleep(0.5)
            frame, state, bbt = self.show_time(s)
            print("jack_showtime: frame %d, %s, BBT %s" % (frame, state, bbt))
            self.assertEqual(state, "Rolling")
            self.assertIsNotNone(bbt, "our client gives bar, beat and tick")
            # Bar, beat and tick as our panel's 120 BPM puts them at that frame.
            bar, beat, tick = bbt
            shown_ticks = ((bar - 1) * 4 + beat - 1) * 1920 + tick
            self.assertLessEqual(abs(shown_ticks - frame * 120.0 / (RATE * 60.0) * 1920), 1.0, bbt)
            transport.say("stop")
            transport.end()
            s.key("Escape")
            self.assertEqual(s.wait_for_exit(10.0), 0, s.log_text("program"))


if __name__ == "__main__":
    unittest.main()
