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
import wine_session  # noqa: E402

FULL_SIZE = test_main_window.FULL_SIZE
ZOOMED_OUT = test_main_window.ZOOMED_OUT
# Wine starts its server and loads a 60 MB program: slower to its window than Linux.
WINDOW_TIMEOUT = 60.0


def brightness(rgb):
    return ((rgb >> 16 & 0xFF) + (rgb >> 8 & 0xFF) + (rgb & 0xFF)) / 3.0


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

    def test_a_fader_an_instrument_two_step_keys_and_the_run_switch_make_it_play(self):
        with self.session() as s:
            self.start(s)
            play = test_playing.PlayingTests()
            self.assertEqual(play.drag_fader(s, "slider_006", 0, 200), test_playing.FADER_TRAVEL)
            for name in ("sw_017", "bottone_081", "bottone_085", "sw_007"):
                play.click(s, name)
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
            self.escape_ends_it(s)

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
