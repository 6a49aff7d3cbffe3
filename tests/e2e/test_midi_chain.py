"""Two machines on one JACK server, the second following the first's MIDI clock: the
second's SYNC MODE is MIDI CLOCK and its MIDI input is the first one's midi_out. Both play
the same rhythm; one recording of both programs' own outputs, side by side on the server's
frame clock, shows the follower's bass drum on the leader's."""

import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import test_midi  # noqa: E402

RATE = harness.JACK_RATE
LEADER = "Percussomatic"
LEADER_OUT = LEADER + ":midi_out"
RECORD_SECONDS = 9


class Capture:
    def __init__(self, process):
        self.process = process


class MidiChainTests(unittest.TestCase):
    # The rhythm and the presses as the MIDI tests make them.
    click = test_midi.MidiTests.click
    scale = test_midi.MidiTests.scale
    middle = test_midi.MidiTests.middle
    ready_rhythm = test_midi.MidiTests.ready_rhythm

    def shown(self, s):
        s.find_window()
        harness.wait_for(lambda: s.screenshot("first-frame").pixel(*self.middle(s)) != (0, 0, 0), 20.0,
                         "the first painted frame", interval=0.1)

    def follower_client(self, s):
        """The second program's JACK client: the one of ours that is not the leader."""
        def found():
            for port in s.jack_ports().split():
                client, _, name = port.partition(":")
                if name == "out_1" and client.startswith(LEADER) and client != LEADER:
                    return client
            return None
        return harness.wait_for(found, 20.0, "the second program's JACK client", interval=0.05)

    @harness.alone("records both machines and compares their onsets")
    def test_a_second_machine_following_our_midi_clock_plays_within_one_period_of_us(self):
        name = self.id().rsplit(".", 1)[-1]
        with harness.Session(name) as s, harness.Session(name + "-follower", with_jack=False) as f:
            # The leader: internal clock, clock out, as its settings file keeps them.
            os.makedirs(os.path.dirname(s.installed_program()), exist_ok=True)
            with open(os.path.join(s.workdir, "bin", "Percussomatic.ini"), "w") as ini:
                ini.write("[Sync]\nClockOut=1\n")
            s.start_program({})
            self.shown(s)
            s.wait_for_output()
            # The follower: a program folder (and so a settings file) and a display of its own,
            # the leader's JACK server, MIDI CLOCK from the leader's midi_out.
            f.start_program({"JACK_DEFAULT_SERVER": s.jack_name, "PERCUSSOMATIC_MIDI_INPUT": LEADER_OUT,
                             "PERCUSSOMATIC_MIDI_SYNC": "midi"})
            self.shown(f)
            follower = self.follower_client(s)
            harness.wait_for(lambda: follower + ":midi_in" in s.connections(LEADER_OUT), 20.0,
                             "the leader's midi_out on the follower's midi_in", interval=0.05)
            self.ready_rhythm(s)
            self.ready_rhythm(f)

            wav = os.path.join(s.workdir, "both.wav")
            capture = subprocess.Popen(
                ["jack_capture", "-d", str(RECORD_SECONDS), "-ns", "-dc", "-S", "--port", LEADER + ":out_1",
                 "--port", follower + ":out_1", wav],
                env=s.env(), stdout=s._log("jack_capture"), stderr=subprocess.STDOUT)
            s._recordings.append(Capture(capture))  # stopped with the session, whatever happens
            harness.wait_for(lambda: os.path.exists(wav + ".tme"), 20.0, "jack_capture to start", interval=0.01)
            time.sleep(0.5)  # a lead-in of quiet, so the first hit counts as an onset
            self.click(s, "sw_007")  # the leader's run switch: Start, then the clock
            time.sleep(RECORD_SECONDS - 2.0)
            self.click(s, "sw_007")
            capture.wait(timeout=RECORD_SECONDS + 20)
            self.assertEqual(capture.returncode, 0, s.log_text("jack_capture"))
            f.key("Escape")
            self.assertEqual(f.wait_for_exit(10.0), 0, f.log_text("program"))
            s.key("Escape")
            self.assertEqual(s.wait_for_exit(10.0), 0, s.log_text("program"))

            rate, channels, samples = harness.read_float_wav(wav)
            self.assertEqual((rate, channels), (RATE, 2))
            leader = harness.find_onsets(harness.frame_levels(samples[0::2], 1), RATE)
            follows = harness.find_onsets(harness.frame_levels(samples[1::2], 1), RATE)
            self.assertGreaterEqual(len(leader), 8, "the leader's onsets: %s" % leader)
            self.assertEqual(len(follows), len(leader), "leader %s\nfollower %s" % (leader, follows))
            offsets = [b - a for a, b in zip(leader, follows)]
            print("Second machine on our MIDI clock: %d bass drum onsets, follower minus leader %d..%d frames "
                  "(period %d)" % (len(offsets), min(offsets), max(offsets), harness.JACK_PERIOD))
            self.assertLessEqual(max(abs(d) for d in offsets), harness.JACK_PERIOD, offsets)


if __name__ == "__main__":
    unittest.main()
