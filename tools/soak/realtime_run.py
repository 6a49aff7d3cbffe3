#!/usr/bin/env python3
"""The real program for MINUTES (default 10) under a JACK dummy server at 256 frames, with
every hole punched, every instrument on, every fader up and the tempo at 240 BPM: samples
the program's resident memory every 30 s and counts the server's xruns. With --idle the
program only stands by, stopped, which tells a loaded machine's xruns from the program's. A
measurement, not a test. Run from a build with the program and the layout dump:

  PERCUSSOMATIC_PROGRAM=build/percussomatic \\
  PERCUSSOMATIC_LAYOUT_DUMP=build/tools/layout-dump/percussomatic-layout-dump \\
  tools/soak/realtime_run.py [MINUTES] [--idle]
"""

import os
import re
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
import harness  # noqa: E402

harness.JACK_PERIOD = 256
DESIGN_WIDTH = 8019
INSTRUMENT_SWITCHES = ["sw_%03d" % n for n in (1, 2, 3, 4, 5, 6, 17, 20, 22, 24, 26, 28)]
# jackd reports each xrun as a "Process error" and a "XRun: client ... was not finished" line.
XRUN = re.compile(r"XRun: client")


def resident_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return None


def click(session, name):
    session.click_at(*session.element_centre_on_screen(name))


def main():
    args = [a for a in sys.argv[1:] if a != "--idle"]
    idle = "--idle" in sys.argv[1:]
    minutes = float(args[0]) if args else 10.0
    with harness.Session("realtime-soak") as s:
        s.start_program()
        s.find_window()
        s.wait_for_output()
        _, _, width, _ = s.geometry()
        if not idle:
            for line in range(1, 7):  # each fader's handle dragged right, past the top of its travel
                x, y = s.element_centre_on_screen("slider_%03d" % line)
                s.drag((x, y), (x + 200, y))
            for name in INSTRUMENT_SWITCHES + ["bottone_%03d" % n for n in range(1, 97)]:
                click(s, name)
            x, y = s.element_centre_on_screen("rotary_002")
            s.drag((x, y), (x, y - 600), steps=20)  # the tempo knob to its top: 240 BPM
            click(s, "sw_007")  # START
        xruns_before = len(XRUN.findall(s.log_text("jackd")))
        start = time.monotonic()
        samples = []
        while time.monotonic() - start < minutes * 60.0:
            if s.program.poll() is not None:
                print("the program ended early: %s" % s.log_text("program")[-400:])
                return 1
            samples.append((time.monotonic() - start, resident_kib(s.program.pid)))
            time.sleep(30.0)
        samples.append((time.monotonic() - start, resident_kib(s.program.pid)))
        screenshot = s.screenshot("realtime-soak-end")
        lit = screenshot.pixel(*s.element_centre_on_screen("bottone_001"))
        xruns = len(XRUN.findall(s.log_text("jackd"))) - xruns_before
        s.key("Escape")
        code = s.wait_for_exit(20.0)
        print("real-time run: %.1f min at 256 frames, %s, client %d px wide"
              % (minutes, "standing by" if idle else "full pattern at 240 BPM", width))
        print("  jackd xruns during play: %d" % xruns)
        print("  program exit status: %d" % code)
        print("  first key's colour at the end: %s" % (lit,))
        for t, kib in samples:
            print("  %6.0f s  RSS %.1f MiB" % (t, kib / 1024.0))
        print("  RSS change over the run: %+.2f MiB" % ((samples[-1][1] - samples[0][1]) / 1024.0))
        jack_tail = [l for l in s.log_text("jackd").splitlines() if XRUN.search(l)][-5:]
        for l in jack_tail:
            print("  jackd: %s" % l)
    return 0


if __name__ == "__main__":
    sys.exit(main())
