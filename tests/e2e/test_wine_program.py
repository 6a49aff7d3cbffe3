"""The Windows build under Wine, as a user meets it: the window centred at full size, the
panel drawn as the Linux build draws it, the machine played by clicks, the zoom written to the
scale file, Escape ending it, and a card saved byte for byte as Linux saves it. Skipped when
the Windows build was not made."""

import os
import subprocess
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


def xprop(s, window, name):
    """One property of an X window, as xprop prints it."""
    return subprocess.run(["xprop", "-display", s.display, "-id", str(window), name], capture_output=True,
                          text=True, timeout=10).stdout


def card_values(text):
    return dict(line.partition("=")[::2] for line in text.splitlines() if "=" in line)


# Client sizes of the small windows (their outer sizes less the caption allowance).
ABOUT_CLIENT = (604, 511)
EFFECTS_CLIENT = (704, 696)
TEMPO_CLIENT = (308, 171)
TITLE_CLIENT = (414, 170)
MIDI_CLIENT = (454, 692)


@harness.holds("wine-prefix")
@unittest.skipUnless(wine_session.windows_program(), "the Windows build (scripts/build-windows) was not made")
class WineProgramTests(unittest.TestCase):

    def session(self, with_jack=True):
        return wine_session.WineSession(self.id().rsplit(".", 1)[-1], with_jack=with_jack)

    def start(self, s, linux=False):
        (s.start_linux_program if linux else s.start_program)()
        s.find_window(timeout=WINDOW_TIMEOUT)
        s.wait_for_geometry(FULL_SIZE, timeout=WINDOW_TIMEOUT)
        return test_playing.painted(s)

    def client_origin(self, s, window, client):
        """Screen position of a small window's client. Wine draws a tool window's frame
        itself, inside its X window: even borders, the caption above."""
        values = dict(line.partition("=")[::2] for line in
                      s.xdotool("getwindowgeometry", "--shell", window).splitlines())
        x, y, width, height = (int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
        border = (width - client[0]) // 2
        self.assertGreaterEqual(border, 0, values)
        return x + border, y + height - client[1] - border

    def click_client(self, s, window, client, point):
        x, y = self.client_origin(s, window, client)
        s.click_at(x + point[0], y + point[1])

    def assert_tool_window(self, s, window, title):
        # Wine's mark of WS_EX_TOOLWINDOW: kept off the pager and the task switcher too (an
        # owned window is kept off the taskbar either way). Wine may set it a moment after the
        # window shows.
        def marked(state):
            self.assertIn("_NET_WM_STATE_SKIP_PAGER", state, "%s: %s" % (title, state))
            self.assertIn("_KDE_NET_WM_STATE_SKIP_SWITCHER", state, "%s: %s" % (title, state))
        harness.wait_until_passes(lambda: xprop(s, window, "_NET_WM_STATE"), marked, 10.0, interval=0.2)

    def save_card(self, s, cards, condition, what):
        cards.open_cards(s)
        cards.press_rect(s, cards.menu(s)["save"])
        text = cards.wait_for_card(s, "card_01.zelcard", condition, what)
        s.xdotool("windowfocus", "--sync", s.window, check=False)
        s.key("Escape")  # closes the menu
        return card_values(text)

    def escape_ends_it(self, s):
        s.xdotool("windowfocus", "--sync", s.window, check=False)
        s.key("Escape")
        self.assertEqual(s.wait_for_exit(20.0), 0, s.log_text("program"))

    def test_the_window_is_centred_and_shows_the_panel_the_linux_build_draws(self):
        with self.session(with_jack=False) as s:
            self.start(s, linux=True)
            linux = s.settled_screenshot("linux")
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

    @harness.alone("records what both builds play")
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
            x, y = self.client_origin(s, about, ABOUT_CLIENT)
            # The program's own paint of the client, through the tool window's back buffer.
            picture = harness.wait_for(lambda: (lambda p: p if p.pixel(x + 4, y + 4) == (246, 240, 220) else None)(
                s.screenshot("about")), 10.0, "the About window painted", interval=0.3)
            self.assertEqual(picture.pixel(x + 300, y + 112), (181, 142, 48))
            self.click_client(s, about, ABOUT_CLIENT, (224 + 77, 468 + 17))
            look.wait_gone(s, "Information")
            self.escape_ends_it(s)

    @harness.alone("times the lamp of step 0")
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
            width, height = int(values["WIDTH"]), int(values["HEIGHT"])
            # The frame Wine draws round the 414 x 170 client: even borders and a small caption.
            self.assertEqual((width - 414) % 2, 0, values)
            self.assertLessEqual(width - 414, 16, values)
            self.assertLessEqual(height - 170 - (width - 414) // 2, 32, values)
            # Its frame is centred on the main window.
            self.assertLessEqual(abs(int(values["X"]) + width // 2 - (main_left + main_width // 2)), 8, values)
            self.assertLessEqual(abs(int(values["Y"]) + height // 2 - (main_top + main_height // 2)), 24, values)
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
            self.click_client(s, dialog, TITLE_CLIENT, (208 + 46, 92 + 15))  # CANCEL
            cards.wait_for_title_dialog(s, open=False)
            self.assertIn("\nTITLE=Night Train\n", s.file_text(card))
            cards.quit(s)

    def test_every_small_window_and_dialog_is_a_tool_window(self):
        with self.session(with_jack=False) as s:
            self.start(s)
            look = test_windows.WindowsTests()
            _, _, width, _ = s.geometry()
            for x, title in ((103, "Information"), (look.top_bar_effects_x(s), "PERCUSSOMATIC - EFFECTS"),
                             (width - 193, "Percussomatic MIDI")):
                look.press_top_bar(s, x)
                self.assert_tool_window(s, look.wait_window(s, title), title)
            look.press_top_bar(s, 492)
            dialog = look.wait_window(s, "Set Tempo")
            self.assert_tool_window(s, dialog, "Set Tempo")
            s.xdotool("windowfocus", "--sync", dialog, check=False)
            s.key("Escape")
            look.wait_gone(s, "Set Tempo")
            cards = test_cards.CardTests()
            cards.selected = 1
            cards.open_cards(s)
            cards.press_rect(s, cards.menu(s)["title"])
            dialog = cards.wait_for_title_dialog(s)
            self.assert_tool_window(s, dialog, "Punch Card Title")
            s.xdotool("windowfocus", "--sync", dialog, check=False)
            s.key("Escape")
            cards.wait_for_title_dialog(s, open=False)
            cards.quit(s)

    def test_the_midi_window_offers_link_and_greys_the_jack_transport(self):
        """The Windows build joins Link sessions: LINK is offered as MIDI CLOCK is, while JACK
        TRANSPORT, which needs our own JACK client, is greyed. Read from the labels' darkest
        pixels: black where offered, Wine's grey where not. Nothing is clicked (Link would
        open sockets outside a namespace of the test's own)."""
        with self.session(with_jack=False) as s:
            self.start(s)
            look = test_windows.WindowsTests()
            look.press_top_bar(s, s.geometry()[2] - 193)
            window = look.wait_window(s, "Percussomatic MIDI")
            left, top = self.client_origin(s, window, MIDI_CLIENT)
            picture = harness.wait_for(lambda: self.painted_midi_window(s, left, top), 10.0,
                                       "the MIDI window's labels", interval=0.3)

            def darkest(box):
                # The label's text, right of the radio's circle.
                x, y, width, height = box
                return min(brightness_of(picture, (left + px, top + py))
                           for py in range(y + 4, y + height - 4) for px in range(x + 20, x + width))

            midi_clock = darkest((275, 396, 130, 26))
            link = darkest((275, 426, 130, 26))
            jack_transport = darkest((120, 426, 145, 26))
            self.assertLess(midi_clock, 60, "MIDI CLOCK's label should be black")
            self.assertLess(abs(link - midi_clock), 30, "LINK is greyed (%.0f against MIDI CLOCK's %.0f)" %
                            (link, midi_clock))
            self.assertGreater(jack_transport, link + 50, "JACK TRANSPORT is not greyed (%.0f against LINK's %.0f)" %
                               (jack_transport, link))

    def painted_midi_window(self, s, left, top):
        """A screenshot once the MIDI window's SYNC MODE heading has its text, else None."""
        picture = s.screenshot("midi-window")
        heading = [brightness_of(picture, (left + x, top + y)) for y in range(404, 418) for x in range(18, 110)]
        return picture if min(heading) < 60 else None

    def test_tab_moves_from_the_tempo_field_to_ok_and_space_presses_it(self):
        with self.session(with_jack=False) as s:
            self.start(s)
            look = test_windows.WindowsTests()
            look.press_top_bar(s, 492)
            dialog = look.wait_window(s, "Set Tempo")
            s.xdotool("windowfocus", "--sync", dialog, check=False)
            s.xdotool("type", "--delay", "30", "200")  # over the selected 120
            s.key("Tab")
            s.key("space")
            look.wait_gone(s, "Set Tempo")
            cards = test_cards.CardTests()
            cards.selected = 1
            card = self.save_card(s, cards, lambda t: t.endswith("\n"), "the saved card")
            self.assertAlmostEqual(float(card["TEMPO_NORMALIZED"]), (200 - 40) / 200.0, places=3)
            self.escape_ends_it(s)

    def test_the_effects_window_takes_a_drag_a_tick_and_a_preset_and_setting_it_echoes_nothing(self):
        with self.session(with_jack=False) as s:
            self.start(s)
            look = test_windows.WindowsTests()
            cards = test_cards.CardTests()
            cards.selected = 1
            # Opening the window sets its sliders from the engine; the pre-delay of DRUM ROOM,
            # 5 ms, shows as position 2, which as a move would set 4 ms.
            look.press_top_bar(s, look.top_bar_effects_x(s))
            effects = look.wait_window(s, "PERCUSSOMATIC - EFFECTS")
            time.sleep(0.5)
            send = test_windows.BASS_DRUM_SEND
            x, y = self.client_origin(s, effects, EFFECTS_CLIENT)
            send_y = y + send[1] + send[3] // 2
            s.drag((x + send[0] + test_windows.THUMB_INSET, send_y), (x + send[0] + send[2] + 20, send_y))
            self.click_client(s, effects, EFFECTS_CLIENT, test_windows.centre(test_windows.ENABLE))
            time.sleep(0.3)
            card = self.save_card(s, cards, lambda t: t.endswith("\n"), "the saved card")
            print("after the drag and the tick: %s" % card)
            self.assertEqual(card["EFFECT_ENABLED"], "1")
            self.assertEqual(card["EFFECT_PRESET"], "0")
            self.assertAlmostEqual(float(card["EFFECT_PREDELAY_MS"]), 5.0, places=3)
            sends = [float(v) for v in card["EFFECT_SENDS"].split(",")]
            self.assertEqual(sends, [0.0] * 11 + [1.0])  # the bass drum is instrument 11

            # WARM ROOM, pressed: its values reach the engine, the send and the tick stay.
            look.press_top_bar(s, look.top_bar_effects_x(s))
            effects = look.wait_window(s, "PERCUSSOMATIC - EFFECTS")
            self.click_client(s, effects, EFFECTS_CLIENT, (188 + 76, 56 + 19))
            time.sleep(0.3)
            card = self.save_card(s, cards, lambda t: "EFFECT_PRESET=1\n" in t, "the card with WARM ROOM")
            print("after WARM ROOM: %s" % card)
            self.assertEqual(card["EFFECT_ENABLED"], "1")
            for key, value in (("EFFECT_RETURN", 0.24), ("EFFECT_ROOM_SIZE", 0.62), ("EFFECT_DAMPING", 0.48),
                               ("EFFECT_WIDTH", 1.0), ("EFFECT_PREDELAY_MS", 10.0)):
                self.assertAlmostEqual(float(card[key]), value, places=3, msg=key)
            self.assertEqual([float(v) for v in card["EFFECT_SENDS"].split(",")], sends)
            self.escape_ends_it(s)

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
