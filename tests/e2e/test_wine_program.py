"""The Windows build under Wine, as a user meets it: the window centred at full size, the
panel drawn as the Linux build draws it, the machine played by clicks, the zoom written to the
scale file, Escape ending it, and a card saved byte for byte as Linux saves it. Skipped when
the Windows build was not made."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import measure_startup  # noqa: E402
import test_cards  # noqa: E402
import test_main_window  # noqa: E402
import test_playing  # noqa: E402
import test_windows  # noqa: E402
import wine_session  # noqa: E402

FULL_SIZE = test_main_window.FULL_SIZE
ZOOMED_OUT = test_main_window.ZOOMED_OUT
# Wine starts its server and loads a 60 MB program: slower to its window than Linux.
WINDOW_TIMEOUT = 60.0
BLOCK = 512


def brightness(rgb):
    return ((rgb >> 16 & 0xFF) + (rgb >> 8 & 0xFF) + (rgb & 0xFF)) / 3.0


def brightness_of(picture, point):
    return sum(picture.pixel(*point)) / 3.0


def lit_starts(probe, points, seconds):
    """For each screen point, the times (from the start) at which it turned bright, read
    every few milliseconds straight from the X server for `seconds`."""
    dark = [brightness(probe.pixel(*p)) for p in points]
    lit = [False] * len(points)
    starts = [[] for _ in points]
    began = time.monotonic()
    while time.monotonic() - began < seconds:
        now = time.monotonic() - began
        for i, p in enumerate(points):
            level = brightness(probe.pixel(*p))
            dark[i] = min(dark[i], level)
            bright = level > dark[i] + 40
            if bright and not lit[i]:
                starts[i].append(now)
            lit[i] = bright
        time.sleep(0.004)
    return starts


def difference(a, b, rect, shift=(0, 0), step=3):
    """Mean channel difference of two screenshots over a screen rectangle, b read `shift`
    pixels away, and the share of sampled pixels that differ by more than 48 in a channel."""
    left, top, right, bottom = rect
    dx, dy = shift
    total, far, count = 0, 0, 0
    for y in range(top + 8, bottom - 8, step):
        for x in range(left + 8, right - 8, step):
            pa, pb = a.pixel(x, y), b.pixel(x + dx, y + dy)
            channel = [abs(i - j) for i, j in zip(pa, pb)]
            total += sum(channel)
            far += max(channel) > 48
            count += 1
    return total / (3.0 * count), far / float(count)


@unittest.skipUnless(wine_session.windows_program(), "the Windows build (scripts/build-windows) was not made")
class WineProgramTests(unittest.TestCase):

    def session(self, with_jack=True):
        return wine_session.WineSession(self.id().rsplit(".", 1)[-1], with_jack=with_jack)

    def start(self, s, linux=False):
        (s.start_linux_program if linux else s.start_program)()
        s.find_window(timeout=WINDOW_TIMEOUT)
        s.wait_for_geometry(FULL_SIZE, timeout=WINDOW_TIMEOUT)
        return test_playing.painted(s)

    def escape_ends_it(self, s):
        s.xdotool("windowfocus", "--sync", s.window, check=False)
        s.key("Escape")
        self.assertEqual(s.wait_for_exit(20.0), 0, s.log_text("program"))

    def test_the_window_is_centred_and_shows_the_panel_the_linux_build_draws(self):
        with self.session(with_jack=False) as s:
            self.start(s, linux=True)
            linux = s.screenshot("linux")
            self.escape_ends_it(s)

            self.start(s)
            # The first frame may still be on its way to every corner; the panel is static.
            windows = harness.wait_for(
                lambda: (lambda shot: shot if difference(linux, shot, (151, 20, 151 + 1618, 20 + 1040))[0] < 12
                         else None)(s.screenshot("windows")), 20.0, "a frame like the Linux one", interval=0.5)
            window = (151, 20, 151 + 1618, 20 + 1040)
            mean, far = difference(linux, windows, window)
            shifted = [difference(linux, windows, window, shift)[0] for shift in ((4, 0), (0, 4), (-4, 0), (0, -4))]
            print("Linux and Wine frames: mean difference %.2f, %.1f %% of pixels differ by more than 48; "
                  "shifted 4 px: %s" % (mean, 100 * far, ["%.2f" % d for d in shifted]))
            # Wine's GDI+ scales and draws text its own way: small differences everywhere,
            # large ones only along some edges and letters.
            self.assertLess(mean, 6.0)
            self.assertLess(far, 0.03)
            # Registration: the same layout to the pixel, not merely a similar picture.
            self.assertLess(mean, 0.6 * min(shifted))
            # Outside the window the screen stays empty.
            self.assertEqual(windows.pixel(40, 540), (0, 0, 0))
            self.assertEqual(windows.pixel(151 + 1618 + 10, 540), (0, 0, 0))
            self.escape_ends_it(s)

    def play_the_rhythm(self, s, linux=False):
        """Line 5's fader to the top, the bass drum on, steps 0 and 4 punched, the run switch."""
        self.start(s, linux=linux)
        s.wait_for_output(timeout=WINDOW_TIMEOUT)
        play = test_playing.PlayingTests()
        self.assertEqual(play.drag_fader(s, "slider_006", 0, 200), test_playing.FADER_TRAVEL)
        for name in ("sw_017", "bottone_081", "bottone_085", "sw_007"):
            play.click(s, name)

    def hits(self, s, label):
        """Onsets and peak level of 2.5 s of what the program plays."""
        recording = s.start_recording(2.5, label)
        recording.wait_started()
        recording.finish()
        levels = recording.levels()
        onsets = harness.find_onsets(levels, harness.JACK_RATE)
        peak = max(levels) if levels else 0.0
        return onsets, peak

    def test_a_fader_an_instrument_two_step_keys_and_the_run_switch_make_it_play(self):
        with self.session() as s:
            self.play_the_rhythm(s, linux=True)
            _, linux_peak = self.hits(s, "linux")
            self.escape_ends_it(s)

            self.play_the_rhythm(s)
            # While it runs, a punched key lights as its step plays: step 0 every 16 steps
            # (2 s at 120 BPM), step 4 half a second after it.
            probe = measure_startup.PixelProbe(s.display)
            keys = [s.element_centre_on_screen(name) for name in ("bottone_081", "bottone_085")]
            step0, step4 = lit_starts(probe, keys, 4.6)
            print("steps 0 and 4 lit at %s and %s s" % (["%.3f" % t for t in step0], ["%.3f" % t for t in step4]))
            self.assertGreaterEqual(len(step0), 2, (step0, step4))
            self.assertGreaterEqual(len(step4), 2, (step0, step4))
            for a, b in zip(step0, step0[1:]):
                self.assertAlmostEqual(b - a, 2.0, delta=0.15)
            after = [t - step0[0] for t in step4 if t > step0[0]]
            self.assertAlmostEqual(after[0], 0.5, delta=0.15)

            # And it is heard: winmm through Wine's ALSA driver into the session's JACK
            # server, the bass drum on steps 0 and 4 at the Linux build's level.
            onsets, peak = self.hits(s, "wine")
            step = test_playing.step_frames(120)
            gaps = [b - a for a, b in zip(onsets, onsets[1:])]
            print("Wine: onsets %s, gaps %s, peak %.4f (Linux %.4f)" % (onsets, gaps, peak, linux_peak))
            self.assertGreaterEqual(len(onsets), 2, onsets)
            for gap in gaps:
                best = min((4 * step, 12 * step), key=lambda expected: abs(gap - expected))
                # Wine's sound path may drop or repeat a period of its own when the machine is
                # busy (see test_wine_wave_out); five blocks is still under half a step, so a step
                # played in the wrong place fails.
                self.assertLessEqual(abs(gap - best), 5 * BLOCK, "gap of %d frames; onsets %s" % (gap, onsets))
            self.assertGreater(linux_peak, 0.1)
            self.assertAlmostEqual(peak, linux_peak, delta=0.06 * linux_peak)
            self.escape_ends_it(s)

    def test_info_opens_one_about_window_that_its_exit_button_closes(self):
        with self.session(with_jack=False) as s:
            self.start(s)
            look = test_windows.WindowsTests()
            look.press_top_bar(s, 103)
            about = look.wait_window(s, "Information")
            look.press_top_bar(s, 103)
            time.sleep(0.5)  # nothing to wait for: a second window would appear meanwhile
            self.assertEqual(len(look.windows_named(s, "Information", visible=False)), 1)
            x, y = look.origin(s, about)
            # The program's own paint of the client, through the tool window's back buffer.
            picture = harness.wait_for(lambda: (lambda p: p if p.pixel(x + 4, y + 4) == (246, 240, 220) else None)(
                s.screenshot("about")), 10.0, "the About window painted", interval=0.3)
            self.assertEqual(picture.pixel(x + 300, y + 112), (181, 142, 48))
            look.click_in(s, about, (224 + 77, 468 + 17))
            look.wait_gone(s, "Information")
            self.escape_ends_it(s)

    def test_the_tempo_dialog_warns_of_241_keeps_the_panel_inert_and_takes_133(self):
        with self.session(with_jack=False) as s:
            self.start(s)
            look = test_windows.WindowsTests()
            play = test_playing.PlayingTests()
            play.drag_fader(s, "slider_006", 0, 200)
            for name in ("sw_017", "bottone_081"):
                play.click(s, name)

            look.press_top_bar(s, 492)
            dialog = look.wait_window(s, "Set Tempo")
            look.refuse_241(s, dialog)
            # The panel takes no press while the dialog is up: the run switch stays off.
            run = s.element_centre_on_screen("sw_007")
            before = brightness_of(s.screenshot("run-before"), run)
            play.click(s, "sw_007")
            s.xdotool("windowfocus", "--sync", dialog, check=False)
            s.key("Escape")
            look.wait_gone(s, "Set Tempo")
            probe = measure_startup.PixelProbe(s.display)
            self.assertEqual(lit_starts(probe, [s.element_centre_on_screen("bottone_081")], 2.4), [[]],
                             "the run switch took a press while the dialog was open")
            self.assertLess(abs(brightness_of(s.screenshot("run-after"), run) - before), 20)

            look.press_top_bar(s, 492)
            dialog = look.wait_window(s, "Set Tempo")
            s.xdotool("type", "--window", dialog, "133")
            s.key("Return")
            look.wait_gone(s, "Set Tempo")
            play.click(s, "sw_007")
            (step0,) = lit_starts(probe, [s.element_centre_on_screen("bottone_081")], 4.2)
            print("at 133 BPM step 0 lit at %s s" % ["%.3f" % t for t in step0])
            self.assertGreaterEqual(len(step0), 2, step0)
            for a, b in zip(step0, step0[1:]):
                self.assertAlmostEqual(b - a, 16 * 60.0 / (133 * 4), delta=0.15)
            self.escape_ends_it(s)

    def test_the_title_dialog_names_a_saved_card_and_cancel_keeps_the_name(self):
        with self.session(with_jack=False) as s:
            self.start(s)
            cards = test_cards.CardTests()
            cards.selected = 1
            cards.open_cards(s)
            cards.press_rect(s, cards.menu(s)["save"])
            card = os.path.join("PunchCards", "card_01.zelcard")
            cards.wait_for_card(s, "card_01.zelcard", lambda t: t.endswith("\n"), "the saved card")

            cards.press_rect(s, cards.menu(s)["title"])
            dialog = cards.wait_for_title_dialog(s)
            values = dict(line.partition("=")[::2] for line in
                          s.xdotool("getwindowgeometry", "--shell", dialog).splitlines())
            main_left, main_top, main_width, main_height = s.geometry()
            self.assertEqual((int(values["WIDTH"]), int(values["HEIGHT"])), (414, 170))
            # Its frame is centred on the main window; the client sits below the caption.
            self.assertLessEqual(abs(int(values["X"]) - (main_left + (main_width - 414) // 2)), 8, values)
            self.assertLessEqual(abs(int(values["Y"]) - (main_top + (main_height - 170) // 2)), 32, values)
            s.screenshot("title-dialog")
            s.xdotool("windowfocus", "--sync", dialog, check=False)
            s.xdotool("type", "--delay", "30", "  Night Train")
            s.key("Return")
            cards.wait_for_card(s, "card_01.zelcard", lambda t: "\nTITLE=Night Train\n" in t, "the new title")
            cards.wait_for_title_dialog(s, open=False)

            cards.press_rect(s, cards.menu(s)["title"])
            dialog = cards.wait_for_title_dialog(s)
            s.xdotool("windowfocus", "--sync", dialog, check=False)
            s.xdotool("type", "--delay", "30", "Discarded")
            values = dict(line.partition("=")[::2] for line in
                          s.xdotool("getwindowgeometry", "--shell", dialog).splitlines())
            s.click_at(int(values["X"]) + 208 + 46, int(values["Y"]) + 92 + 15)  # CANCEL
            cards.wait_for_title_dialog(s, open=False)
            self.assertIn("\nTITLE=Night Train\n", s.file_text(card))
            cards.quit(s)

    def test_windows_open_at_the_end_go_with_the_program(self):
        with self.session(with_jack=False) as s:
            self.start(s)
            look = test_windows.WindowsTests()
            look.press_top_bar(s, 103)
            look.wait_window(s, "Information")
            look.press_top_bar(s, look.top_bar_effects_x(s))
            look.wait_window(s, "PERCUSSOMATIC - EFFECTS")
            s.xdotool("windowfocus", "--sync", s.window, check=False)
            s.click_at(*s.element_centre_on_screen("pw_001"))
            self.assertEqual(s.wait_for_exit(20.0), 0, s.log_text("program"))

    def test_ctrl_minus_writes_0950_and_escape_ends_it_with_status_0(self):
        with self.session(with_jack=False) as s:
            self.start(s)
            s.key("ctrl+minus")
            s.wait_for_geometry(ZOOMED_OUT)
            harness.wait_for(lambda: s.file_text("QuillmarkLayoutScale.txt") == "0.950", 10.0, "the scale file")
            self.escape_ends_it(s)

    def test_a_card_saved_by_the_windows_build_is_byte_identical_to_the_linux_one(self):
        cards = test_cards.CardTests()
        saved = {}
        with self.session(with_jack=False) as s:
            for linux in (True, False):
                card = os.path.join(s.workdir, "PunchCards", "card_01.zelcard")
                if os.path.exists(card):
                    os.remove(card)
                self.start(s, linux=linux)
                play = test_playing.PlayingTests()
                play.drag_fader(s, "slider_006", 0, 200)
                for name in ("sw_017", "bottone_081", "bottone_085"):
                    play.click(s, name)
                cards.selected = 1
                cards.open_cards(s)
                cards.press_rect(s, cards.menu(s)["save"])
                harness.wait_for(lambda: os.path.exists(card) and os.path.getsize(card) > 0, 10.0, "the saved card")
                cards.quit(s)
                with open(card, "rb") as f:
                    saved[linux] = f.read()
        self.assertNotIn(b"\r", saved[False])
        self.assertIn(b"1000100000000000", saved[False], saved[False])
        self.assertEqual(saved[False], saved[True])


if __name__ == "__main__":
    unittest.main()
