"""Measures how evenly the program's steps sound through JACK; prints figures, never fails.

  PERCUSSOMATIC_PROGRAM=... PERCUSSOMATIC_LAYOUT_DUMP=... python3 measure_timing.py [SECONDS]

The bass drum on line 5, punched on every step or every other one, at 120 BPM and with the
tempo knob at its top (240 BPM); the gaps between the recorded onsets against the step grid,
and the press of the run switch to the first onset.
"""

import statistics
import sys

import harness
from test_playing import PlayingTests, RATE, step_frames

CASES = (("eighths at 120 BPM", 120, 2), ("sixteenths at 120 BPM", 120, 1), ("sixteenths at 240 BPM", 240, 1))


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, max(0, int(round(fraction * len(ordered))) - 1))]


def one_case(what, bpm, every, seconds):
    helper = PlayingTests()
    with harness.Session("timing-%d-%d" % (bpm, every)) as s:
        s.start_program()
        s.find_window()
        s.wait_for_output()
        helper.drag_fader(s, "slider_006", 0, 200)
        helper.click(s, "sw_017")
        for step in range(0, 16, every):
            helper.click(s, "bottone_%03d" % (81 + step))
        if bpm == 240:
            helper.drag_knob(s, "rotary_002", -2000)
        recording = s.start_recording(seconds, "timing")
        recording.wait_started()
        pressed = helper.click(s, "sw_007", recording.start_time + 0.3)
        recording.finish()
        onsets = harness.find_onsets(recording.levels(), RATE, quiet_ms=20.0)
        grid = step_frames(bpm) * every
        gaps = [b - a for a, b in zip(onsets, onsets[1:])]
        errors = [abs(g - grid) * 1000.0 / RATE for g in gaps]
        if not errors:
            print("%s: no gaps found (onsets %s)" % (what, onsets))
            return
        first = (onsets[0] - recording.frame_at(pressed)) * 1000.0 / RATE
        print("%s: %d gaps, error median %.3f ms, p99 %.3f ms, max %.3f ms; press to first onset %.1f ms"
              % (what, len(errors), statistics.median(errors), percentile(errors, 0.99), max(errors), first))


def main():
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 20.0
    for what, bpm, every in CASES:
        one_case(what, bpm, every, seconds)


if __name__ == "__main__":
    main()
