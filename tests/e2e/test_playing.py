"""The machine played by hand: a rhythm punched on the keys, an instrument switched on, its
fader raised, the run switch pressed; then the tempo knob, the pattern-view switch, the
power switch, a fader at half travel and the volume knob. Heard through JACK."""

import math
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

RATE = harness.JACK_RATE
BLOCK = 512  # frames of one server period
RESPONSE_FRAMES = harness.RESPONSE_FRAMES
# The panel's design size: the window shows it scaled to fit (1618 x 1040 here).
DESIGN_SIZE = (8019, 5153)
FADER_TRAVEL = 650  # design pixels
HITS = (0, 4)  # steps of bottone_081 and bottone_085 on line 5
PATTERN_STEPS = 16
KNOB_PIXELS = 420  # client pixels of drag for a knob's whole range


def step_frames(bpm):
    return RATE * 60.0 / (bpm * 4)


def painted(session):
    def check():
        x, y, width, height = session.geometry()
        picture = session.screenshot("first-frame")
        return picture if picture.pixel(x + width // 2, y + height // 2) != (0, 0, 0) else None
    return harness.wait_for(check, 20.0, "the first painted frame", interval=0.1)


def hit_times(recording, onsets):
    return [recording.time_at(frame) for frame in onsets]


def brightness(rgb):
    return sum(rgb) / 3.0


@harness.alone("records the steps and levels it checks")
class PlayingTests(unittest.TestCase):

    def session(self):
        return harness.Session(self.id().rsplit(".", 1)[-1])

    # --- working the panel ---

    def click(self, s, name, when=None):
        """Clicks the middle of an element; returns the press's system time."""
        return s.click_at(*s.element_centre_on_screen(name), when=when)

    def scale(self, s):
        _, _, width, height = s.geometry()
        return min(width / DESIGN_SIZE[0], height / DESIGN_SIZE[1])

    def fader_handle(self, s, name, offset):
        """Screen centre of a fader's handle `offset` design pixels right of its table place."""
        x, y = s.element_centre_on_screen(name)
        return x + int(round(offset * self.scale(s))), y

    def drag_fader(self, s, name, from_offset, client_dx):
        """Drags the handle sideways; returns the offset it lands on, as the program counts it
        (design pixels of the pointer, each end truncated, clamped to the travel)."""
        start = self.fader_handle(s, name, from_offset)
        s.drag(start, (start[0] + client_dx, start[1]))
        left = s.geometry()[0]
        scale = self.scale(s)
        moved = int((start[0] - left + client_dx) / scale) - int((start[0] - left) / scale)
        return max(0, min(FADER_TRAVEL, from_offset + moved))

    def drag_knob(self, s, name, client_dy):
        """Drags a knob vertically from its middle; up (negative dy) raises it."""
        start = s.element_centre_on_screen(name)
        s.drag(start, (start[0], start[1] + client_dy))

    def start_with_a_rhythm(self, s):
        """The program with line 5 ready to play: bass drum on, fader at the top, keys 81 and 85."""
        s.start_program()
        s.find_window()
        painted(s)
        s.wait_for_output()
        offset = self.drag_fader(s, "slider_006", 0, 200)
        self.assertEqual(offset, FADER_TRAVEL)
        for name in ("sw_017", "bottone_081", "bottone_085"):
            self.click(s, name)

    def escape_ends_it(self, s):
        s.key("Escape")
        self.assertEqual(s.wait_for_exit(10.0), 0, s.log_text("program"))

    # --- listening ---

    def record_onsets(self, s, seconds, label, during=None):
        """Records; `during(recording)` runs once the first frame is in. Returns the finished
        recording, its onsets and what `during` returned."""
        recording = s.start_recording(seconds, label)
        recording.wait_started()
        result = during(recording) if during else None
        recording.finish()
        levels = recording.levels()
        self.assertGreaterEqual(len(levels), seconds * RATE)
        return recording, levels, harness.find_onsets(levels, RATE), result

    def assert_gaps(self, onsets, allowed, what):
        """Each gap between onsets is one of the allowed step counts (frames) within a block."""
        gaps = [b - a for a, b in zip(onsets, onsets[1:])]
        for gap in gaps:
            best = min(allowed, key=lambda expected: abs(gap - expected))
            self.assertLessEqual(abs(gap - best), BLOCK,
                                 "%s: gap of %d frames (%.1f ms), expected one of %s ms ± one block; onsets %s"
                                 % (what, gap, gap * 1000.0 / RATE, [round(a * 1000.0 / RATE, 2) for a in allowed],
                                    onsets))
        return gaps

    def assert_cut_at(self, recording, levels, onsets, pressed, what, silent_for):
        """A hit was sounding at the press, and from one block after it there is exact silence."""
        press = recording.frame_at(pressed)
        before = [o for o in onsets if o < press]
        self.assertTrue(before, "%s: no hit before the press at frame %.0f" % (what, press))
        self.assertLess(press - before[-1], 0.2 * RATE, "%s: the press came %.0f frames after the last hit"
                        % (what, press - before[-1]))
        self.assertGreater(max(levels[int(press) - BLOCK:int(press)]), 0.0,
                           "%s: the hit had stopped by itself before the press" % what)
        cut = int(math.ceil(press)) + BLOCK
        loud = [(i, v) for i, v in enumerate(levels[cut:], cut) if v != 0.0]
        self.assertEqual(loud, [], "%s: %d frames not silent from frame %d (press at %.0f), the first %s"
                         % (what, len(loud), cut, press, loud[:3]))
        self.assertGreaterEqual(len(levels) - cut, silent_for * RATE,
                                "%s: too little heard after the press to know it stays silent" % what)
        return press

    def next_hit_after(self, times, cycle, after):
        """The first time a hit of `times` comes again (every `cycle` seconds) after `after`."""
        return min(t + math.ceil((after - t) / cycle) * cycle for t in times)

    # --- the tests ---

    def test_the_run_switch_plays_steps_0_and_4_from_the_press_at_120_bpm_and_power_ends_it(self):
        with self.session() as s:
            self.start_with_a_rhythm(s)

            def press_run(recording):
                return self.click(s, "sw_007", recording.next_mid_period(recording.start_time + 0.2))
            recording, levels, onsets, pressed = self.record_onsets(s, 2, "run-120", press_run)
            press = recording.frame_at(pressed)
            step = step_frames(120)
            print("120 BPM: press at frame %.1f, onsets %s" % (press, onsets))

            # Step 0 sounds in the period after the press, step 4 exactly four steps on, and
            # nothing else in the two seconds (step 0 comes round again 16 steps on, beyond the end).
            self.assertEqual(len(onsets), 2, "onsets %s, press at frame %.0f" % (onsets, press))
            self.assertTrue(0 <= onsets[0] - press <= RESPONSE_FRAMES,
                            "first onset %d frames from the press" % (onsets[0] - press))
            self.assertLessEqual(abs(onsets[1] - onsets[0] - 4 * step), 1,
                                 "step 4 came %d frames after step 0" % (onsets[1] - onsets[0]))

            # The power switch, pressed while a hit sounds: silent from the next block on, and
            # the program ends a second later with status 0.
            cycle = PATTERN_STEPS * step / RATE
            times = hit_times(recording, onsets)

            def press_power(recording):
                when = self.next_hit_after(times, cycle, recording.start_time + 0.1) + 0.1
                pressed = self.click(s, "pw_001", recording.next_mid_period(when))
                while s.program.poll() is None and time.time() < pressed + 10.0:
                    time.sleep(0.005)
                return pressed, time.time()
            recording, levels, onsets, (pressed, ended) = self.record_onsets(s, 3, "power", press_power)
            # Heard until the program has gone.
            self.assert_cut_at(recording, levels, onsets, pressed, "power switch", silent_for=1.0)
            self.assertEqual(s.wait_for_exit(1.0), 0, s.log_text("program"))
            print("power switch to exit: %.3f s" % (ended - pressed))
            self.assertGreaterEqual(ended - pressed, 1.0)
            self.assertLess(ended - pressed, 2.0)

    def test_the_tempo_knob_84_pixels_up_plays_at_160_bpm_and_pattern_view_silences_it(self):
        with self.session() as s:
            self.start_with_a_rhythm(s)
            self.click(s, "sw_007")
            self.drag_knob(s, "rotary_002", -84)

            recording, levels, onsets, _ = self.record_onsets(s, 2, "knob-160")
            step = step_frames(160)
            print("160 BPM: onsets %s" % onsets)
            self.assertGreaterEqual(len(onsets), 2, "onsets %s" % onsets)
            gaps = self.assert_gaps(onsets, (4 * step, 12 * step), "160 BPM")
            # A two-second window always holds a whole 4-step gap: 375 ms at 160 BPM.
            self.assertTrue(any(abs(g - 4 * step) <= BLOCK for g in gaps), "gaps %s" % gaps)

            # Pattern view pressed a tenth of a second into a hit: the hit is cut and the
            # running pattern stays silent for a whole turn.
            cycle = PATTERN_STEPS * step / RATE
            times = hit_times(recording, onsets)

            def press_pattern_view(recording):
                when = self.next_hit_after(times, cycle, recording.start_time + 0.1) + 0.1
                return self.click(s, "sw_008", recording.next_mid_period(when))
            recording, levels, onsets, pressed = self.record_onsets(s, 3, "pattern-view", press_pattern_view)
            self.assert_cut_at(recording, levels, onsets, pressed, "pattern view", silent_for=cycle)

            # Pattern view shows every punched key lit.
            def keys_lit():
                shot = s.screenshot("pattern-view")
                lit = [brightness(shot.pixel(*s.element_centre_on_screen(n))) for n in ("bottone_081", "bottone_085")]
                dark = brightness(shot.pixel(*s.element_centre_on_screen("bottone_082")))
                return (lit, dark) if min(lit) > dark + 40 else None
            harness.wait_for(keys_lit, 10.0, "keys 81 and 85 lit in pattern view", interval=0.2)
            self.escape_ends_it(s)

    def test_a_fader_at_half_travel_is_6_db_down_and_the_volume_knob_at_half_12_db_more(self):
        with self.session() as s:
            self.start_with_a_rhythm(s)
            self.click(s, "sw_007")

            def hit_peak(label):
                # Two seconds at 120 BPM always hold a whole hit; all hits are the same sound.
                _, levels, onsets, _ = self.record_onsets(s, 2, label)
                whole = [o for o in onsets if o + RATE // 10 <= len(levels)]
                self.assertTrue(whole, "%s: no whole hit, onsets %s" % (label, onsets))
                return max(max(levels[o:o + RATE // 10]) for o in whole)

            top = hit_peak("fader-top")
            half_offset = self.drag_fader(s, "slider_006", FADER_TRAVEL,
                                          -int(round(FADER_TRAVEL / 2 * self.scale(s))))
            half = hit_peak("fader-half")
            # 1.0 down to 0.5 in two strokes: one would run off the bottom of the screen.
            self.drag_knob(s, "rotary_001", KNOB_PIXELS // 4)
            self.drag_knob(s, "rotary_001", KNOB_PIXELS // 4)
            quarter_gain = hit_peak("volume-half")

            fader_db = 20 * math.log10(top / half)
            knob_db = 20 * math.log10(half / quarter_gain)
            print("peaks %.5f %.5f %.5f; fader at %d/650: %.2f dB down (%.2f dB expected), volume 0.5: %.2f dB"
                  % (top, half, quarter_gain, half_offset, fader_db,
                     20 * math.log10(FADER_TRAVEL / half_offset), knob_db))
            self.assertAlmostEqual(fader_db, 6.0, delta=0.5)
            self.assertAlmostEqual(knob_db, 12.0, delta=0.5)
            self.escape_ends_it(s)


if __name__ == "__main__":
    unittest.main()
