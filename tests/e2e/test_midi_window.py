"""The MIDI device window on the real program with real JACK MIDI peers: the probe's port
chosen from the list and connected, a controller learnt onto the tempo knob and kept in the
settings file, the device and its mapping back after a restart, and CLEAR MAPPINGS emptying
the device's section. Screenshots of the window are kept among the artifacts."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import test_midi  # noqa: E402  (its peers and helpers; its tests stay in its own file)

WINDOW_NAME = "^Percussomatic MIDI$"
PROBE_ENTRY = "JACK: pm-midi-probe:out"
# Client points of the window's controls (the window has no frame under Xvfb).
FIRST_ENTRY = (60, 52)
LEARN = (78, 329)
CLEAR_MAPPINGS = (238, 329)
MIDI_CLOCK = (340, 409)
CLOSE = (393, 239)
CONTROLLER = 0x15
FACE = (240, 240, 240)


# The MIDI tests' own helpers, borrowed rather than inherited so their tests stay theirs.
_shared = test_midi.MidiTests


class MidiWindowTests(unittest.TestCase):
    session = _shared.session
    probe_path = _shared.probe_path
    probe = _shared.probe
    connected = _shared.connected
    click = _shared.click
    send = _shared.send
    start = _shared.start
    middle = _shared.middle
    wait_for_port = _shared.wait_for_port
    tempo_label = _shared.tempo_label
    turn_tempo_knob = _shared.turn_tempo_knob

    def open_midi_window(self, s):
        left, top, width, _ = s.geometry()
        # The MIDI button of the top bar, in client pixels from the right edge.
        s.click_at(left + width - 193, top + 26)

        def found():
            ids = s.xdotool("search", "--onlyvisible", "--name", WINDOW_NAME, check=False).split()
            return ids[0] if ids else None

        window = harness.wait_for(found, 20.0, "the MIDI device window")
        values = {}
        for line in s.xdotool("getwindowgeometry", "--shell", window).splitlines():
            key, _, value = line.partition("=")
            values[key] = int(value) if value.lstrip("-").isdigit() else value
        origin = values["X"], values["Y"]
        # Mapped is not yet painted: the window's light face shows once it is.
        harness.wait_for(lambda: s.screenshot("midi-window").pixel(origin[0] + 6, origin[1] + 6) == FACE, 10.0,
                         "the MIDI device window painted", interval=0.05)
        return origin

    def click_in(self, s, origin, point, double=False):
        s.xdotool("mousemove", origin[0] + point[0], origin[1] + point[1], "click", "--repeat",
                  "2" if double else "1", "--delay", "80", "1")

    def knob_pixels(self, s, label):
        left, top, right, bottom = s.element_rect("rotary_002")
        x0, y0, _, _ = s.geometry()
        shot = s.screenshot(label)
        return [shot.pixel(x0 + x, y0 + y) for y in range(top, bottom, 3) for x in range(left, right, 3)]

    def quit(self, s):
        x, y = s.element_centre_on_screen("pw_001")
        s.xdotool("mousemove", x, y, "click", "1")
        self.assertEqual(s.wait_for_exit(10.0), 0, s.log_text("program"))

    def test_a_device_chosen_and_learnt_in_the_window_is_back_with_its_mapping_after_a_restart(self):
        with self.session() as s:
            sender = self.probe(s, "--send")
            self.start(s, {})
            origin = self.open_midi_window(s)
            s.screenshot("midi-window-opened")
            self.click_in(s, origin, FIRST_ENTRY, double=True)
            self.connected(s, test_midi.OUR_PORT, test_midi.PROBE_OUT)
            harness.wait_for(lambda: "LastMidiDevice=%s" % PROBE_ENTRY in (s.settings_text() or ""), 20.0,
                             "the device remembered in the settings file")
            s.screenshot("midi-window-connected")

            self.click_in(s, origin, LEARN)
            before = self.knob_pixels(s, "before-learning")
            self.click(s, "rotary_002")
            s.screenshot("learn-waiting")
            self.send(sender, "b0 %02x 00" % CONTROLLER)
            harness.wait_for(lambda: "rotary_002=0,%d" % CONTROLLER in (s.settings_text() or ""), 20.0,
                             "the mapping in the settings file")
            s.screenshot("midi-window-mapped")
            self.assertEqual(self.knob_pixels(s, "after-learning"), before, "learning does not move the knob")
            self.quit(s)

            self.start(s, {})
            self.connected(s, test_midi.OUR_PORT, test_midi.PROBE_OUT)
            before = self.knob_pixels(s, "restarted")
            self.send(sender, "b0 %02x 7f" % CONTROLLER)
            harness.wait_for(lambda: self.knob_pixels(s, "knob-moving") != before, 20.0,
                             "the tempo knob moved by the remembered controller", interval=0.1)
            origin = self.open_midi_window(s)
            s.screenshot("midi-window-after-restart")

            self.click_in(s, origin, CLEAR_MAPPINGS)
            harness.wait_for(lambda: "rotary_002" not in (s.settings_text() or "rotary_002"), 20.0,
                             "the device's section emptied")
            text = s.settings_text()
            self.assertIn("[DEVICE:%s]" % PROBE_ENTRY, text)
            self.assertIn("LastMidiDevice=%s" % PROBE_ENTRY, text)
            s.screenshot("midi-window-cleared")
            sender.end()

    @harness.alone("the tempo shown is measured from the clock's timing")
    def test_midi_clock_chosen_in_the_window_rules_the_tempo_shown(self):
        with self.session() as s:
            test_midi.Peer(s, ["jack_midi_clock", "-b", "%g" % test_midi.BPM], "jack_midi_clock")
            self.wait_for_port(s, test_midi.CLOCK_PORT)
            self.start(s, {})
            origin = self.open_midi_window(s)
            self.click_in(s, origin, FIRST_ENTRY, double=True)
            self.connected(s, test_midi.OUR_PORT, test_midi.CLOCK_PORT)
            self.click_in(s, origin, MIDI_CLOCK)
            # Green at the panel's own 120.0 while no clock has come yet; what "BPM 133.0"
            # looks like in green is taken from the knob set to it, with the window out of the way.
            shown_120 = harness.wait_for(lambda: self.try_green(s, "clock-chosen"), 20.0, "the green read-out")
            self.click_in(s, origin, CLOSE)
            shown_133 = self.turn_tempo_knob(s, 13, shown_120, "tempo-133")
            transport = test_midi.Peer(s, ["jack_transport"], "jack_transport")
            transport.say("play")
            harness.wait_for(lambda: self.try_green(s, "clock-measured") not in (None, shown_133), 20.0,
                             "the read-out leaving the knob's tempo", interval=0.1)
            harness.wait_for(lambda: self.try_green(s, "clock-measured") == shown_133, 30.0,
                             "the read-out showing the measured 133.0", interval=0.2)
            # The window's sync line, "SYNC: MIDI CLOCK BPM: 133.xx", is looked at in this screenshot.
            self.open_midi_window(s)
            s.screenshot("midi-window-clock")
            transport.say("stop")
            transport.end()

    def test_a_device_chosen_in_the_window_replaces_the_one_connected_before(self):
        with self.session() as s:
            # The probe's port registers first, so it heads the list.
            sender = self.probe(s, "--send")
            test_midi.Peer(s, ["jack_midi_clock", "-b", "%g" % test_midi.BPM], "jack_midi_clock")
            self.wait_for_port(s, test_midi.CLOCK_PORT)
            self.start(s, {"PERCUSSOMATIC_MIDI_INPUT": "midi_clock"})
            harness.wait_for(lambda: s.connections(test_midi.OUR_PORT) == [test_midi.CLOCK_PORT], 20.0,
                             "the clock as the only source of %s" % test_midi.OUR_PORT, interval=0.05)
            origin = self.open_midi_window(s)
            self.click_in(s, origin, FIRST_ENTRY, double=True)
            harness.wait_for(lambda: s.connections(test_midi.OUR_PORT) == [test_midi.PROBE_OUT], 20.0,
                             "the probe in the clock's place",
                             interval=0.05)
            sender.end()
            self.quit(s)

    def try_green(self, s, label):
        try:
            green = self.tempo_label(s, label)
        except AssertionError:
            return None
        return green or None


if __name__ == "__main__":
    unittest.main()
