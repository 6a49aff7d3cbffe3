"""Measures how evenly the program's steps sound through JACK; prints figures, never fails.

  PERCUSSOMATIC_PROGRAM=... PERCUSSOMATIC_LAYOUT_DUMP=... python3 measure_timing.py [SECONDS]

Line 5 punched on every step or every other one, at 120 BPM and with the tempo knob at its
top (240 BPM), played by block 1: a short knock whose sound has died away well before the
next sixteenth at 240 BPM, so every onset stands clear of the last one's tail. The gaps
between the recorded onsets against the step grid, and the press of the run switch to the
first onset. Run it again during a parallel build for the figures under load.
"""

import json
import os
import statistics
import sys

import harness
from test_playing import PlayingTests, RATE, step_frames

CASES = (("eighths at 120 BPM", 120, 2), ("sixteenths at 120 BPM", 120, 1), ("sixteenths at 240 BPM", 240, 1))
BLOCK_1 = "sw_006"  # line 5, side A
QUIET_MS = 10.0     # silence the detector wants before an onset: block 1 has died below a tenth by then
SETTLE_S = 3.0      # seconds of recording before the press: the output clock's loop has settled


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, max(0, int(round(fraction * len(ordered))) - 1))]


def loudest_before(levels, onsets, frames):
    """The loudest frame in the `frames` before each onset but the first, against the peak:
    how clear of the last hit's tail each onset was found."""
    peak = max(levels)
    return max((max(levels[o - frames:o]) for o in onsets[1:]), default=0.0) / peak


def frame_clock_recorder(s, seconds):
    """The MIDI probe recording the playback ports by JACK frame time, when it was built."""
    path = os.environ.get("PERCUSSOMATIC_JACK_MIDI_PROBE")
    if not path or not os.path.exists(path):
        return None
    from test_midi import Peer
    wav = os.path.join(s.workdir, "probe.wav")
    probe = Peer(s, [path, "--record", "%g" % seconds, wav], "probe")
    probe.expect(lambda line: line.startswith("record-start"), 20.0, "the probe's recording")
    probe.wav = wav
    return probe


def one_case(what, bpm, every, seconds):
    helper = PlayingTests()
    with harness.Session("timing-%d-%d" % (bpm, every)) as s:
        s.start_program({"PERCUSSOMATIC_TIMING_REPORT": "1"})
        s.find_window()
        s.wait_for_output()
        helper.drag_fader(s, "slider_006", 0, 200)
        helper.click(s, BLOCK_1)
        for step in range(0, 16, every):
            helper.click(s, "bottone_%03d" % (81 + step))
        if bpm == 240:
            helper.drag_knob(s, "rotary_002", -2000)
        probe = frame_clock_recorder(s, seconds + SETTLE_S + 1.0)
        recording = s.start_recording(seconds + SETTLE_S, "timing")
        recording.wait_started()
        pressed = helper.click(s, "sw_007", recording.start_time + SETTLE_S)
        recording.finish()
        s.key("Escape")
        s.wait_for_exit(20.0)
        report = [line for line in s.log_text("program").splitlines() if line.startswith("percussomatic timing:")]
        xruns = sum(1 for line in s.log_text("jackd").splitlines() if "xrun" in line.lower())
        capture = recording._log().strip().splitlines()
        levels = recording.levels()
        onsets = harness.find_onsets(levels, RATE, quiet_ms=QUIET_MS)
        first = (onsets[0] - recording.frame_at(pressed)) * 1000.0 / RATE if onsets else float("nan")
        source = "jack_capture"
        if probe is not None:
            # The gaps from the recording kept on JACK's frame clock, which no x-run can shift.
            probe.end()
            rate, channels, samples = harness.read_float_wav(probe.wav)
            levels = harness.frame_levels(samples, channels)
            onsets = harness.find_onsets(levels, RATE, quiet_ms=QUIET_MS)
            source = "the probe, on JACK's frame clock"
        grid = step_frames(bpm) * every
        dump = os.environ.get("MEASURE_DUMP")
        if dump:
            with open("%s-%d-%d.json" % (dump, bpm, every), "w") as f:
                json.dump({"onsets": onsets, "levels_peak": max(levels)}, f)
        gaps = [b - a for a, b in zip(onsets, onsets[1:])]
        errors = [abs(g - grid) * 1000.0 / RATE for g in gaps]
        if not errors:
            print("%s: no gaps found (onsets %s)" % (what, onsets))
            return
        clear = loudest_before(levels, onsets, int(RATE * QUIET_MS / 1000.0))
        print("%s: %d gaps (heard by %s), error median %.3f ms, p99 %.3f ms, max %.3f ms; press to first "
              "onset %.1f ms; loudest %.0f ms before an onset %.3f of the peak"
              % (what, len(errors), source, statistics.median(errors), percentile(errors, 0.99), max(errors), first,
                 QUIET_MS, clear))
        print("    %s; JACK xrun lines %d; jack_capture: %s"
              % (report[-1] if report else "no timing report", xruns, capture[-1:] or "-"))


def main():
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 20.0
    for what, bpm, every in CASES:
        one_case(what, bpm, every, seconds)


if __name__ == "__main__":
    main()
