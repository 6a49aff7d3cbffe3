"""The machine on JACK's shared transport: jack_transport rolls, stops and relocates it, and
our probe (tools/jack-midi-probe) records the program's sound on JACK's frame clock, so each
onset is compared with the transport's beat grid frame for frame, and reads the transport as
another client sees it while our client is its timebase master."""

import os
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

    def shown_time(self, probe):
        """The transport as another client reads it now: (frame, state, (bar, beat, tick) or None,
        beats a minute or None)."""
        probe.say("transport")
        fields = probe.expect(lambda line: line.startswith("transport "), 10.0, "the probe's reading").split()
        if fields[3] == "none":
            return int(fields[2]), fields[1], None, None
        return int(fields[2]), fields[1], tuple(int(v) for v in fields[3].split("|")), float(fields[4])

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

    def test_as_timebase_master_the_transport_shows_our_tempo(self):
        with self.session() as s:
            os.makedirs(os.path.join(s.workdir, "bin"), exist_ok=True)
            s.installed_program()
            with open(os.path.join(s.workdir, "bin", "Percussomatic.ini"), "w") as f:
                f.write("[Sync]\nJackTimebaseMaster=1\n")
            self.start(s, {})
            probe = self.probe(s)
            transport = Peer(s, ["jack_transport"], "jack_transport")
            transport.say("play")
            # Rolling once jack_transport's request has reached the server; bar, beat and tick
            # once our client is master, which it becomes a moment after its outputs connect.
            last = []

            def rolling_with_beats():
                last[:] = [self.shown_time(probe)]
                return last[0][1] == "rolling" and last[0][2] is not None
            try:
                harness.wait_for(rolling_with_beats, 10.0, "the transport rolling with bar, beat and tick, which "
                                 "only a timebase master gives", interval=0.1)
            except TimeoutError as error:
                self.fail("%s; last read (frame, state, BBT, BPM): %s" % (error, last))
            frame, state, bbt, bpm = last[0]
            print("transport: frame %d, %s, BBT %s, %g BPM" % (frame, state, bbt, bpm))
            # Bar, beat and tick as our panel's 120 BPM puts them at that frame.
            self.assertAlmostEqual(bpm, 120.0, places=3)
            bar, beat, tick = bbt
            shown_ticks = ((bar - 1) * 4 + beat - 1) * 1920 + tick
            self.assertLessEqual(abs(shown_ticks - frame * 120.0 / (RATE * 60.0) * 1920), 1.0, bbt)
            transport.say("stop")
            transport.end()
            self.assertEqual(probe.end(), 0, s.log_text("probe"))
            s.key("Escape")
            self.assertEqual(s.wait_for_exit(10.0), 0, s.log_text("program"))


if __name__ == "__main__":
    unittest.main()
