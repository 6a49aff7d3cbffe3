"""Measures the program as the end-to-end tests run it; prints figures, never fails on them.

  PERCUSSOMATIC_PROGRAM=... PERCUSSOMATIC_LAYOUT_DUMP=... python3 measure_startup.py [RUNS]

Per run: start to window mapped, start to first painted frame (the window's middle pixel
read straight from the X server, every 2 ms), peak resident memory after the first frame and
after a zoom, the program's own resident memory by kind (smaps_summary) a moment after each,
Escape to exit, and when each step of start-up ended (the program's PERCUSSOMATIC_STARTUP_TRACE
lines).
"""

import ctypes
import ctypes.util
import re
import statistics
import sys
import time

import harness
import smaps_summary

# What settles after the first frame (the output's own threads) is counted too.
SETTLE_S = 1.0
TRACE_LINE = re.compile(r"^percussomatic start-up: (\S+) (\d+\.\d+)$", re.M)


class PixelProbe:
    """Reads single screen pixels through Xlib, fast enough to watch for the first frame."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XGetImage.restype = ctypes.c_void_p
        self.x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                       ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x11.XGetPixel.restype = ctypes.c_ulong
        self.x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        self.x11.XDestroyImage.argtypes = [ctypes.c_void_p]
        self.display = self.x11.XOpenDisplay(display.encode())
        if not self.display:
            raise harness.InfrastructureError("cannot open %s" % display)
        self.root = self.x11.XDefaultRootWindow(self.display)

    def pixel(self, x, y):
        image = self.x11.XGetImage(self.display, self.root, x, y, 1, 1, 0xFFFFFFFF, 2)  # ZPixmap
        value = self.x11.XGetPixel(image, 0, 0)
        self.x11.XDestroyImage(image)
        return value & 0xFFFFFF


def one_run(number):
    with harness.Session("measure-%d" % number) as s:
        probe = PixelProbe(s.display)
        centre = (151 + 1618 // 2, 20 + 1040 // 2)
        s.start_program({"PERCUSSOMATIC_STARTUP_TRACE": "1"})
        started = s.started_at
        harness.wait_for(lambda: probe.pixel(*centre) != 0, 30.0, "the first frame", interval=0.002)
        painted = time.monotonic() - started
        s.find_window()
        mapped_seen = time.monotonic() - started
        after_paint = s.peak_resident_kib()
        time.sleep(SETTLE_S)
        own_start = smaps_summary.summarize(s.program.pid)
        s.key("ctrl+minus")
        s.wait_for_geometry((191, 46, 1538, 988))
        harness.wait_for(lambda: probe.pixel(960, 540) != 0, 10.0, "the zoomed frame", interval=0.002)
        after_zoom = s.peak_resident_kib()
        time.sleep(SETTLE_S)
        own_zoom = smaps_summary.summarize(s.program.pid)
        pressed = time.monotonic()
        s.key("Escape")
        code = s.wait_for_exit(10.0)
        ended = time.monotonic() - pressed
        steps = [(name, float(at) - started) for name, at in TRACE_LINE.findall(s.log_text("program"))]
        return dict(painted=painted, mapped=mapped_seen, first=after_paint, zoom=after_zoom, ended=ended,
                    code=code, own_start=own_start, own_zoom=own_zoom, steps=steps)


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 3
    rows = [one_run(n) for n in range(runs)]
    for r in rows:
        print("first frame %.3f s (window found %.3f s), peak RSS %.0f MiB, after zoom %.0f MiB, "
              "Escape to exit %.3f s, status %d" % (r["painted"], r["mapped"], r["first"] / 1024,
                                                    r["zoom"] / 1024, r["ended"], r["code"]))
        print("  after start: " + smaps_summary.describe(r["own_start"]))
        print("  after zoom:  " + smaps_summary.describe(r["own_zoom"]))
        print("  start-up steps ended at: " + ", ".join("%s %.3f" % step for step in r["steps"]))
    print("median first frame %.3f s, median peak RSS %.0f MiB" % (
        statistics.median(r["painted"] for r in rows), statistics.median(r["zoom"] for r in rows) / 1024))
    print("median own resident memory: after start %.1f MiB, after zoom %.1f MiB" % (
        statistics.median(r["own_start"]["own"] for r in rows) / 1024,
        statistics.median(r["own_zoom"]["own"] for r in rows) / 1024))
    names = [name for name, _ in rows[0]["steps"]]
    if names and all([n for n, _ in r["steps"]] == names for r in rows):
        print("median start-up steps ended at (s): " + ", ".join(
            "%s %.3f" % (name, statistics.median(r["steps"][i][1] for r in rows)) for i, name in enumerate(names)))


if __name__ == "__main__":
    main()
