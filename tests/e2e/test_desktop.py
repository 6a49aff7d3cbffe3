"""The program among the desktop's other programs: the one line it says about its sound on
the terminal, and the window class the desktop groups it by."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402


class DesktopTests(unittest.TestCase):

    def session(self, with_jack=True):
        return harness.Session(self.id().rsplit(".", 1)[-1], with_jack=with_jack)

    def run_once(self, s):
        """Starts the program, waits for its window and for its line about the sound (it may
        open the sound output after the window shows), ends it with Escape; its stderr lines."""
        s.start_program()
        s.find_window()
        harness.wait_for(lambda: s.log_text("program").endswith("\n"), 20.0, "the program's line about its sound")
        s.key("Escape")
        self.assertEqual(s.wait_for_exit(10.0), 0, s.log_text("program"))
        return s.log_text("program").splitlines()

    def test_start_up_says_in_one_line_that_it_runs_silently(self):
        # No JACK server and no sound card here: alsa-lib complains about the missing card
        # unless its messages are routed away.
        with self.session(with_jack=False) as s:
            lines = self.run_once(s)
            self.assertEqual(len(lines), 1, lines)
            self.assertTrue(lines[0].startswith("percussomatic: "), lines)
            self.assertTrue(lines[0].endswith("running silently"), lines)

    def test_start_up_names_the_jack_output_in_one_line(self):
        with self.session() as s:
            lines = self.run_once(s)
            self.assertEqual(len(lines), 1, lines)
            self.assertRegex(lines[0], r"^percussomatic: sound out through JACK .*48000 Hz, 512 frames a period$")

    def test_the_window_carries_the_class_and_name_of_the_desktop_entry(self):
        with self.session(with_jack=False) as s:
            s.start_program()
            window = s.find_window()
            by_class = s.xdotool("search", "--class", "^Percussomatic$", check=False).split()
            by_name = s.xdotool("search", "--classname", "^org\\.quillmark\\.Percussomatic$", check=False).split()
            self.assertIn(window, by_class)
            self.assertIn(window, by_name)
            s.key("Escape")
            self.assertEqual(s.wait_for_exit(10.0), 0, s.log_text("program"))


if __name__ == "__main__":
    unittest.main()
