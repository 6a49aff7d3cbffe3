"""Measures how evenly the steps sound, and how far the panel trails them, while the GUI is busy;
prints figures, never fails.

  PERCUSSOMATIC_PROGRAM=... PERCUSSOMATIC_LAYOUT_DUMP=... python3 measure_dispatch.py [SECONDS]

Sixteenths at 240 BPM on line 5 for SECONDS (default 20) in each of four sessions: nothing
else; the window unmapped and mapped again (a whole-window repaint each time); zooming out
and in (Ctrl+minus, Ctrl+plus); the tempo dialog opened and closed. The JACK probe records the
sound on the server's frame clock: every gap between onsets against a sixteenth (3 000 frames),
the first one left out (an onset after silence is found a few frames later than one over a
tail). The program reports at exit (PERCUSSOMATIC_TIMING_REPORT) how far the panel trailed
the steps. Run it a second time during a parallel build for the figures under load.
"""

import statistics
import sys
import time

import harness
from measure_timing import BLOCK_1, QUIET_MS, frame_clock_recorder
from test_playing import RATE, PlayingTests, step_frames

BAR_Y = 26          # the top bar's buttons, client pixels
TEMPO_BAR_X = 492   # "Tempo" on the top bar


def whole_window_repaints(s):
    s.xdotool("windowunmap", "--sync", s.window)
    s.xdotool("windowmap", "--sync", s.window)
    time.sleep(0.1)


def zoom_out_and_in(s):
    before = s.geometry()[2:]
    s.key("ctrl+minus")
    harness.wait_for(lambda: s.geometry()[2:] != before, 10.0, "the zoomed-out window")
    s.key("ctrl+plus")
    harness.wait_for(lambda: s.geometry()[2:] == before, 10.0, "the zoomed-in window")


def tempo_dialog(s):
    def dialog():
        found = s.xdotool("search", "--onlyvisible", "--name", "^Set Tempo$", check=False).split()
        return found[0] if found else None
    x, y, _, _ = s.geometry()
    s.click_at(x + TEMPO_BAR_X, y + BAR_Y)
    harness.wait_for(dialog, 10.0, "the tempo dialog")
    time.sleep(0.5)
    s.key("Escape")
    harness.wait_for(lambda: dialog() is None, 10.0, "the tempo dialog to close")


PHASES = (("quiet", None), ("whole-window repaints", whole_window_repaints), ("zoom", zoom_out_and_in),
          ("tempo dialog", tempo_dialog))


def one_phase(what, busy, seconds):
    helper = PlayingTests()
    with harness.Session("dispatch-%s" % what.split()[0]) as s:
        s.start_program({"PERCUSSOMATIC_TIMING_REPORT": "1"})
        s.find_window()
        s.wait_for_output()
        helper.drag_fader(s, "slider_006", 0, 200)
        helper.click(s, BLOCK_1)  # a short knock: each onset stands clear of the last one's tail
        for step in range(16):
            helper.click(s, "bottone_%03d" % (81 + step))
        helper.drag_knob(s, "rotary_002", -2000)
        probe = frame_clock_recorder(s, seconds + 2.0)
        helper.click(s, "sw_007")
        end = time.monotonic() + seconds
        rounds = 0
        while time.monotonic() < end:
            if busy is None:
                time.sleep(0.2)
            else:
                busy(s)
                rounds += 1
        s.key("Escape")
        s.wait_for_exit(20.0)
        report = [line for line in s.log_text("program").splitlines() if line.startswith("percussomatic timing:")]
        heard = "no probe"
        if probe is not None:
            probe.end()
            rate, channels, samples = harness.read_float_wav(probe.wav)
            onsets = harness.find_onsets(harness.frame_levels(samples, channels), RATE, quiet_ms=QUIET_MS)
            gaps = [b - a for a, b in zip(onsets[1:], onsets[2:])]
            off = [abs(g - step_frames(240)) for g in gaps]
            heard = ("%d gaps, %d off by more than 1 frame, median %.1f, max %.1f frames"
                     % (len(off), sum(1 for d in off if d > 1), statistics.median(off) if off else float("nan"),
                        max(off) if off else float("nan")))
        xruns = sum(1 for line in s.log_text("jackd").splitlines() if "xrun" in line.lower())
        print("%s (%d rounds): heard %s; JACK xrun lines %d" % (what, rounds, heard, xruns))
        for line in report:
            print("    " + line)


def main():
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 20.0
    for what, busy in PHASES:
        one_phase(what, busy, seconds)


if __name__ == "__main__":
    main()
