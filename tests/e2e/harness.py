"""End-to-end harness: the real program on its own X server and JACK server.

One Session per test. It starts Xvfb (1920 x 1080) on a display number the server picks
itself, a JACK server on the dummy backend under a name no one else uses, and the program in
a fresh working directory; it finds the window, clicks and drags where layout elements are,
takes screenshots, records what reaches the JACK playback ports, and stops every process it
started, by PID, whatever happens. Standard library only.

Paths come from the environment CTest sets:
  PERCUSSOMATIC_PROGRAM       the program
  PERCUSSOMATIC_LAYOUT_DUMP   tools/layout-dump (client rectangles of the layout elements)
  PERCUSSOMATIC_E2E_ARTIFACTS folder where screenshots and recordings are kept (optional)

Sections: scheduling · errors and waiting · processes · pictures · sound · timed presses ·
the session.
"""

import ctypes
import ctypes.util
import math
import os
import select
import shutil
import signal
import struct
import socket
import subprocess
import tempfile
import time
import uuid
import zlib

SCREEN_WIDTH = 1920
SCREEN_HEIGHT = 1080
WINDOW_TITLE = "Percussomatic"


# --- scheduling -----------------------------------------------------------------------

# Tests run beside each other unless marked; CTest reads these marks from the source
# (tests/PythonTests.cmake) and says in the environment how it scheduled the test.

def alone(reason):
    """Marks a test, or a class of them, to run with nothing beside it: it records sound or
    times what it sees, to within a block, which a machine busy with other tests cannot
    promise. `reason` says which."""
    def mark(target):
        target.runs_alone = reason
        return target
    return mark


def holds(resource):
    """Marks a test, or a class of them, never to run beside another holder of `resource`
    (a name): something of the machine's they would both change."""
    def mark(target):
        target.holds = getattr(target, "holds", ()) + (resource,)
        return target
    return mark


def require_alone(what):
    """Refuses `what` in a test CTest runs beside others: unmarked, it would pass on an idle
    machine and fail now and then on a busy one."""
    if os.environ.get("PERCUSSOMATIC_E2E_ALONE") == "0":
        raise RuntimeError("this test %s but runs beside other tests: mark it @harness.alone" % what)


def require_held(resource, what):
    """Refuses `what` in a test CTest may run beside another user of `resource`."""
    if os.environ.get("PERCUSSOMATIC_E2E_ALONE") != "0":
        return
    held = os.environ.get("PERCUSSOMATIC_E2E_HOLDS", "").split(",")
    if resource not in held:
        raise RuntimeError("this test %s but runs beside other tests without holding it: mark it "
                           "@harness.holds(\"%s\")" % (what, resource))


# --- errors and waiting ---------------------------------------------------------------


# JACK's registry of servers (/dev/shm/jack-shm-registry): a 24-byte header, then 8 slots of
# a pid and a 257-byte name, padded to 264 bytes. A server that was killed keeps its slot for
# good, and once all 8 are held by servers long gone no server can start on this machine.
JACK_REGISTRY = "/dev/shm/jack-shm-registry"
JACK_REGISTRY_MAGIC = b"KCAJ"
JACK_SERVER_SLOTS = 8
JACK_SLOT_OFFSET = 24
JACK_SLOT_SIZE = 264


def jack_server_alive(pid):
    try:
        with open("/proc/%d/comm" % pid) as comm:
            return comm.read().strip().startswith("jackd")
    except OSError:
        return False


def forget_dead_jack_servers(registry=JACK_REGISTRY):
    """Frees the slots of servers whose process is gone (or is no longer a JACK server)."""
    try:
        with open(registry, "r+b") as f:
            data = bytearray(f.read(JACK_SLOT_OFFSET + JACK_SERVER_SLOTS * JACK_SLOT_SIZE))
            if len(data) < JACK_SLOT_OFFSET + JACK_SERVER_SLOTS * JACK_SLOT_SIZE or data[:4] != JACK_REGISTRY_MAGIC:
                return 0
            freed = 0
            for slot in range(JACK_SERVER_SLOTS):
                at = JACK_SLOT_OFFSET + slot * JACK_SLOT_SIZE
                pid = int.from_bytes(data[at:at + 4], "little", signed=True)
                if pid > 0 and not jack_server_alive(pid):
                    f.seek(at)
                    f.write(bytes(JACK_SLOT_SIZE))
                    freed += 1
            return freed
    except OSError:
        return 0

# libjack puts a client's socket at /dev/shm/jack_<client name>_<uid>_0 whichever server the
# client joins, unlinking whatever is there first: two tests' clients of one name ("lsp" of
# jack_lsp, "Percussomatic", "jack_transport"), each on its own server, take each other's
# socket, and a client's opening fails or it hears the other server. So a test's processes
# get a /dev/shm of their own: a tmpfs in a mount namespace of the harness's thread, which
# every process it starts inherits. It holds the registry of JACK servers too, so the
# machine's limit of 8 no longer counts other tests' servers.
_CLONE_NEWNS = 0x00020000
_MS_REC = 0x4000
_MS_PRIVATE = 0x40000
_shm_isolation = None  # None: not tried yet; "": done; else why it could not be done


def isolate_shm():
    """Gives this process's harness thread, and so every process it starts from now on, a
    /dev/shm of its own; once per process, the sessions of one test share it. Returns "" when
    done, else why not (not root, no mount namespaces)."""
    global _shm_isolation
    if _shm_isolation is not None:
        return _shm_isolation
    libc = ctypes.CDLL(None, use_errno=True)
    libc.unshare.argtypes = [ctypes.c_int]
    libc.mount.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_ulong, ctypes.c_void_p]

    def failed(what):
        return "%s: %s" % (what, os.strerror(ctypes.get_errno()))
    if libc.unshare(_CLONE_NEWNS) != 0:
        _shm_isolation = failed("unshare(CLONE_NEWNS)")
    elif libc.mount(b"none", b"/", None, _MS_REC | _MS_PRIVATE, None) != 0:
        _shm_isolation = failed("making the mounts private")
    elif libc.mount(b"tmpfs", b"/dev/shm", b"tmpfs", 0, b"mode=1777") != 0:
        _shm_isolation = failed("mounting a tmpfs on /dev/shm")
    else:
        _shm_isolation = ""
    return _shm_isolation


class InfrastructureError(RuntimeError):
    """Something the test needs (a server, a tool) could not be started."""


def wait_for(condition, timeout, what, interval=0.02):
    """Polls condition() until it returns a true value, which is returned; raises on timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise TimeoutError("timed out after %.1f s waiting for %s" % (timeout, what))
        time.sleep(interval)


def wait_until_passes(read, check, timeout, interval=0.1):
    """Reads again and again until check(value), a test's own assertions on one reading, raises
    no AssertionError, and returns that reading; past the deadline the assertion that failed on
    the last reading is raised. For what the program shows or writes a moment after the test
    could first read it: the assertions stay what they were, only their reading waits."""
    deadline = time.monotonic() + timeout
    while True:
        value = read()
        try:
            check(value)
            return value
        except AssertionError as error:
            if time.monotonic() >= deadline:
                raise AssertionError("still after %.1f s: %s" % (timeout, error)) from None
        time.sleep(interval)


def require_tools(*names):
    missing = [name for name in names if shutil.which(name) is None]
    if missing:
        raise InfrastructureError("missing tools: %s (scripts/test installs them)" % ", ".join(missing))


def _env_path(name):
    path = os.environ.get(name)
    if not path or not os.path.exists(path):
        raise InfrastructureError("%s is not set to an existing file (run through CTest)" % name)
    return path


# --- processes ------------------------------------------------------------------------

def stop_process(process, grace=3.0):
    """Ends one process we started: SIGTERM, then SIGKILL after `grace` seconds."""
    if process is None or process.poll() is not None:
        return
    try:
        os.kill(process.pid, signal.SIGTERM)
        process.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        os.kill(process.pid, signal.SIGKILL)
        process.wait()
    except ProcessLookupError:
        pass


# --- pictures -------------------------------------------------------------------------

class Picture:
    """An RGB picture, 8 bits a channel, rows from the top."""

    def __init__(self, width, height, data):
        self.width = width
        self.height = height
        self._data = data

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return self._data[i], self._data[i + 1], self._data[i + 2]

    def same_as(self, other):
        return (self.width, self.height, self._data) == (other.width, other.height, other._data)

    def write_png(self, path):
        """A plain RGB PNG, for a person to look at."""
        stride = self.width * 3
        raw = b"".join(b"\x00" + self._data[y * stride:(y + 1) * stride] for y in range(self.height))

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)))
            f.write(chunk(b"IDAT", zlib.compress(raw, 6)))
            f.write(chunk(b"IEND", b""))


def read_ppm(path):
    """A binary PPM (P6, maximum 255), as import writes it."""
    with open(path, "rb") as f:
        data = f.read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    if fields[0] != b"P6" or fields[3] != b"255":
        raise ValueError("%s is not an 8-bit binary PPM" % path)
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos + 1:pos + 1 + width * height * 3]
    if len(pixels) != width * height * 3:
        raise ValueError("%s is cut short" % path)
    return Picture(width, height, pixels)


# --- sound ----------------------------------------------------------------------------

def read_float_wav(path):
    """(rate, channels, samples) of a 32-bit float WAV as jack_capture writes it."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError("%s is not a WAV file" % path)
    pos, fmt, samples = 12, None, None
    while pos + 8 <= len(data):
        kind, length = struct.unpack("<4sI", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
        elif kind == b"data":
            samples = body
        pos += 8 + length + (length & 1)
    if fmt is None or samples is None:
        raise ValueError("%s has no fmt or data block" % path)
    tag, channels, rate, _, _, bits = fmt
    if bits != 32 or tag not in (3, 0xFFFE):
        raise ValueError("%s is not 32-bit float (tag %d, %d bits)" % (path, tag, bits))
    count = len(samples) // 4
    return rate, channels, struct.unpack("<%df" % count, samples[:count * 4])


JACK_RATE = 48000
# frames; the server runs with the program's own block size unless a measurement asks for another
JACK_PERIOD = int(os.environ.get("PERCUSSOMATIC_E2E_JACK_PERIOD", "512"))
# A press is heard in the next period the server asks for: within one period of it, and the
# few milliseconds the X server takes to hand the program the event.
RESPONSE_FRAMES = JACK_PERIOD + 0.003 * JACK_RATE


def frame_levels(samples, channels):
    """The louder channel's magnitude, frame by frame."""
    if channels == 1:
        return [abs(v) for v in samples]
    return list(map(max, *(map(abs, samples[c::channels]) for c in range(channels))))


def find_onsets(levels, rate, quiet_ms=50.0):
    """Frames where a hit starts: the level rises to a tenth of the recording's peak after at
    least `quiet_ms` below it, taken back to where the attack leaves the floor (at most 1 ms
    earlier). A hit already sounding when the recording began is not an onset."""
    peak = max(levels, default=0.0)
    threshold = max(0.1 * peak, 0.001)
    quiet = int(rate * quiet_ms / 1000.0)
    attack = rate // 1000
    found, last_loud = [], 0
    for i, level in enumerate(levels):
        if level < threshold:
            continue
        if i - last_loud > quiet:
            start = i
            while start > 0 and i - start < attack and levels[start - 1] > 0.0:
                start -= 1
            found.append(start)
        last_loud = i
    return found


class Recording:
    """jack_capture in the background on system:playback_1 and _2 (or the ports given, one
    channel each in their order). Its .tme file gives the system time of the first frame, so a
    moment of the test (a press) can be placed among the frames; the frames are whole server
    periods from there on."""

    def __init__(self, session, seconds, label, ports=("system:playback_1", "system:playback_2")):
        require_alone("records sound")
        self.session = session
        self.seconds = seconds
        self.label = label
        self.path = os.path.join(session.workdir, "%s.wav" % label)
        self.start_time = None
        self.rate = self.channels = self.samples = None
        self.process = subprocess.Popen(
            ["jack_capture", "-d", str(seconds), "-ns", "-dc", "-S"]
            + [arg for port in ports for arg in ("--port", port)] + [self.path],
            env=session.env(), stdout=session._log("jack_capture-" + label), stderr=subprocess.STDOUT)
        session._recordings.append(self)

    def _log(self):
        return self.session.log_text("jack_capture-" + self.label).strip()

    def wait_started(self, timeout=20.0):
        """Waits for the first frame; returns its system time (time.time() clock)."""
        def stamped():
            if self.process.poll() is not None and not os.path.exists(self.path + ".tme"):
                raise InfrastructureError("jack_capture ended (%s) before recording: %s"
                                          % (self.process.returncode, self._log()))
            try:
                with open(self.path + ".tme") as f:
                    first = f.readline()
            except OSError:
                return None
            if not first.endswith("\n"):
                return None
            # Written as seconds "." nanoseconds, the nanoseconds without leading zeros.
            sec, _, nsec = first.strip().partition(".")
            return int(sec) + int(nsec) / 1e9
        try:
            self.start_time = wait_for(stamped, timeout, "jack_capture to start recording", interval=0.002)
        except TimeoutError as error:
            raise InfrastructureError("%s: %s" % (error, self._log()))
        return self.start_time

    def frame_at(self, when):
        """The frame (fractional) that was being recorded at system time `when`."""
        return (when - self.start_time) * JACK_RATE

    def time_at(self, frame):
        return self.start_time + frame / JACK_RATE

    def next_mid_period(self, after):
        """The first system time after `after` that lies halfway through a server period: a
        press there has half a period either way before the next block is rendered."""
        period = JACK_PERIOD / JACK_RATE
        k = math.ceil((after - self.start_time) / period - 0.5)
        return self.start_time + (k + 0.5) * period

    def finish(self):
        """Waits for the end; returns self with rate, channels and samples filled in."""
        if self.start_time is None:
            self.wait_started()
        try:
            self.process.wait(timeout=self.seconds + 20)
        except subprocess.TimeoutExpired:
            raise InfrastructureError("jack_capture did not finish: %s" % self._log())
        finally:
            stop_process(self.process)
        if self.process.returncode != 0 or not os.path.exists(self.path):
            raise InfrastructureError("jack_capture failed (%s): %s" % (self.process.returncode, self._log()))
        artifacts = os.environ.get("PERCUSSOMATIC_E2E_ARTIFACTS")
        if artifacts:
            os.makedirs(artifacts, exist_ok=True)
            shutil.copy(self.path, os.path.join(artifacts, "%s-%s.wav" % (self.session.name, self.label)))
        self.rate, self.channels, self.samples = read_float_wav(self.path)
        return self

    def levels(self):
        return frame_levels(self.samples, self.channels)


# --- timed presses --------------------------------------------------------------------

class Pointer:
    """The mouse button pressed through the XTest extension from this process. xdotool's own
    start-up takes milliseconds, longer than a block of sound; here the press leaves for the X
    server between two readings of the clock a fraction of a millisecond apart."""

    def __init__(self, display):
        names = {lib: ctypes.util.find_library(lib) for lib in ("X11", "Xtst")}
        try:
            self._x11 = ctypes.CDLL(names["X11"] or "libX11.so.6")
            self._xtst = ctypes.CDLL(names["Xtst"] or "libXtst.so.6")
        except OSError as error:
            raise InfrastructureError("libX11 and libXtst are needed for timed presses: %s" % error)
        self._x11.XOpenDisplay.restype = ctypes.c_void_p
        self._x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self._x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self._x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self._xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self._xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                    ctypes.c_ulong]
        self._display = self._x11.XOpenDisplay(display.encode())
        if not self._display:
            raise InfrastructureError("cannot open the X display %s for timed presses" % display)

    def close(self):
        if self._display:
            self._x11.XCloseDisplay(self._display)
            self._display = None

    def move(self, x, y):
        self._xtst.XTestFakeMotionEvent(self._display, -1, int(x), int(y), 0)
        self._x11.XSync(self._display, 0)

    def button(self, down):
        """Presses or releases button 1; returns the system times just before it was sent and
        just after the server had handled it (XSync waits for that)."""
        before = time.time()
        self._xtst.XTestFakeButtonEvent(self._display, 1, 1 if down else 0, 0)
        self._x11.XSync(self._display, 0)
        return before, time.time()


def sleep_until(when):
    """Sleeps to the system time `when`, the last two milliseconds by polling the clock."""
    while True:
        left = when - time.time()
        if left <= 0:
            return
        time.sleep(left - 0.002 if left > 0.003 else 0)


# --- the session ----------------------------------------------------------------------

class Session:
    """Xvfb, optionally jackd, and the program, for one test. Use as a context manager."""

    def __init__(self, name, with_jack=True):
        require_tools("Xvfb", "xdotool", "import")
        if with_jack:
            require_tools("jackd", "jack_lsp", "jack_capture")
        self.name = name
        self.program_path = _env_path("PERCUSSOMATIC_PROGRAM")
        # Checked when a layout is asked for: sessions of Windows programs need none.
        self.layout_dump_path = os.environ.get("PERCUSSOMATIC_LAYOUT_DUMP")
        self.with_jack = with_jack
        self.workdir = tempfile.mkdtemp(prefix="percussomatic-e2e-")
        # Unique on a shared machine: a client on another name would join someone else's server.
        self.jack_name = "pm-%d-%s" % (os.getpid(), uuid.uuid4().hex[:10])
        self.display = None
        self.xvfb = None
        self.jackd = None
        self.program = None
        self._logs = []
        self._layouts = {}
        self._pointer = None
        self._recordings = []

    def __enter__(self):
        refused = isolate_shm()
        if refused and os.environ.get("PERCUSSOMATIC_E2E_ALONE") == "0":
            # Beside other tests, JACK clients of one name would take each other's sockets.
            raise InfrastructureError("this test runs beside others and needs a /dev/shm of its own, "
                                      "which needs root or CAP_SYS_ADMIN (%s)" % refused)
        try:
            self._start_xvfb()
            if self.with_jack:
                self._start_jackd()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, kind, value, traceback):
        self.close(keep_logs=kind is not None)
        return False

    def close(self, keep_logs=False):
        """Stops everything; with keep_logs (a failed test) the logs of every process go to
        the artifacts folder first, since the working directory goes."""
        for recording in self._recordings:
            stop_process(recording.process)
        if self._pointer is not None:
            self._pointer.close()
            self._pointer = None
        # The program first, so it lets go of the sound server before the server ends.
        stop_process(self.program, grace=10.0)
        self._stop_jackd()
        stop_process(self.xvfb)
        for log in self._logs:
            log.close()
        self._logs = []
        artifacts = os.environ.get("PERCUSSOMATIC_E2E_ARTIFACTS")
        if keep_logs and artifacts:
            kept = os.path.join(artifacts, "%s-logs" % self.name)
            shutil.rmtree(kept, ignore_errors=True)
            os.makedirs(kept, exist_ok=True)
            for name in os.listdir(self.workdir):
                if name.endswith(".log"):
                    shutil.copy(os.path.join(self.workdir, name), kept)
        shutil.rmtree(self.workdir, ignore_errors=True)

    # environment every client of this session gets
    def env(self):
        env = dict(os.environ)
        env.pop("WAYLAND_DISPLAY", None)
        env["DISPLAY"] = self.display
        env["JACK_DEFAULT_SERVER"] = self.jack_name
        env["JACK_NO_START_SERVER"] = "1"  # never a server of the library's own making
        env["NO_AT_BRIDGE"] = "1"          # no accessibility bus to look for
        return env

    def _log(self, what):
        log = open(os.path.join(self.workdir, what + ".log"), "wb")
        self._logs.append(log)
        return log

    def log_text(self, what):
        path = os.path.join(self.workdir, what + ".log")
        for log in self._logs:
            log.flush()
        if not os.path.exists(path):
            return ""
        with open(path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def _start_xvfb(self):
        # The server chooses a free display itself and names it once it accepts clients.
        # -noreset: an X server resets when its last client leaves and refuses connections
        # meanwhile, so a program started right after another one ended could find no display.
        read_end, write_end = os.pipe()
        try:
            self.xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-noreset", "-screen", "0",
                 "%dx%dx24" % (SCREEN_WIDTH, SCREEN_HEIGHT), "-nolisten", "tcp"],
                pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=self._log("xvfb"))
            os.close(write_end)
            write_end = None
            number = b""
            deadline = time.monotonic() + 20.0
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or self.xvfb.poll() is not None:
                    raise InfrastructureError("Xvfb did not start within 20 s: %s" % self.log_text("xvfb").strip())
                # A server that neither names its display nor ends must not hold the test.
                if not select.select([read_end], [], [], min(left, 0.5))[0]:
                    continue
                chunk = os.read(read_end, 16)
                if not chunk:
                    raise InfrastructureError("Xvfb exited: %s" % self.log_text("xvfb").strip())
                number += chunk
            self.display = ":" + number.decode().strip()
            self._wait_for_display_socket(number.decode().strip(), deadline)
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)

    def _wait_for_display_socket(self, number, deadline):
        # The number can come a moment before the socket takes connections.
        path = "/tmp/.X11-unix/X" + number
        while True:
            probe = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            try:
                probe.connect(path)
                return
            except OSError:
                if time.monotonic() > deadline or self.xvfb.poll() is not None:
                    raise InfrastructureError("Xvfb's socket %s never took a connection: %s"
                                              % (path, self.log_text("xvfb").strip()))
                time.sleep(0.02)
            finally:
                probe.close()

    def _start_jackd(self):
        # A machine holds at most 8 JACK servers at once, whoever started them: when all are
        # taken, wait for one of the other tests' servers to end.
        deadline = time.monotonic() + 90.0
        while True:
            self.jackd = subprocess.Popen(
                ["jackd", "--no-realtime", "-n", self.jack_name, "-d", "dummy", "-r", str(JACK_RATE),
                 "-p", str(JACK_PERIOD)],
                env=self.env(), stdout=self._log("jackd"), stderr=subprocess.STDOUT)

            def ready():
                return self.jackd.poll() is not None or "system:playback_1" in self.jack_ports()
            try:
                wait_for(ready, 20.0, "the JACK server %s" % self.jack_name, interval=0.05)
            except TimeoutError as error:
                raise InfrastructureError(str(error))
            if self.jackd.poll() is None:
                return
            log = self.log_text("jackd")
            if "Too many servers" not in log or time.monotonic() > deadline:
                raise InfrastructureError("jackd exited: %s" % log.strip())
            forget_dead_jack_servers()
            time.sleep(0.5)

    def _stop_jackd(self):
        if self.jackd is None or self.jackd.poll() is not None:
            return
        stop_process(self.jackd, grace=10.0)
        if self.jackd.returncode == -signal.SIGKILL:
            # A killed server leaves its slot in JACK's registry of 8 for good; a server of the
            # same name takes the slot over and gives it back when it ends.
            cleaner = subprocess.Popen(
                ["jackd", "--no-realtime", "-n", self.jack_name, "-d", "dummy", "-r", str(JACK_RATE),
                 "-p", str(JACK_PERIOD)],
                env=self.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                wait_for(lambda: cleaner.poll() is not None or "system:" in self.jack_ports(), 10.0,
                         "the JACK slot to be taken back")
            except TimeoutError:
                pass
            stop_process(cleaner, grace=10.0)

    def jack_ports(self, connections=False, check=False):
        """jack_lsp's list ("" while no server answers). With check, a jack_lsp that cannot
        list the running server's ports raises rather than reads as "no ports"."""
        args = ["jack_lsp"] + (["-c"] if connections else [])
        for _ in range(3 if check else 1):
            result = subprocess.run(args, env=self.env(), capture_output=True, text=True, timeout=10)
            if result.returncode == 0:
                return result.stdout
            if check:
                time.sleep(0.2)
        if check:
            raise InfrastructureError("%s failed (%d) three times: %s"
                                      % (" ".join(args), result.returncode,
                                         (result.stdout + result.stderr).strip()[-400:]))
        return ""

    # --- the program ---

    def start_program(self, env_changes=None):
        env = self.env()
        for key, value in (env_changes or {}).items():
            if value is None:
                env.pop(key, None)
            else:
                env[key] = value
        self.started_at = time.monotonic()
        self.program = subprocess.Popen([self.installed_program()], cwd=self.workdir, env=env,
                                        stdout=self._log("program-out"), stderr=self._log("program"))
        return self.program

    def installed_program(self):
        """The program linked into a folder of this session's own: it keeps its settings file
        beside itself, so no test sees what another one learnt."""
        folder = os.path.join(self.workdir, "bin")
        path = os.path.join(folder, os.path.basename(self.program_path))
        if not os.path.exists(path):
            os.makedirs(folder, exist_ok=True)
            try:
                os.link(self.program_path, path)
            except OSError:
                shutil.copy2(self.program_path, path)
        return path

    def settings_text(self):
        """The program's settings file, None while there is none."""
        path = os.path.join(self.workdir, "bin", "Percussomatic.ini")
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def wait_for_exit(self, timeout):
        try:
            return self.program.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise TimeoutError("the program did not end within %.1f s" % timeout)

    def xdotool(self, *args, check=True):
        result = subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env(),
                                capture_output=True, text=True, timeout=20)
        if check and result.returncode != 0:
            raise RuntimeError("xdotool %s failed: %s" % (" ".join(map(str, args)), result.stderr.strip()))
        return result.stdout

    def find_window(self, timeout=20.0):
        """The id of the program's visible main window, once it is mapped."""
        def search():
            if self.program.poll() is not None:
                raise RuntimeError("the program exited with %d before showing a window: %s"
                                   % (self.program.returncode, self.log_text("program").strip()))
            found = self.xdotool("search", "--onlyvisible", "--name", "^%s$" % WINDOW_TITLE, check=False).split()
            return found[0] if found else None
        self.window = wait_for(search, timeout, "the main window")
        return self.window

    def geometry(self):
        """(left, top, width, height) of the main window on the screen."""
        values = {}
        for line in self.xdotool("getwindowgeometry", "--shell", self.window).splitlines():
            key, _, value = line.partition("=")
            values[key] = int(value) if value.lstrip("-").isdigit() else value
        return values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]

    def wait_for_geometry(self, expected, timeout=10.0):
        return wait_for(lambda: self.geometry() == tuple(expected), timeout,
                        "the window at %s (it is at %s)" % (expected, self.geometry()))

    def write_file(self, name, data):
        """Puts a file into the program's working directory."""
        with open(os.path.join(self.workdir, name), "wb") as f:
            f.write(data)

    def file_text(self, name):
        path = os.path.join(self.workdir, name)
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    # --- layout ---

    def layout(self, width, height):
        """name -> (left, top, right, bottom, visible, dynamic) for a client of that size."""
        key = (width, height)
        if key not in self._layouts:
            output = subprocess.run([_env_path("PERCUSSOMATIC_LAYOUT_DUMP"), str(width), str(height)], capture_output=True,
                                    text=True, check=True, timeout=20).stdout
            rows = []
            for line in output.splitlines():
                row, name, left, top, right, bottom, visible, dynamic = line.split("\t")
                rows.append((name, int(left), int(top), int(right), int(bottom), visible == "1", dynamic == "1"))
            self._layouts[key] = rows
        return self._layouts[key]

    def element_rect(self, name):
        _, _, width, height = self.geometry()
        for row in self.layout(width, height):
            if row[0].lower() == name.lower():
                return row[1:5]
        raise KeyError(name)

    def element_centre_on_screen(self, name):
        left, top, right, bottom = self.element_rect(name)
        x, y, _, _ = self.geometry()
        return x + (left + right) // 2, y + (top + bottom) // 2

    def elements_at(self, x, y):
        """Names of the visible elements whose rectangles hold the client point, in row order."""
        _, _, width, height = self.geometry()
        return [row[0] for row in self.layout(width, height)
                if row[5] and row[1] <= x < row[3] and row[2] <= y < row[4]]

    def bare_point(self, name, below=60, step=8):
        """A client point inside the named element that no later visible element covers, below
        the top bar: where a press reaches that element and nothing else. Of all such points
        (on a grid of `step` pixels) the one farthest from anything else, so edges and shadows
        of the pictures are avoided."""
        _, _, width, height = self.geometry()
        rows = self.layout(width, height)
        index = next(i for i, row in enumerate(rows) if row[0].lower() == name.lower())
        left, top, right, bottom = rows[index][1:5]
        covers = [row[1:5] for row in rows[index + 1:] if row[5]]
        xs = list(range(max(left, 0), min(right, width), step))
        ys = list(range(max(top, below), min(bottom, height), step))
        bare = [[True] * len(xs) for _ in ys]
        for l, t, r, b in covers:
            cols = [i for i, x in enumerate(xs) if l <= x < r]
            for j, y in enumerate(ys):
                if t <= y < b:
                    for i in cols:
                        bare[j][i] = False
        # Bare neighbours in a straight line each way; the point's clearance is the least of four.
        n_rows, n_cols = len(ys), len(xs)
        reach = [[[0] * 4 for _ in range(n_cols)] for _ in range(n_rows)]
        for j in range(n_rows):
            for i in range(n_cols):
                if bare[j][i]:
                    reach[j][i][0] = reach[j][i - 1][0] + 1 if i > 0 and bare[j][i - 1] else 0
                    reach[j][i][1] = reach[j - 1][i][1] + 1 if j > 0 and bare[j - 1][i] else 0
        for j in reversed(range(n_rows)):
            for i in reversed(range(n_cols)):
                if bare[j][i]:
                    reach[j][i][2] = reach[j][i + 1][2] + 1 if i + 1 < n_cols and bare[j][i + 1] else 0
                    reach[j][i][3] = reach[j + 1][i][3] + 1 if j + 1 < n_rows and bare[j + 1][i] else 0
        best, point = -1, None
        for j in range(n_rows):
            for i in range(n_cols):
                if bare[j][i] and min(reach[j][i]) > best:
                    best, point = min(reach[j][i]), (xs[i], ys[j])
        if point is None:
            raise LookupError("no bare point on %s" % name)
        return point

    # --- input ---

    def key(self, *keys):
        self.xdotool("key", "--clearmodifiers", *keys)

    def drag(self, start, end, steps=8):
        self.xdotool("mousemove", start[0], start[1], "mousedown", "1")
        for i in range(1, steps + 1):
            x = start[0] + (end[0] - start[0]) * i // steps
            y = start[1] + (end[1] - start[1]) * i // steps
            self.xdotool("mousemove", x, y)
        self.xdotool("mouseup", "1")

    # --- pictures ---

    def screenshot(self, label):
        """The whole screen as a Picture; also kept as a PNG among the artifacts."""
        path = os.path.join(self.workdir, "%s.ppm" % label)
        subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:" + path], env=self.env(),
                       check=True, capture_output=True, timeout=30)
        picture = read_ppm(path)
        artifacts = os.environ.get("PERCUSSOMATIC_E2E_ARTIFACTS")
        if artifacts:
            os.makedirs(artifacts, exist_ok=True)
            picture.write_png(os.path.join(artifacts, "%s-%s.png" % (self.name, label)))
        return picture

    def settled_screenshot(self, label, timeout=10.0):
        """A screenshot once the screen has stopped changing (two in a row alike): what a
        still window shows in full, not a frame still on its way to every corner."""
        last = [self.screenshot(label)]

        def alike():
            shot = self.screenshot(label)
            still = shot.same_as(last[0])
            last[0] = shot
            return shot if still else None
        return wait_for(alike, timeout, "the screen to stop changing (%s)" % label, interval=0.3)

    # --- sound ---

    def connections(self, port):
        """Ports connected to `port`, from jack_lsp -c; never "none" for a jack_lsp that failed."""
        lines = self.jack_ports(connections=True, check=True).splitlines()
        found, inside = [], False
        for line in lines:
            if not line.startswith((" ", "\t")):
                inside = line.strip() == port
            elif inside:
                found.append(line.strip())
        return found

    def output_connected(self):
        """Whether the program's output reaches both playback ports."""
        return all(any(p.startswith("Percussomatic") for p in self.connections(port))
                   for port in ("system:playback_1", "system:playback_2"))

    def wait_for_output(self, timeout=20.0):
        try:
            wait_for(self.output_connected, timeout, "the program's output on system:playback_1 and _2",
                     interval=0.1)
        except TimeoutError as error:
            raise TimeoutError("%s; ports: %s; program: %s; jackd: %s"
                               % (error, self.jack_ports(connections=True).split(), self.log_text("program").strip(),
                                  self.log_text("jackd").strip()[-400:]))

    def start_recording(self, seconds, label):
        """A Recording under way; finish() it to read what it heard."""
        return Recording(self, seconds, label)

    def record(self, seconds, label):
        """What reaches system:playback_1 and _2 for `seconds`: (rate, channels, samples)."""
        recording = self.start_recording(seconds, label).finish()
        return recording.rate, recording.channels, recording.samples

    # --- timed presses ---

    def click_at(self, screen_x, screen_y, when=None):
        """A left click at a screen point, its press sent at system time `when` (at once for
        None). Returns the press's system time: the middle of the two readings around it."""
        if when is not None:
            require_alone("times a press")
        if self._pointer is None:
            self._pointer = Pointer(self.display)
        self._pointer.move(screen_x, screen_y)
        if when is not None:
            sleep_until(when)
        before, after = self._pointer.button(True)
        self._pointer.button(False)
        return (before + after) / 2.0

    # --- measurements ---

    def peak_resident_kib(self):
        """VmHWM of the running program, in KiB; None once it has gone."""
        try:
            with open("/proc/%d/status" % self.program.pid) as f:
                for line in f:
                    if line.startswith("VmHWM:"):
                        return int(line.split()[1])
        except OSError:
            return None
        return None
