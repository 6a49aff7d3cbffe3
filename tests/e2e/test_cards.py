"""Punch cards on the real program: a rhythm saved into slot 3 from the card menu, titled
through the title dialog, kept across a restart, loaded with its slide into the slot and
played at the card's tempo; hand-written cards of the older versions load too; a save that
cannot be written says so. Seen in screenshots, heard through JACK."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import test_playing  # noqa: E402

RATE = harness.JACK_RATE
BLOCK = 512
CARD_RATIO = 1149.0 / 3304.0
SLIDE_SECONDS = 1.35
V4_KEYS = ("TITLE=", "MASTER_VOLUME=", "TEMPO_NORMALIZED=", "SEQUENCE_LENGTH=", "LINE_VOLUMES=", "INSTRUMENTS=",
           "EFFECT_ENABLED=", "EFFECT_PRESET=", "EFFECT_RETURN=", "EFFECT_ROOM_SIZE=", "EFFECT_DAMPING=",
           "EFFECT_WIDTH=", "EFFECT_PREDELAY_MS=", "EFFECT_SENDS=")
LINE5_STEPS_0_AND_4 = "1000100000000000"


def menu_layout(width, height):
    """The card menu's buttons in client pixels, as the program lays them out."""
    mw, mh = int(0.72 * width), int(0.86 * height)
    left, top = (width - mw) // 2, (height - mh) // 2
    right, bottom = left + mw, top + mh
    cy, bx = top + mh // 2, left + (mw - 296) // 2
    return {
        "panel": (left, top, right, bottom),
        "previous": (left + 22, cy - 27, left + 76, cy + 27),
        "next": (right - 76, cy - 27, right - 22, cy + 27),
        "title": (bx, bottom - 42, bx + 92, bottom - 12),
        "save": (bx + 102, bottom - 42, bx + 194, bottom - 12),
        "load": (bx + 204, bottom - 42, bx + 296, bottom - 12),
        "cancel": (right - 104, top + 10, right - 16, top + 38),
    }


def slot_area(width, height):
    return int(0.785 * width), 0, int(0.945 * width), int(0.91 * height)


def mean_difference(a, b, rect, origin, step=4):
    """Mean channel difference of two screenshots over a client rectangle, every step-th pixel."""
    ox, oy = origin
    left, top, right, bottom = rect
    total, count = 0, 0
    for y in range(top, bottom, step):
        for x in range(left, right, step):
            pa, pb = a.pixel(ox + x, oy + y), b.pixel(ox + x, oy + y)
            total += sum(abs(i - j) for i, j in zip(pa, pb))
            count += 3
    return total / max(count, 1)


class CardTests(unittest.TestCase):

    def session(self):
        return harness.Session(self.id().rsplit(".", 1)[-1])

    # --- the menu ---

    def press_client(self, s, x, y):
        left, top, _, _ = s.geometry()
        return s.click_at(left + x, top + y)

    def press_rect(self, s, rect):
        return self.press_client(s, (rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2)

    def open_cards(self, s):
        _, _, width, _ = s.geometry()
        self.press_client(s, width - 103, 26)

    def menu(self, s):
        _, _, width, height = s.geometry()
        return menu_layout(width, height)

    def open_slot(self, s, slot):
        """Opens the menu and steps with ▶ to `slot` (counted from 1); the menu keeps its
        slot while closed, and a start selects slot 1."""
        self.open_cards(s)
        for _ in range((slot - self.selected) % 10):
            self.press_rect(s, self.menu(s)["next"])
        self.selected = slot

    def start(self, s):
        self.selected = 1
        s.start_program()
        s.find_window()
        test_playing.painted(s)
        s.wait_for_output()

    def quit(self, s):
        s.xdotool("windowfocus", "--sync", s.window)
        s.key("Escape")  # closes the menu
        s.key("Escape")  # ends the program
        self.assertEqual(s.wait_for_exit(10.0), 0, s.log_text("program"))

    def wait_for_card(self, s, name, condition, what):
        return harness.wait_for(lambda: (lambda t: t if t is not None and condition(t) else None)(
            s.file_text(os.path.join("PunchCards", name))), 10.0, what, interval=0.05)

    def wait_for_title_dialog(self, s, open=True):
        """The title dialog's window id once it shows, or True once it has gone."""
        def shown():
            return s.xdotool("search", "--onlyvisible", "--name", "^Punch Card Title$", check=False).split()
        if open:
            return harness.wait_for(shown, 10.0, "the title dialog")[0]
        return harness.wait_for(lambda: not shown(), 10.0, "the title dialog to close")

    def key_brightness(self, s, picture, name):
        x, y = s.element_centre_on_screen(name)
        return sum(picture.pixel(x, y)) / 3.0

    def load_and_watch(self, s, slot, label):
        """The panel before, then LOAD of `slot` from the menu, a screenshot part-way through
        the slide and one once the card rests."""
        before = s.screenshot(label + "-before")
        self.open_slot(s, slot)
        loaded = self.press_rect(s, self.menu(s)["load"])
        harness.sleep_until(loaded + 0.6)
        during = s.screenshot(label + "-sliding")
        harness.sleep_until(loaded + SLIDE_SECONDS + 0.5)
        after = s.screenshot(label + "-resting")
        return before, during, after

    def assert_slid_in(self, s, before, during, after):
        """`before` shows the slot without the card that came in: empty, or holding a card
        that differs from it."""
        left, top, width, height = s.geometry()
        area = slot_area(width, height)
        front_left, front_top, front_right, front_bottom = s.element_rect("c_scheda_001")
        above_front = (area[0], 0, area[2], front_top)
        below_front = (front_left + 4, front_bottom + 4, front_right - 4, area[3])
        # Every pixel below the front: the holes that tell two cards apart are small.
        above, below = (mean_difference(during, after, above_front, (left, top)),
                        mean_difference(before, after, below_front, (left, top), step=1))
        print("slot: %.1f above the front part-way, %.1f below it at rest" % (above, below))
        self.assertGreater(above, 2.0, "part-way, the card shows above the slot front, where it no longer is at rest")
        self.assertGreater(below, 2.0, "at rest, the card shows below the slot front")

    def assert_keys_lit(self, s, picture, lit, unlit, what):
        for key in lit:
            self.assertGreater(self.key_brightness(s, picture, key), self.key_brightness(s, picture, unlit) + 10,
                               "%s: %s lights in pattern view, %s does not" % (what, key, unlit))

    # --- the tests ---

    @harness.alone("records the loaded card's rhythm")
    def test_a_card_saved_and_titled_in_slot_3_comes_back_after_a_restart_and_plays_at_its_tempo(self):
        with self.session() as s:
            self.start(s)
            play = test_playing.PlayingTests()
            play.assertEqual = self.assertEqual
            offset = play.drag_fader(s, "slider_006", 0, 200)
            self.assertEqual(offset, test_playing.FADER_TRAVEL)
            for name in ("sw_017", "bottone_081", "bottone_085"):
                play.click(s, name)
            play.drag_knob(s, "rotary_002", -84)  # 160 BPM, kept on the card

            self.open_slot(s, 3)
            self.press_rect(s, self.menu(s)["save"])
            text = self.wait_for_card(s, "card_03.zelcard", lambda t: t.endswith("\n"), "the saved card")
            lines = text.split("\n")[:-1]
            self.assertEqual(lines[0], "_PERCUSSOMATIC_CARD_V4")
            self.assertEqual(len(lines), 1 + len(V4_KEYS) + 6, text)
            for line, key in zip(lines[1:], V4_KEYS):
                self.assertTrue(line.startswith(key), "%r should start with %r" % (line, key))
            self.assertEqual(lines[1], "TITLE=PUNCH CARD 03")
            self.assertEqual(lines[2], "MASTER_VOLUME=1.000000")
            self.assertEqual(lines[3], "TEMPO_NORMALIZED=0.600000")
            self.assertEqual(lines[4], "SEQUENCE_LENGTH=16")
            self.assertEqual(lines[5], "LINE_VOLUMES=" + ",".join(["0.000000"] * 5 + ["1.000000"]))
            self.assertEqual(lines[6].split("=")[1].split(",").count("1"), 1, "only the bass drum is on")
            self.assertEqual(lines[7:9], ["EFFECT_ENABLED=0", "EFFECT_PRESET=0"])
            self.assertEqual(lines[-1], LINE5_STEPS_0_AND_4)
            self.assertEqual(lines[-6:-1], ["0" * 16] * 5)

            self.press_rect(s, self.menu(s)["title"])
            dialog = self.wait_for_title_dialog(s)
            values = dict(line.partition("=")[::2] for line in
                          s.xdotool("getwindowgeometry", "--shell", dialog).splitlines())
            main_left, main_top, main_width, main_height = s.geometry()
            self.assertEqual((int(values["WIDTH"]), int(values["HEIGHT"])), (414, 170))
            self.assertLessEqual(abs(int(values["X"]) - (main_left + (main_width - 414) // 2)), 2, values)
            self.assertLessEqual(abs(int(values["Y"]) - (main_top + (main_height - 170) // 2)), 2, values)
            s.xdotool("windowfocus", "--sync", dialog)
            s.xdotool("type", "--delay", "30", "  Night Train")
            s.key("Return")
            self.wait_for_card(s, "card_03.zelcard", lambda t: "\nTITLE=Night Train\n" in t, "the new title")
            self.wait_for_title_dialog(s, open=False)
            s.screenshot("titled-menu")

            # CANCEL keeps the title, whatever was typed.
            self.press_rect(s, self.menu(s)["title"])
            dialog = self.wait_for_title_dialog(s)
            s.xdotool("windowfocus", "--sync", dialog)
            s.xdotool("type", "--delay", "30", "Discarded")
            values = dict(line.partition("=")[::2] for line in
                          s.xdotool("getwindowgeometry", "--shell", dialog).splitlines())
            s.click_at(int(values["X"]) + 208 + 46, int(values["Y"]) + 92 + 15)
            self.wait_for_title_dialog(s, open=False)
            self.assertIn("\nTITLE=Night Train\n", s.file_text(os.path.join("PunchCards", "card_03.zelcard")))
            self.quit(s)

            self.start(s)
            before, during, after = self.load_and_watch(s, 3, "load-3")
            self.assert_slid_in(s, before, during, after)
            self.assert_keys_lit(s, after, ("bottone_081", "bottone_085"), "bottone_082", "slot 3")

            play.click(s, "sw_008")  # pattern view off: the loaded rhythm plays
            play.click(s, "sw_007")
            recording, levels, onsets, _ = play.record_onsets(s, 2, "loaded-160")
            print("loaded card: onsets %s" % onsets)
            self.assertGreaterEqual(len(onsets), 2, "onsets %s" % onsets)
            step = test_playing.step_frames(160)
            play.assert_gaps(onsets, (4 * step, 12 * step), "the card's 160 BPM")

    @harness.alone("photographs each card part-way through its slide")
    def test_hand_written_cards_of_versions_1_to_3_load_from_the_menu(self):
        def pattern(slot):
            """Line 5 on steps 0 and 4, and every step of two or three other lines: each card's
            holes differ from the one loaded before it, whatever face draws its title."""
            full = {1: (0, 1), 2: (2, 3), 3: (0, 1, 4)}[slot]
            lines = ["1" * 16 if line in full else "0" * 16 for line in range(5)] + [LINE5_STEPS_0_AND_4]
            return "".join(line + "\n" for line in lines)
        v3 = ("_PERCUSOMATIC_CARD_V3\nTITLE=Three\nMASTER_VOLUME=1.0\nTEMPO_NORMALIZED=0.5\nSEQUENCE_LENGTH=12\n"
              "LINE_VOLUMES=0,0,0,0,0,1\nINSTRUMENTS=0,0,0,0,0,1,0,0,0,0,0,0\n")
        cards = {1: "_PERCUSSOMATIC_CARD_V1\n" + pattern(1), 2: "_PERCUSSOMATIC_CARD_V2\nTITLE=Two\n" + pattern(2),
                 3: v3 + pattern(3)}
        with self.session() as s:
            os.makedirs(os.path.join(s.workdir, "PunchCards"))
            for slot, text in cards.items():
                s.write_file(os.path.join("PunchCards", "card_%02d.zelcard" % slot), text.encode())
            self.start(s)
            fader = s.element_rect("slider_006")
            shots = {}
            for slot in (1, 2, 3):
                before, during, after = self.load_and_watch(s, slot, "load-v%d" % slot)
                self.assert_slid_in(s, before, during, after)
                self.assert_keys_lit(s, after, ("bottone_081", "bottone_085"), "bottone_082", "version %d" % slot)
                shots[slot] = after
            # Only the version 3 card carries a panel: its line 5 fader goes to the top.
            left, top, _, _ = s.geometry()
            self.assertLess(mean_difference(shots[1], shots[2], fader, (left, top)), 1.0, "version 2 moved a fader")
            self.assertGreater(mean_difference(shots[2], shots[3], fader, (left, top)), 2.0,
                               "version 3 left the fader down")

    @unittest.skipIf(os.geteuid() == 0, "a read-only folder does not stop root; the unit tests cover the failure")
    def test_a_save_into_a_read_only_folder_says_so_and_keeps_the_old_file(self):
        with self.session() as s:
            folder = os.path.join(s.workdir, "PunchCards")
            os.makedirs(folder)
            old = "_PERCUSSOMATIC_CARD_V1\n" + ("0" * 16 + "\n") * 6
            s.write_file(os.path.join("PunchCards", "card_01.zelcard"), old.encode())
            os.chmod(folder, 0o555)
            try:
                self.start(s)
                self.open_slot(s, 1)
                self.press_rect(s, self.menu(s)["save"])
                harness.wait_for(lambda: s.xdotool("search", "--onlyvisible", "--name", "^Save Punch Card$",
                                                   check=False).split(), 10.0, "the message box")
                self.assertEqual(s.file_text(os.path.join("PunchCards", "card_01.zelcard")), old)
            finally:
                os.chmod(folder, 0o755)


if __name__ == "__main__":
    unittest.main()
