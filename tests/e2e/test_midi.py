"""The machine played from MIDI by real JACK MIDI peers: jack_midi_clock driven by
jack_transport as the external clock, and our own probe (tools/jack-midi-probe) as a
controller that sends control changes, hears the clock and records the program's sound on
JACK's frame clock, so onsets and clock bytes are compared frame for frame."""

import os
import queue
import statistics
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

RATE = harness.JACK_RATE
BLOCK = 512
BPM = 133.0
CLOCKS_PER_STEP = 6
PUNCHED = (0, 4, 8, 12)  # steps of bottone_081, 085, 089 and 093 on line 5
KEYS = ("bottone_081", "bottone_085", "bottone_089", "bottone_093")
# A JACK device is connected to the MIDI input of the client that carries the sound.
OUR_PORT = "Percussomatic:midi_in"
OUR_OUT = "Percussomatic:midi_out"
CLOCK_PORT = "jack_midi_clock:mclk_out"
PROBE_OUT = "pm-midi-probe:out"
PROBE_IN = "pm-midi-probe:in"
# The MIDI device window's MIDI out list, its first entry in client pixels.
OUT_FIRST_ENTRY = (60, 578)
FADER_TRAVEL = 650
DESIGN_SIZE = (8019, 5153)


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(p / 100.0 * (len(ordered) - 1))))]


class Peer:
    """A process of the test with a pipe to its input and its output read line by line."""

    def __init__(self, session, args, label):
        self.label = label
        self.session = session
        self.lines = queue.Queue()
        self.seen = []
        self.read_all = threading.Event()
        self.process = subprocess.Popen(args, env=session.env(), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=session._log(label), text=True, bufsize=1)
        session._recordings.append(self)  # stopped with the session, whatever happens
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\n"))
        self.read_all.set()

    def say(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def expect(self, test, timeout, what):
        """The next line for which test(line) holds; the others are kept in `seen`."""
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                ended = self.process.poll()
                raise TimeoutError("%s: timed out after %.1f s waiting for %s (%s; its output: %s)"
                                   % (self.label, timeout, what, "running" if ended is None else "ended with %d" % ended,
                                      self.session.log_text(self.label).strip()[-600:]))
            try:
                line = self.lines.get(timeout=left)
            except queue.Empty:
                continue
            self.seen.append(line)
            if test(line):
                return line

    def end(self, timeout=20.0):
        try:
            self.say("quit")
            self.process.stdin.close()
        except (BrokenPipeError, ValueError):
            pass
        try:
            self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            harness.stop_process(self.process)
        self.read_all.wait(timeout)
        self.process.stdout.close()
        while not self.lines.empty():
            self.seen.append(self.lines.get())
        return self.process.returncode


class MidiTests(unittest.TestCase):

    def session(self):
        return harness.Session(self.id().rsplit(".", 1)[-1])

    def probe_path(self):
        path = os.environ.get("PERCUSSOMATIC_JACK_MIDI_PROBE")
        if not path or not os.path.exists(path):
            raise harness.InfrastructureError("PERCUSSOMATIC_JACK_MIDI_PROBE is not set (run through CTest)")
        return path

    def probe(self, s, *args):
        peer = Peer(s, [self.probe_path()] + list(args), "probe")
        peer.expect(lambda line: line == "ready", 20.0, "the probe to connect")
        return peer

    def wait_for_port(self, s, port):
        harness.wait_for(lambda: port in s.jack_ports().split(), 20.0, "the JACK port %s" % port, interval=0.05)

    def connected(self, s, port, other):
        return harness.wait_for(lambda: other in s.connections(port), 20.0, "%s connected to %s" % (port, other),
                                interval=0.05)

    def click(self, s, name):
        return s.click_at(*s.element_centre_on_screen(name))

    def scale(self, s):
        _, _, width, height = s.geometry()
        return min(width / DESIGN_SIZE[0], height / DESIGN_SIZE[1])

    def ready_rhythm(self, s):
        """Line 5 on every fourth step: fader up, bass drum on, four keys."""
        start = s.element_centre_on_screen("slider_006")
        s.drag(start, (start[0] + int(FADER_TRAVEL * self.scale(s)) + 20, start[1]))
        for name in ("sw_017",) + KEYS:
            self.click(s, name)

    def start(self, s, env):
        s.start_program(env)
        s.find_window()
        harness.wait_for(lambda: s.screenshot("first-frame").pixel(*self.middle(s)) != (0, 0, 0), 20.0,
                         "the first painted frame", interval=0.1)
        s.wait_for_output()

    def middle(self, s):
        x, y, width, height = s.geometry()
        return x + width // 2, y + height // 2

    def onsets(self, path):
        rate, channels, samples = harness.read_float_wav(path)
        self.assertEqual(rate, RATE)
        return harness.find_onsets(harness.frame_levels(samples, channels), RATE)

    def start_following_the_clock(self, s):
        """jack_midi_clock at 133 BPM, the program following it, the rhythm ready."""
        clock = Peer(s, ["jack_midi_clock", "-b", "%g" % BPM], "jack_midi_clock")
        self.wait_for_port(s, CLOCK_PORT)
        self.start(s, {"PERCUSSOMATIC_MIDI_INPUT": "midi_clock", "PERCUSSOMATIC_MIDI_SYNC": "midi"})
        self.connected(s, OUR_PORT, CLOCK_PORT)
        self.ready_rhythm(s)
        return clock

    # --- the tests ---

    @harness.alone("records the steps the clock drives")
    def test_the_machine_follows_jack_midi_clock_at_133_bpm_through_stop_and_continue(self):
        with self.session() as s:
            clock = self.start_following_the_clock(s)
            # What "BPM 133.0" looks like in green: the knob's own tempo set to it while the
            # MIDI clock rules but has not been heard; then the knob goes on to 146.
            shown_120 = self.tempo_label(s, "tempo-120")
            self.assertTrue(shown_120, "the read-out is green while the MIDI clock is chosen")
            shown_133 = self.turn_tempo_knob(s, 13, shown_120, "tempo-133")
            self.turn_tempo_knob(s, 13, shown_133, "tempo-146")
            transport = Peer(s, ["jack_transport"], "jack_transport")
            log = os.path.join(s.workdir, "clock.log")
            wav = os.path.join(s.workdir, "heard.wav")
            probe = self.probe(s, "--listen", CLOCK_PORT, log, "--record", "40", wav)
            probe.expect(lambda line: line.startswith("record-start"), 20.0, "the recording")
            # A lead-in of quiet, so the first hit counts as an onset: a length, not a wait.
            time.sleep(0.3)

            transport.say("play")
            probe.expect(lambda line: line.endswith(" fa"), 20.0, "the clock's start")
            # Stop inside step 8, a punched one: clock 48 after the start made it.
            clocks = 0
            while clocks < 50:
                probe.expect(lambda line: line.endswith(" f8"), 10.0, "clock bytes")
                clocks += 1
            transport.say("stop")
            probe.expect(lambda line: line.endswith(" fc"), 10.0, "the clock's stop")
            time.sleep(1.5)  # the length of the silence to be heard, not a wait for a condition
            transport.say("play")
            probe.expect(lambda line: line.endswith(" fb") or line.endswith(" fa"), 10.0, "the clock's continue")
            while clocks < 50 + int(28.0 * BPM / 60.0 * 24):  # 28 s more
                probe.expect(lambda line: line.endswith(" f8"), 10.0, "clock bytes")
                clocks += 1
                if clocks == 50 + 8 * 24:
                    # The bytes go on queueing while the screen is read.
                    harness.wait_for(lambda: self.tempo_label(s, "tempo-measured") == shown_133, 15.0,
                                     "the read-out to show the measured BPM 133.0 in green", interval=0.1)
            transport.say("stop")
            probe.expect(lambda line: line.endswith(" fc"), 10.0, "the clock's last stop")
            self.assertEqual(probe.end(), 0, s.log_text("probe"))
            transport.end()
            clock.end()
            s.key("Escape")
            self.assertEqual(s.wait_for_exit(10.0), 0, s.log_text("program"))

            events = [line.split() for line in probe.seen if line.startswith("heard ")]
            record_start = int(next(line.split()[1] for line in probe.seen if line.startswith("record-start")))
            onsets = [record_start + o for o in self.onsets(wav)]
            expected, stop_frame, continue_frame, continue_byte = self.expected_steps(events)
            self.assertEqual(continue_byte, "fb", "jack_transport's second play is a continue")

            # Every punched step sounded once, and nothing else did: a continue that sounded
            # step 8 again would add an onset there.
            self.assertEqual(len(onsets), len(expected),
                             "onsets %s\nexpected %s" % (onsets[:20], expected[:20]))
            offsets = [o - e for o, e in zip(onsets, expected)]
            latency = statistics.median(offsets)
            spread = [abs(d - latency) for d in offsets]
            # Each hit belongs to its step (a step is 5413 frames); how close is the figure below.
            self.assertLessEqual(max(spread), 6 * BLOCK, "offsets from the clock's grid: %s" % offsets)
            self.assertFalse([o for o in onsets if stop_frame + latency + BLOCK < o < continue_frame + latency],
                             "silence between the stop and the continue")
            # The tempo the onsets keep: a beat of 60/133 s between punched steps.
            gaps = [b - a for a, b in zip(onsets, onsets[1:]) if b < stop_frame or a > continue_frame]
            beat = RATE * 60.0 / BPM
            self.assertLess(abs(statistics.median(gaps) - beat), BLOCK / 2.0, "gaps %s" % gaps)
            print("MIDI clock sync at %g BPM over %.1f s: %d onsets, offset from the clock grid median %.2f ms, "
                  "p99 %.2f ms; spread about the median p99 %.2f ms, max %.2f ms"
                  % (BPM, (onsets[-1] - onsets[0]) / RATE, len(onsets), latency * 1000.0 / RATE,
                     percentile(offsets, 99) * 1000.0 / RATE, percentile(spread, 99) * 1000.0 / RATE,
                     max(spread) * 1000.0 / RATE))

    def tempo_label(self, s, label):
        """The pixels of the tempo read-out's text when it is green, as a set of client
        points; raises when any of it is yellow (the machine's own clock ruling)."""
        picture = s.screenshot(label)
        x, y, _, _ = s.geometry()
        green, yellow = set(), 0
        for j in range(12, 40):
            for i in range(442, 542):
                r, g, b = picture.pixel(x + i, y + j)
                if g > 150 and r < 120 and b < 120:
                    green.add((i, j, g // 32))
                elif r > 150 and g > 150 and b < 100:
                    yellow += 1
        self.assertEqual(yellow, 0, "the read-out is yellow in %s" % label)
        return frozenset(green)

    def turn_tempo_knob(self, s, notches, before, label):
        """Fine wheel notches up over the tempo knob (1 BPM each); the read-out once it changed."""
        knob = s.element_centre_on_screen("rotary_002")
        s.xdotool("mousemove", knob[0], knob[1], "keydown", "shift", *(["click", "4"] * notches), "keyup", "shift")
        return harness.wait_for(lambda: (lambda shown: shown if shown and shown != before else None)(
            self.tempo_label(s, label)), 10.0, "the read-out to change")

    def expected_steps(self, events):
        """Frames at which punched steps are due, from the clock bytes as the clock sent them:
        step 0 at the start, then one step on every sixth clock while running."""
        expected, running, ticks, step = [], False, 0, 0
        stop_frame = continue_frame = None
        continue_byte = None
        for event in events:
            frame, byte = int(event[1]), event[2]
            if byte == "fa" and continue_byte is None and stop_frame is None:
                running, ticks, step = True, 0, 0
                expected.append(frame)
            elif byte in ("fb", "fa") and stop_frame is not None and continue_byte is None:
                running, ticks = True, 0
                continue_frame, continue_byte = frame, byte
            elif byte == "fc":
                if stop_frame is None:
                    stop_frame = frame
                running = False
            elif byte == "f8" and running:
                ticks += 1
                if ticks == CLOCKS_PER_STEP:
                    ticks = 0
                    step = (step + 1) % 16
                    if step in PUNCHED:
                        expected.append(frame)
        return expected, stop_frame, continue_frame, continue_byte

    # --- MIDI out ---

    @harness.alone("times our clock against the recorded onsets")
    def test_our_midi_out_sends_the_clock_at_133_bpm_on_its_frames_and_the_bass_drum_on_its_onsets(self):
        with self.session() as s:
            # Clock out and notes out as the settings file keeps them.
            os.makedirs(os.path.dirname(s.installed_program()), exist_ok=True)
            with open(os.path.join(s.workdir, "bin", "Percussomatic.ini"), "w") as f:
                f.write("[Sync]\nClockOut=1\nNotesOut=1\n")
            self.start(s, {})
            self.ready_rhythm(s)
            knob = s.element_centre_on_screen("rotary_002")
            s.xdotool("mousemove", knob[0], knob[1], "keydown", "shift", *(["click", "4"] * 13), "keyup", "shift")
            log = os.path.join(s.workdir, "out.log")
            wav = os.path.join(s.workdir, "heard.wav")
            probe = self.probe(s, "--listen", OUR_OUT, log, "--record", "10", wav)
            probe.expect(lambda line: line.startswith("record-start"), 20.0, "the recording")
            time.sleep(0.3)  # a lead-in of quiet, so the first hit counts as an onset
            self.click(s, "sw_007")
            probe.expect(lambda line: line.endswith(" fa"), 20.0, "our Start")
            clocks = 0
            while clocks < int(4.0 * BPM / 60.0 * 24):  # 4 s
                probe.expect(lambda line: line.endswith(" f8"), 10.0, "our clock")
                clocks += 1
            self.click(s, "sw_007")
            probe.expect(lambda line: line.endswith(" fc"), 10.0, "our Stop")
            time.sleep(0.3)
            self.assertEqual(probe.end(), 0, s.log_text("probe"))
            s.key("Escape")
            self.assertEqual(s.wait_for_exit(10.0), 0, s.log_text("program"))

            heard = [line.split()[1:] for line in probe.seen if line.startswith("heard ")]
            heard += [line.split()[1:] for line in probe.lines.queue if line.startswith("heard ")]
            events = [(int(e[0]), e[1:]) for e in heard]
            clock_frames = [f for f, b in events if b == ["f8"]]
            start = [i for i, (f, b) in enumerate(events) if b == ["fa"]]
            stop = [i for i, (f, b) in enumerate(events) if b == ["fc"]]
            self.assertEqual(len(start), 1, events[:10])
            self.assertEqual(events[start[0] - 1][1], ["f2", "00", "00"], "song position 0 before Start")
            first_clock = next(i for i, (f, b) in enumerate(events) if b == ["f8"])
            self.assertLess(start[0], first_clock, "Start before the first clock")
            self.assertEqual(events[start[0]][0], clock_frames[0], "the first clock on Start's frame")
            self.assertEqual(len(stop), 1)
            self.assertGreater(stop[0], max(i for i, (f, b) in enumerate(events) if b == ["f8"]), "no clock after Stop")
            # 24 a beat on the grid anchored at the first clock, to a frame.
            per_clock = RATE * 60.0 / (BPM * 24)
            misses = [(c, f - clock_frames[0] - round(c * per_clock)) for c, f in enumerate(clock_frames)
                      if abs(f - clock_frames[0] - round(c * per_clock)) > 1]
            self.assertFalse(misses, "clocks off the 133 BPM grid (clock, frames): %s" % misses[:10])
            self.assertGreater(len(clock_frames), 200)
            # The bass drum as note 36 on channel 10, each on the frame its onset was recorded on.
            record_start = int(next(line.split()[1] for line in probe.seen if line.startswith("record-start")))
            onsets = [record_start + o for o in self.onsets(wav)]
            notes = [f for f, b in events if b[:2] == ["99", "24"]]
            offs = [f for f, b in events if b[:2] == ["89", "24"]]
            self.assertGreaterEqual(len(notes), 4)
            self.assertEqual(len(offs), len(notes), "a note-off for every note")
            self.assertEqual([o - n for n, o in zip(notes, offs)], [RATE // 100] * len(notes))
            self.assertEqual(len(onsets), len(notes), "onsets %s, notes %s" % (onsets, notes))
            offsets = [o - n for o, n in zip(onsets, notes)]
            print("MIDI out at %g BPM: %d clocks, intervals %d..%d frames, note-on to onset %s frames"
                  % (BPM, len(clock_frames), min(b - a for a, b in zip(clock_frames, clock_frames[1:])),
                     max(b - a for a, b in zip(clock_frames, clock_frames[1:])), offsets))
            # The bass drum's first frames are silent once mixed to 16 bits, so the onset the
            # recording shows comes a fixed frame or two after the voice began: the same for
            # every note, never before it.
            self.assertEqual(len(set(offsets)), 1, offsets)
            self.assertTrue(0 <= offsets[0] <= 2, offsets)

    def midi_inputs(self, s):
        """Other clients' MIDI input ports in the server's order, as our list shows them."""
        args = ["jack_lsp", "-p", "-t"]
        out = subprocess.run(args, env=s.env(), capture_output=True, text=True, timeout=10).stdout
        ports, current = [], None
        for line in out.splitlines():
            if not line.startswith((" ", "\t")):
                current = {"name": line.strip(), "input": False, "midi": False}
                ports.append(current)
            elif current is not None:
                current["input"] |= "properties:" in line and "input" in line
                current["midi"] |= "midi" in line
        return [p["name"] for p in ports if p["input"] and p["midi"] and not p["name"].startswith("Percussomatic:")]

    def test_the_probes_input_chosen_in_the_window_list_receives_our_midi_out(self):
        import test_midi_window  # noqa: E402  (it imports this file; its window helpers only)
        window = test_midi_window.MidiWindowTests
        with self.session() as s:
            self.start(s, {})
            log = os.path.join(s.workdir, "out.log")
            # The probe's input exists and listens; it is our choice in the window that feeds it.
            probe = self.probe(s, "--listen", OUR_OUT, log)
            subprocess.run(["jack_disconnect", OUR_OUT, PROBE_IN], env=s.env(), check=True, timeout=10)
            harness.wait_for(lambda: PROBE_IN not in s.connections(OUR_OUT), 10.0, "our midi_out unconnected")
            # jack_lsp on a busy machine may come back before it has the server's whole list.
            harness.wait_for(lambda: self.midi_inputs(s)[:1] == [PROBE_IN], 10.0,
                             "the probe's input as the list's first entry", interval=0.2)
            origin = window.open_midi_window(self, s)
            window.click_in(self, s, origin, OUT_FIRST_ENTRY, double=True)
            self.assertEqual(self.connected(s, OUR_OUT, PROBE_IN), True)
            self.assertEqual(s.connections(OUR_OUT), [PROBE_IN], "the one destination")
            s.screenshot("midi-out-chosen")
            self.assertEqual(probe.end(), 0, s.log_text("probe"))
            window.quit(self, s)
            with open(os.path.join(s.workdir, "bin", "Percussomatic.ini")) as f:
                self.assertIn("OutputDevice=" + PROBE_IN, f.read())

    # --- controllers learnt from the probe ---

    def start_learning(self, s):
        """The probe as the program's MIDI input, learn armed from the start."""
        sender = self.probe(s, "--send")
        self.start(s, {"PERCUSSOMATIC_MIDI_INPUT": "pm-midi-probe", "PERCUSSOMATIC_MIDI_LEARN": "1"})
        self.connected(s, OUR_PORT, PROBE_OUT)
        return sender

    def send(self, sender, hex_bytes):
        """Sends one message; the system time by which it had left."""
        sender.say(hex_bytes)
        sender.expect(lambda line: line.startswith("sent ") or line.startswith("not-sent "), 10.0, "a send")
        self.assertTrue(sender.seen[-1].startswith("sent "), sender.seen[-1])
        return time.time()

    def learn(self, s, sender, name, controller):
        """Clicks the control while learn is armed and moves the controller to 0."""
        before = s.screenshot("before-learning-%s" % name)
        self.click(s, name)
        # The screenshot is an X round trip after the click: the press is with the program
        # before the controller's message can be.
        s.screenshot("learning-%s" % name)
        self.send(sender, "b0 %02x 00" % controller)
        return before

    def region(self, s, picture, name):
        x, y, _, _ = s.geometry()
        left, top, right, bottom = s.element_rect(name)
        return [picture.pixel(x + i, y + j) for j in range(top, bottom) for i in range(left, right)]

    def gaps_between(self, onsets, start, end):
        inside = [o for o in onsets if start <= o < end]
        return [b - a for a, b in zip(inside, inside[1:])]

    @harness.alone("records the steps at each tempo")
    def test_a_controller_learnt_onto_the_tempo_knob_speeds_the_steps_up_and_turns_it(self):
        with self.session() as s:
            sender = self.start_learning(s)
            before = self.learn(s, sender, "rotary_002", 0x15)
            self.ready_rhythm(s)
            recording = s.start_recording(9, "tempo")
            recording.wait_started()
            self.click(s, "sw_007")  # runs at the start tempo, 120 BPM
            harness.sleep_until(recording.start_time + 4.0)
            moved = recording.frame_at(self.send(sender, "b0 15 7f"))
            knob_before = self.region(s, before, "rotary_002")
            turned = harness.wait_for(
                lambda: (lambda p: p if self.region(s, p, "rotary_002") != knob_before else None)(
                    s.screenshot("knob-turned")), 10.0, "the knob picture to turn", interval=0.2)
            recording.finish()
            onsets = harness.find_onsets(recording.levels(), RATE)
            slow = self.gaps_between(onsets, 0, moved)
            fast = self.gaps_between(onsets, moved + RATE, len(recording.levels()))
            self.assertTrue(slow and fast, "onsets %s, controller at frame %d" % (onsets, moved))
            # Each of the two hits of a gap lands on a block boundary.
            for gaps, bpm in ((slow, 120.0), (fast, 240.0)):
                beat = RATE * 60.0 / bpm
                self.assertTrue(all(abs(g - beat) <= 2 * BLOCK for g in gaps), "at %g BPM: gaps %s" % (bpm, gaps))
            changed = sum(a != b for a, b in zip(knob_before, self.region(s, turned, "rotary_002")))
            self.assertGreater(changed, len(knob_before) // 10, "the knob picture barely changed")
            sender.end()
            s.key("Escape")
            self.assertEqual(s.wait_for_exit(10.0), 0, s.log_text("program"))

    def test_a_jack_device_feeds_the_midi_input_of_the_sound_client_and_a_learnt_controller_turns_a_knob(self):
        with self.session() as s:
            sender = self.start_learning(s)
            # One client for sound and MIDI: its outputs play, its midi_in hears the probe
            # and nothing else, and no client of its own is made for the MIDI.
            client = OUR_PORT.split(":")[0]
            for playback in ("system:playback_1", "system:playback_2"):
                self.assertIn(client + ":out_" + playback[-1], s.connections(playback))
            # Connected once the program has opened the device, which a busy machine may delay.
            harness.wait_for(lambda: s.connections(OUR_PORT) == [PROBE_OUT], 10.0,
                             "our midi_in connected to the probe alone", interval=0.1)
            ports = s.jack_ports(check=True).split()
            self.assertFalse([p for p in ports if p.startswith(client + "-")], ports)
            before = self.learn(s, sender, "rotary_002", 0x15)
            knob = self.region(s, before, "rotary_002")
            self.send(sender, "b0 15 7f")
            harness.wait_for(lambda: self.region(s, s.screenshot("knob-turned"), "rotary_002") != knob, 10.0,
                             "the learnt controller to turn the tempo knob", interval=0.2)
            sender.end()
            s.key("Escape")
            self.assertEqual(s.wait_for_exit(10.0), 0, s.log_text("program"))

    @harness.alone("records the steps the controller starts")
    def test_a_button_controller_learnt_onto_the_run_switch_starts_keeps_and_stops(self):
        with self.session() as s:
            sender = self.start_learning(s)
            self.learn(s, sender, "sw_007", 0x16)
            self.ready_rhythm(s)
            recording = s.start_recording(9, "run")
            recording.wait_started()
            presses = []
            for at, value in ((1.0, 0x7F), (3.5, 0x00), (5.0, 0x7F)):
                harness.sleep_until(recording.start_time + at)
                presses.append(recording.frame_at(self.send(sender, "b0 16 %02x" % value)))
            recording.finish()
            onsets = harness.find_onsets(recording.levels(), RATE)
            start, keep, stop = presses
            beat = RATE * 60.0 / 120.0
            self.assertFalse([o for o in onsets if o < start], "nothing plays before the first press")
            playing = [o for o in onsets if start <= o < stop]
            # A start from a controller does not sound step 0 at once: step 4 comes first.
            self.assertGreater(len(playing), 5, "onsets %s, presses %s" % (onsets, presses))
            # Its press is taken by the window, then heard from the next period on.
            self.assertTrue(0 <= playing[0] - start - beat <= harness.RESPONSE_FRAMES + 0.01 * RATE,
                            "the first hit: %s, presses %s" % (playing, presses))
            # One hit a beat throughout: the value 0 neither stopped nor restarted it.
            self.assertTrue(all(0.5 * beat < g < 1.5 * beat for g in self.gaps_between(onsets, start, stop)),
                            "the value 0 kept it running: %s" % playing)
            self.assertTrue([o for o in playing if o > keep + beat], "still playing after the value 0")
            self.assertFalse([o for o in onsets if o > stop + 0.02 * RATE + BLOCK], "stopped by the second 127")
            sender.end()
            s.key("Escape")
            self.assertEqual(s.wait_for_exit(10.0), 0, s.log_text("program"))

    @harness.alone("records 30 s of steps against their grid")
    def test_the_internal_clock_keeps_its_grid_for_30_seconds(self):
        """The same figure for the machine's own clock: onsets against the grid of its tempo."""
        with self.session() as s:
            self.start(s, {})
            self.ready_rhythm(s)
            wav = os.path.join(s.workdir, "internal.wav")
            recorder = self.probe(s, "--record", "32", wav)
            recorder.expect(lambda line: line.startswith("record-start"), 20.0, "the recording")
            time.sleep(0.3)  # a lead-in of quiet: a length, not a wait
            self.click(s, "sw_007")
            time.sleep(31.0)  # the length of the measurement
            self.assertEqual(recorder.end(), 0, s.log_text("probe"))
            s.key("Escape")
            self.assertEqual(s.wait_for_exit(10.0), 0, s.log_text("program"))
            onsets = self.onsets(wav)
            beat = RATE * 60.0 / 120.0
            self.assertGreater(len(onsets), 55)
            offsets = [o - onsets[0] - k * beat for k, o in enumerate(onsets)]
            low = min(offsets)
            from_grid = [d - low for d in offsets]
            # No step lost or doubled; how close they keep is the figure below, a measurement
            # that a loaded machine may spoil, not a pass mark.
            self.assertLess(max(from_grid), beat / 4, "offsets from the grid: %s" % offsets)
            print("internal clock at 120 BPM over %.1f s: %d onsets, offset from its own grid (earliest hit = 0) "
                  "median %.2f ms, p99 %.2f ms, max %.2f ms"
                  % ((onsets[-1] - onsets[0]) / RATE, len(onsets), statistics.median(from_grid) * 1000.0 / RATE,
                     percentile(from_grid, 99) * 1000.0 / RATE, max(from_grid) * 1000.0 / RATE))

    def test_a_clock_and_a_jack_server_that_go_away_while_playing_leave_a_program_that_quits_cleanly(self):
        with self.session() as s:
            clock = self.start_following_the_clock(s)
            transport = Peer(s, ["jack_transport"], "jack_transport")
            probe = self.probe(s, "--listen", CLOCK_PORT, os.path.join(s.workdir, "clock.log"))
            transport.say("play")
            for _ in range(60):
                probe.expect(lambda line: line.endswith(" f8"), 10.0, "clock bytes")
            harness.stop_process(clock.process)  # the device goes away mid-bar
            harness.wait_for(lambda: CLOCK_PORT not in s.jack_ports().split(), 10.0, "the clock's port to go")
            probe.end()
            transport.end()
            self.assertIsNone(s.program.poll(), "the program outlived its clock")
            s._stop_jackd()  # and then the whole server
            harness.wait_for(lambda: s.jackd.poll() is not None, 15.0, "the JACK server to end")
            self.assertIsNone(s.program.poll(), "the program outlived its server")
            # It says so, and plays on silently once the box is closed.
            box = harness.wait_for(lambda: s.xdotool("search", "--onlyvisible", "--name", "^Sound Output$",
                                                     check=False).split(), 10.0, "the sound output's message box")
            s.xdotool("windowactivate", "--sync", box[0], check=False)
            s.key("Return")
            harness.wait_for(lambda: not s.xdotool("search", "--onlyvisible", "--name", "^Sound Output$",
                                                   check=False).split(), 10.0, "the message box to close")
            s.find_window()
            s.key("Escape")
            self.assertEqual(s.wait_for_exit(15.0), 0, s.log_text("program"))
