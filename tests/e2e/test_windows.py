"""The small windows on the real program: the Effects window opened from the top bar and
heard through JACK, the tempo typed into its dialog and heard in the onsets, the About
window, and the end of the program with windows still open."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

RATE = harness.JACK_RATE
BLOCK = 512
BAR_Y = 26  # middle of the top bar's buttons, client pixels
BASS_DRUM_FRAMES = 46500 // 2  # its 96 kHz recording played at 48 kHz

# Client rectangles (x, y, width, height) of the Effects window's controls.
ENABLE = (535, 15, 145, 26)
CONCERT_HALL = (354, 56, 152, 38)
BASS_DRUM_SEND = (483, 391, 180, 30)
PARAMETER_SLIDERS = [(138, 487, 190, 30), (138, 527, 190, 30), (138, 567, 190, 30), (138, 607, 190, 30),
                     (473, 487, 190, 30)]
CONCERT_HALL_POSITIONS = [34, 92, 42, 100, 13]
THUMB_INSET = 13  # the thumb's centre stays this far inside each end of a slider


def centre(rect):
    return rect[0] + rect[2] // 2, rect[1] + rect[3] // 2


class WindowsTests(unittest.TestCase):

    def session(self):
        return harness.Session(self.id().rsplit(".", 1)[-1])

    # --- the program and its windows ---

    def start(self, s):
        s.start_program()
        s.find_window()
        harness.wait_for(lambda: s.screenshot("first-frame").pixel(*self.main_point(s, 800, 500)) != (0, 0, 0),
                         20.0, "the first painted frame", interval=0.1)
        s.wait_for_output()

    def main_point(self, s, x, y):
        left, top, _, _ = s.geometry()
        return left + x, top + y

    def press_top_bar(self, s, x):
        s.click_at(*self.main_point(s, x, BAR_Y))

    def top_bar_effects_x(self, s):
        return s.geometry()[2] - 283

    def windows_named(self, s, title, visible=True):
        args = ["search"] + (["--onlyvisible"] if visible else []) + ["--name", "^%s$" % title]
        return s.xdotool(*args, check=False).split()

    def wait_window(self, s, title):
        return harness.wait_for(lambda: (self.windows_named(s, title) or [None])[0], 10.0, "the window %r" % title)

    def wait_gone(self, s, title):
        harness.wait_for(lambda: not self.windows_named(s, title), 10.0, "the window %r to go" % title)

    def refuse_241(self, s, dialog):
        """Types 241 into the open tempo dialog: the warning comes, is answered, and the dialog
        stays open."""
        s.xdotool("type", "--window", dialog, "241")
        s.key("Return")
        warning = self.wait_window(s, "Invalid BPM")
        s.screenshot("tempo-invalid")
        s.xdotool("windowfocus", "--sync", warning, check=False)
        s.key("Return")
        self.wait_gone(s, "Invalid BPM")
        self.assertTrue(self.windows_named(s, "Set Tempo"), "the dialog closed after the warning")

    def origin(self, s, window):
        values = {}
        for line in s.xdotool("getwindowgeometry", "--shell", window).splitlines():
            key, _, value = line.partition("=")
            values[key] = value
        return int(values["X"]), int(values["Y"])

    def click_in(self, s, window, point):
        x, y = self.origin(s, window)
        s.click_at(x + point[0], y + point[1])

    # --- the rhythm ---

    def bass_drum_on_step_0(self, s):
        """Line 5's fader at the top, the bass drum on and step 0 punched."""
        x, y = s.element_centre_on_screen("slider_006")
        s.drag((x, y), (x + 200, y))
        for name in ("sw_017", "bottone_081"):
            s.click_at(*s.element_centre_on_screen(name))

    def record_one_hit(self, s, label):
        """Starts the run a fifth of a second into a recording and stops it at the end; the
        levels and the hit's onset."""
        recording = s.start_recording(1.6, label)
        recording.wait_started()
        s.click_at(*s.element_centre_on_screen("sw_007"), when=recording.next_mid_period(recording.start_time + 0.2))
        recording.finish()
        s.click_at(*s.element_centre_on_screen("sw_007"))
        levels = recording.levels()
        onsets = harness.find_onsets(levels, RATE)
        # The reverb's own swells may count as onsets after the hit; the dry hit is the first.
        self.assertTrue(onsets, "%s: no hit heard" % label)
        return levels, onsets

    def slider_position(self, picture, origin, rect):
        """Where a slider's thumb stands, 0..100, from the white of its knob on the middle row."""
        y = origin[1] + rect[1] + rect[3] // 2
        runs, start = [], None
        for x in range(origin[0] + rect[0], origin[0] + rect[0] + rect[2] + 1):
            white = min(picture.pixel(x, y)) >= 245
            if white and start is None:
                start = x
            if not white and start is not None:
                runs.append((start, x))
                start = None
        self.assertTrue(runs, "no thumb on the slider at %s" % (rect,))
        left, right = max(runs, key=lambda r: r[1] - r[0])
        thumb = (left + right - 1) / 2.0 - origin[0] - rect[0]
        return 100.0 * (thumb - THUMB_INSET) / (rect[2] - 2 * THUMB_INSET)

    # --- the tests ---

    @harness.alone("records the reverb's tail")
    def test_effects_window_feeds_the_reverb_and_shows_the_presets(self):
        with self.session() as s:
            self.start(s)
            self.bass_drum_on_step_0(s)
            self.press_top_bar(s, self.top_bar_effects_x(s))
            effects = self.wait_window(s, "PERCUSSOMATIC - EFFECTS")

            # The bass drum's send to the top, by dragging its thumb from the left end.
            x, y = self.origin(s, effects)
            send_y = y + BASS_DRUM_SEND[1] + BASS_DRUM_SEND[3] // 2
            s.drag((x + BASS_DRUM_SEND[0] + THUMB_INSET, send_y), (x + BASS_DRUM_SEND[0] + BASS_DRUM_SEND[2] + 20, send_y))

            # With the reverb off the hit is dry: exact silence once the recording has played.
            dry_levels, onsets = self.record_one_hit(s, "reverb-off")
            self.assertEqual(len(onsets), 1, "reverb off: onsets %s" % onsets)
            onset = onsets[0]
            after = onset + BASS_DRUM_FRAMES + BLOCK
            self.assertGreater(max(dry_levels[onset:onset + BASS_DRUM_FRAMES]), 0.01)
            loud = [i for i, v in enumerate(dry_levels[after:], after) if v != 0.0]
            self.assertEqual(loud, [], "reverb off: %d frames not silent after the dry hit" % len(loud))

            # Ticked: a tail follows the dry sound.
            self.click_in(s, effects, centre(ENABLE))
            wet_levels, onsets = self.record_one_hit(s, "reverb-on")
            onset = onsets[0]
            after = onset + BASS_DRUM_FRAMES + BLOCK
            tail = wet_levels[after:after + RATE // 5]
            peak = max(tail)
            print("reverb tail: peak %.5f in the 200 ms after the dry hit" % peak)
            self.assertGreater(peak, 0.001, "no tail after the dry hit with the reverb on")
            shot = s.screenshot("effects-enabled")
            _, _, width, _ = s.geometry()
            left, top = self.main_point(s, width - 322, 12)
            green = [shot.pixel(px, py) for px in range(left, left + 78) for py in range(top, top + 28)
                     if shot.pixel(px, py)[1] > 180 and shot.pixel(px, py)[0] < 170]
            self.assertTrue(green, "the EFFECTS label is not green while the reverb is on")

            # CONCERT HALL moves the parameter sliders to its positions.
            self.click_in(s, effects, centre(CONCERT_HALL))
            origin = self.origin(s, effects)

            def at_preset():
                picture = s.screenshot("effects-concert-hall")
                shown = [self.slider_position(picture, origin, rect) for rect in PARAMETER_SLIDERS]
                return shown if all(abs(a - b) <= 4 for a, b in zip(shown, CONCERT_HALL_POSITIONS)) else None
            try:
                shown = harness.wait_for(at_preset, 10.0, "the sliders at CONCERT HALL's positions", interval=0.2)
            except TimeoutError:
                picture = s.screenshot("effects-concert-hall")
                self.fail("sliders at %s, expected %s" % ([round(self.slider_position(picture, origin, r)) for r in
                                                          PARAMETER_SLIDERS], CONCERT_HALL_POSITIONS))
            print("CONCERT HALL sliders read %s" % [round(v, 1) for v in shown])
            button = origin[0] + CONCERT_HALL[0] + 6, origin[1] + CONCERT_HALL[1] + 6
            harness.wait_until_passes(lambda: s.screenshot("effects-concert-hall"),
                                      lambda picture: self.assertEqual(picture.pixel(*button), (214, 145, 45)), 10.0)

            # EFFECTS again: the same one window.
            self.press_top_bar(s, self.top_bar_effects_x(s))
            time.sleep(0.3)  # nothing to wait for: a second window would appear meanwhile
            self.assertEqual(len(self.windows_named(s, "PERCUSSOMATIC - EFFECTS", visible=False)), 1)
            self.assertEqual(len(self.windows_named(s, "PERCUSSOMATIC - EFFECTS")), 1)

    @harness.alone("records the steps at the typed tempo")
    def test_typed_tempo_sets_the_steps_and_a_bad_one_is_refused(self):
        with self.session() as s:
            self.start(s)
            self.bass_drum_on_step_0(s)
            s.click_at(*s.element_centre_on_screen("bottone_085"))

            self.press_top_bar(s, 492)
            dialog = self.wait_window(s, "Set Tempo")
            s.xdotool("type", "--window", dialog, "133")
            s.key("Return")
            self.wait_gone(s, "Set Tempo")
            gaps = self.played_gaps(s, "typed-133")
            self.assert_tempo(gaps, 133)

            # The steps and the sound go on while the dialog is open.
            s.click_at(*s.element_centre_on_screen("sw_007"))
            self.press_top_bar(s, 492)
            self.wait_window(s, "Set Tempo")
            recording = s.start_recording(2.5, "dialog-open").finish()
            s.key("Escape")
            self.wait_gone(s, "Set Tempo")
            s.click_at(*s.element_centre_on_screen("sw_007"))
            onsets = harness.find_onsets(recording.levels(), RATE)
            self.assertGreaterEqual(len(onsets), 3, "with the dialog open: onsets %s" % onsets)
            self.assert_tempo([b - a for a, b in zip(onsets, onsets[1:])], 133)

            # 241: the warning, the dialog still open; Escape then leaves the tempo alone.
            self.press_top_bar(s, 492)
            dialog = self.wait_window(s, "Set Tempo")
            s.screenshot("tempo-dialog")
            # The panel takes no press while the dialog is up: the run switch stays off.
            s.click_at(*s.element_centre_on_screen("sw_007"))
            self.refuse_241(s, dialog)
            s.key("Escape")
            self.wait_gone(s, "Set Tempo")
            recording = s.start_recording(1.0, "owner-inert").finish()
            self.assertEqual(max(recording.levels()), 0.0, "the run switch took a press while the dialog was open")
            self.assert_tempo(self.played_gaps(s, "after-241"), 133)

    def played_gaps(self, s, label):
        s.click_at(*s.element_centre_on_screen("sw_007"))
        recording = s.start_recording(2.5, label).finish()
        s.click_at(*s.element_centre_on_screen("sw_007"))
        onsets = harness.find_onsets(recording.levels(), RATE)
        self.assertGreaterEqual(len(onsets), 3, "%s: onsets %s" % (label, onsets))
        return [b - a for a, b in zip(onsets, onsets[1:])]

    def assert_tempo(self, gaps, bpm):
        step = RATE * 60.0 / (bpm * 4)
        for gap in gaps:
            best = min((4 * step, 12 * step), key=lambda expected: abs(gap - expected))
            self.assertLessEqual(abs(gap - best), BLOCK, "gap of %d frames at %d BPM (gaps %s)" % (gap, bpm, gaps))

    def test_info_opens_one_about_window_and_exit_closes_it(self):
        with self.session() as s:
            self.start(s)
            self.press_top_bar(s, 103)
            about = self.wait_window(s, "Information")
            self.press_top_bar(s, 103)
            time.sleep(0.3)  # nothing to wait for: a second window would appear meanwhile
            self.assertEqual(len(self.windows_named(s, "Information", visible=False)), 1)
            x, y = self.origin(s, about)

            def painted(picture):
                self.assertEqual(picture.pixel(x + 4, y + 4), (246, 240, 220))
                self.assertEqual(picture.pixel(x + 300, y + 112), (181, 142, 48))
            # Mapped is not yet painted: a busy machine shows the window a moment before its page.
            harness.wait_until_passes(lambda: s.screenshot("about"), painted, 10.0, interval=0.2)
            self.click_in(s, about, (224 + 77, 468 + 17))
            self.wait_gone(s, "Information")

    def test_windows_open_at_the_end_go_quietly(self):
        with self.session() as s:
            self.start(s)
            self.press_top_bar(s, 103)
            self.wait_window(s, "Information")
            self.press_top_bar(s, self.top_bar_effects_x(s))
            self.wait_window(s, "PERCUSSOMATIC - EFFECTS")
            s.xdotool("windowfocus", "--sync", s.window, check=False)
            s.click_at(*s.element_centre_on_screen("pw_001"))
            self.assertEqual(s.wait_for_exit(10.0), 0, s.log_text("program"))
            log = s.log_text("program")
            for word in ("WARNING", "CRITICAL", "Gtk-", "GLib-"):
                self.assertNotIn(word, log, log)


if __name__ == "__main__":
    unittest.main()
