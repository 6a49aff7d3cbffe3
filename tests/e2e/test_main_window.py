"""The desktop program as a user meets it: the window, what it shows, how it zooms, moves
and ends, and what it plays."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

# 1618 x 1040 fits the 8019 x 5153 design into 1920 x 1080 less 40 pixels each way.
FULL_SIZE = (151, 20, 1618, 1040)
# Ctrl+minus: 95 % of the scale, about the same centre (960, 540).
ZOOMED_OUT = (191, 46, 1538, 988)


def painted(session):
    """Waits for the first frame: the window's middle is no longer the empty screen."""
    def check():
        x, y, width, height = session.geometry()
        picture = session.screenshot("first-frame")
        return picture if picture.pixel(x + width // 2, y + height // 2) != (0, 0, 0) else None
    return harness.wait_for(check, 20.0, "the first painted frame", interval=0.1)


def brightness(rgb):
    return sum(rgb) / 3.0


def wood_point(session):
    """A client point on the cabinet's wood, midway between its left edge and the front plate."""
    cabinet = session.element_rect("mobile_001")
    plate = session.element_rect("pannello_frontale_001")
    point = ((max(cabinet[0], 0) + plate[0]) // 2, (plate[1] + plate[3]) // 2)
    assert session.elements_at(*point) == ["mobile_001"], session.elements_at(*point)
    return point


class MainWindowTests(unittest.TestCase):

    def session(self, with_jack=True):
        return harness.Session(self.id().rsplit(".", 1)[-1], with_jack=with_jack)

    def escape_ends_it(self, s):
        s.key("Escape")
        self.assertEqual(s.wait_for_exit(10.0), 0, s.log_text("program"))

    def test_window_appears_centred_at_full_size(self):
        with self.session() as s:
            s.start_program()
            s.find_window()
            s.wait_for_geometry(FULL_SIZE)
            self.escape_ends_it(s)

    def test_a_damaged_scale_file_gives_the_full_size(self):
        with self.session(with_jack=False) as s:
            s.write_file("QuillmarkLayoutScale.txt", b"\x00\xffnot a number")
            s.start_program()
            s.find_window()
            s.wait_for_geometry(FULL_SIZE)
            self.escape_ends_it(s)

    def test_screenshot_shows_the_drawn_panel(self):
        with self.session() as s:
            s.start_program()
            s.find_window()
            s.wait_for_geometry(FULL_SIZE)
            painted(s)
            left, top, width, height = s.geometry()
            wood = wood_point(s)
            bare = s.bare_point("pannello_frontale_001")
            length_16, length_5 = s.element_centre_on_screen("sw_016"), s.element_centre_on_screen("sw_009")

            def the_panel(shot):
                # Outside the window the empty screen shows.
                self.assertEqual(shot.pixel(40, 540), (0, 0, 0))
                # The wooden cabinet: reddish brown.
                x, y = wood
                r, g, b = shot.pixel(left + x, top + y)
                self.assertGreater(r, b + 25, "cabinet at (%d, %d) is %s" % (x, y, (r, g, b)))
                # The front plate: light grey metal.
                x, y = bare
                plate = shot.pixel(left + x, top + y)
                self.assertGreater(min(plate), 120, "front plate at (%d, %d) is %s" % (x, y, plate))
                self.assertLess(max(plate) - min(plate), 40, "front plate at (%d, %d) is %s" % (x, y, plate))
                # The machine starts at 16 steps: that length switch is lit, the 5-step one is not.
                lit, unlit = shot.pixel(*length_16), shot.pixel(*length_5)
                self.assertGreater(brightness(lit), brightness(unlit) + 40, "16: %s, 5: %s" % (lit, unlit))
                # The window's last column and row are drawn too.
                self.assertNotEqual(shot.pixel(left + width - 1, top + height // 2), (0, 0, 0))
            # The middle painted is not yet every part of the first frame on a busy machine.
            harness.wait_until_passes(lambda: s.screenshot("first-frame"), the_panel, 10.0, interval=0.2)
            self.escape_ends_it(s)

    def test_escape_ends_the_program_with_status_0(self):
        with self.session() as s:
            s.start_program()
            s.find_window()
            painted(s)
            pressed = time.monotonic()
            self.escape_ends_it(s)
            print("Escape to exit: %.3f s" % (time.monotonic() - pressed))

    def test_the_power_switch_ends_the_program_with_status_0(self):
        with self.session() as s:
            s.start_program()
            s.find_window()
            painted(s)
            x, y = s.element_centre_on_screen("pw_001")
            s.xdotool("mousemove", x, y, "click", "1")
            self.assertEqual(s.wait_for_exit(10.0), 0, s.log_text("program"))

    def test_ctrl_minus_zooms_out_centred_and_the_next_start_keeps_it(self):
        with self.session() as s:
            s.start_program()
            s.find_window()
            painted(s)
            s.key("ctrl+minus")
            s.wait_for_geometry(ZOOMED_OUT)
            harness.wait_for(lambda: s.file_text("QuillmarkLayoutScale.txt") == "0.950", 10.0, "the scale file")
            self.escape_ends_it(s)

            s.start_program()
            s.find_window()
            s.wait_for_geometry(ZOOMED_OUT)
            self.escape_ends_it(s)

    def test_dragging_the_cabinet_moves_the_window(self):
        with self.session() as s:
            s.start_program()
            s.find_window()
            painted(s)
            left, top, width, height = s.geometry()
            x, y = wood_point(s)
            start = (left + x, top + y)

            s.drag(start, (start[0] + 120, start[1] + 80))
            s.wait_for_geometry((left + 120, top + 80, width, height))

            # Back past where it started, above the screen's top edge.
            s.drag((start[0] + 120, start[1] + 80), (start[0] - 60, start[1] - 50))
            s.wait_for_geometry((left - 60, top - 50, width, height))
            self.escape_ends_it(s)

    @harness.alone("records the output")
    def test_output_reaches_jack_and_is_exact_silence_while_nothing_sounds(self):
        with self.session() as s:
            s.start_program()
            s.find_window()

            def connected():
                return all(any(p.startswith("Percussomatic") for p in s.connections(port))
                           for port in ("system:playback_1", "system:playback_2"))
            harness.wait_for(connected, 20.0, "the program's output on system:playback_1 and _2",
                             interval=0.1)

            rate, channels, samples = s.record(2, "silence")
            self.assertEqual((rate, channels), (48000, 2))
            self.assertGreaterEqual(len(samples), 2 * 48000)
            loud = [v for v in samples if v != 0.0]
            self.assertEqual(len(loud), 0, "%d samples not silent, the first %r" % (len(loud), loud[:4]))
            # Still connected: the output did not drop out while recording.
            self.assertTrue(connected())
            self.escape_ends_it(s)

    def test_runs_and_quits_without_a_jack_server_or_a_sound_card(self):
        with self.session(with_jack=False) as s:
            s.start_program()
            s.find_window()
            s.wait_for_geometry(FULL_SIZE)
            painted(s)
            self.escape_ends_it(s)

    def test_without_a_display_it_says_so_and_exits_1(self):
        with self.session(with_jack=False) as s:
            s.start_program(env_changes={"DISPLAY": None, "WAYLAND_DISPLAY": None})
            self.assertEqual(s.wait_for_exit(10.0), 1)
            lines = s.log_text("program").strip().splitlines()
            self.assertEqual(len(lines), 1, lines)
            self.assertIn("graphical display", lines[0])


if __name__ == "__main__":
    unittest.main()
