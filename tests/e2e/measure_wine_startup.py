"""Measures the Windows build under Wine as the end-to-end tests run it; prints figures,
never fails on them.

  PERCUSSOMATIC_PROGRAM=... PERCUSSOMATIC_LAYOUT_DUMP=... python3 measure_wine_startup.py [RUNS]

(PERCUSSOMATIC_PROGRAM, the Linux build, is what the harness asks for; the .exe is found as
wine_session.py says.) Per run: start to window mapped, start to first painted frame, Escape
to exit. The first run of a session also starts the prefix's Wine server; every run here gets
a fresh X server and so a fresh Wine server.
"""

import statistics
import sys
import time

import harness
import measure_startup
import wine_session

CENTRE = (151 + 1618 // 2, 20 + 1040 // 2)


def one_run(number):
    with wine_session.WineSession("measure-wine-%d" % number, with_jack=False) as s:
        probe = measure_startup.PixelProbe(s.display)
        s.start_program()
        started = s.started_at
        s.find_window(timeout=60.0)
        mapped = time.monotonic() - started
        harness.wait_for(lambda: probe.pixel(*CENTRE) != 0, 60.0, "the first frame", interval=0.002)
        painted = time.monotonic() - started
        pressed = time.monotonic()
        s.key("Escape")
        status = s.wait_for_exit(20.0)
        ended = time.monotonic() - pressed
        return mapped, painted, ended, status


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    results = [one_run(i) for i in range(runs)]
    for i, (mapped, painted, ended, status) in enumerate(results):
        print("run %d: window %.3f s, first frame %.3f s, Escape to exit %.3f s, status %d"
              % (i, mapped, painted, ended, status))
    print("median: window %.3f s, first frame %.3f s, Escape to exit %.3f s"
          % tuple(statistics.median(r[k] for r in results) for k in range(3)))


if __name__ == "__main__":
    main()
