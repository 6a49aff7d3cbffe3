"""Measures our bars against a Link peer's downbeats over a long run; prints figures, never fails.

  PERCUSSOMATIC_PROGRAM=... PERCUSSOMATIC_LAYOUT_DUMP=... python3 measure_link.py [SECONDS]

It runs itself again in a network namespace of its own with only loopback up
(scripts/loopback-namespace): nothing reaches any other address. LinkHut and the program
share one Link session on one JACK server, set up as tests/e2e/test_link.py sets them (line 5
on every step, Link chosen in the settings file); our run switch starts both, both play for
SECONDS (30 unless given) at 120 BPM, and on one recording each of our bar starts (every
sixteenth step from the first) is set against the nearest of LinkHut's downbeat clicks, and
each of our steps on a beat against the nearest click: |error| p50, p99 and max, and the
signed mean, which is the fixed part.
"""

import os
import statistics
import subprocess
import sys
import time

import harness
from test_link import BLOCK_1, KEYS, QUIET_MS, RATE, START_BPM, STEPS_A_BAR, LinkHut, interfaces, percentile, tone_hz
from test_playing import PlayingTests, step_frames

HERE = os.path.dirname(os.path.abspath(__file__))
NAMESPACE = os.path.join(HERE, "..", "..", "scripts", "loopback-namespace")
STEPS_A_BEAT = 4


def to_ms(frames):
    return frames * 1000.0 / RATE


def errors_against(starts, marks):
    """Each start's signed distance in frames to the nearest mark."""
    return [start - min(marks, key=lambda m: abs(m - start)) for start in starts]


def summary(errors):
    magnitudes = [abs(e) for e in errors]
    return "|error| p50 %.3f ms, p99 %.3f ms, max %.3f ms; signed mean %.3f ms" % (
        to_ms(percentile(magnitudes, 0.50)), to_ms(percentile(magnitudes, 0.99)), to_ms(max(magnitudes)),
        to_ms(statistics.mean(errors)))


def main():
    if os.environ.get("PERCUSSOMATIC_NO_LOOPBACK_NAMESPACE"):
        sys.exit("no network namespace of our own: %s" % os.environ["PERCUSSOMATIC_NO_LOOPBACK_NAMESPACE"])
    if os.environ.get("PERCUSSOMATIC_IN_LOOPBACK_NAMESPACE") != "1":
        os.execv(NAMESPACE, [NAMESPACE, sys.executable, os.path.abspath(__file__)] + sys.argv[1:])
    if interfaces() != ["lo"]:
        sys.exit("not alone with loopback: %s" % interfaces())
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 30.0
    panel = PlayingTests()
    with harness.Session("link-measure") as s:
        hut = LinkHut(s)
        harness.wait_for(lambda: "LinkHut:out_1" in s.jack_ports(), 10.0, "LinkHut's JACK ports")
        hut.press("a")
        hut.wait_until(lambda st: st[0], "Link enabled")
        hut.press("s")
        with open(os.path.join(os.path.dirname(s.installed_program()), "Percussomatic.ini"), "w") as f:
            f.write("[Sync]\nSource=link\n")
        s.start_program({"PERCUSSOMATIC_TIMING_REPORT": "1"})
        s.find_window()
        s.wait_for_output()
        panel.drag_fader(s, "slider_006", 0, 200)
        for name in (BLOCK_1,) + KEYS:
            panel.click(s, name)
        hut.wait_until(lambda st: st[1] == 1, "1 peer")
        for ours, other in (("Percussomatic:out_2", "system:playback_2"), ("LinkHut:out_1", "system:playback_1")):
            subprocess.run(["jack_disconnect", ours, other], env=s.env(), check=True, timeout=10)

        # The first step comes on the session's next bar, up to 2 s after the press at 120 BPM.
        recording = s.start_recording(seconds + 3.5, "link-measure")
        recording.wait_started()
        pressed = panel.click(s, "sw_007", recording.start_time + 0.3)
        harness.sleep_until(pressed + seconds + 2.5)
        recording.finish()
        s.key("Escape")
        s.wait_for_exit(10.0)
        report = [line for line in s.log_text("program").splitlines() if "Link" in line]
        hut.quit()

    ours = recording.samples[0::2]
    theirs = recording.samples[1::2]
    onsets = harness.find_onsets([abs(v) for v in ours], RATE, quiet_ms=QUIET_MS)
    clicks = harness.find_onsets([abs(v) for v in theirs], RATE)
    if len(onsets) < 2 * STEPS_A_BAR or not clicks:
        sys.exit("too little heard: %d onsets of ours, %d clicks of LinkHut's" % (len(onsets), len(clicks)))
    step = step_frames(START_BPM)
    # Bars are counted from the first step, so a step missed or found twice would shift them all.
    odd = [b - a for a, b in zip(onsets, onsets[1:]) if abs(b - a - step) > harness.JACK_PERIOD]
    tones = [tone_hz(theirs, c) for c in clicks]
    downbeats = [c for c, hz in zip(clicks, tones) if hz > 0.8 * max(tones)]
    bars = onsets[::STEPS_A_BAR]
    beats = onsets[::STEPS_A_BEAT]
    span = to_ms(onsets[-1] - onsets[0]) / 1000.0

    print("Link against LinkHut at %.0f BPM, %.1f s of steps from the first (%d steps, %d LinkHut clicks, "
          "%d of them downbeats); the program's report: %s"
          % (START_BPM, span, len(onsets), len(clicks), len(downbeats), report[-1] if report else "none"))
    if odd:
        print("steps not a sixteenth apart (missed or doubled onsets, the bar count may be off): %s frames" % odd)
    print("%d bar starts against LinkHut's downbeats: %s" % (len(bars), summary(errors_against(bars, downbeats))))
    print("%d steps on a beat against LinkHut's clicks: %s" % (len(beats), summary(errors_against(beats, clicks))))
    print("signed bar errors (frames): %s" % errors_against(bars, downbeats))


if __name__ == "__main__":
    started = time.monotonic()
    main()
    print("took %.0f s" % (time.monotonic() - started))
