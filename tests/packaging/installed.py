"""What the installation and packaging tests share: installing the build, reading what was
installed, and starting the installed launcher under the end-to-end harness.

Paths and names come from the environment CTest sets (tests/packaging/CMakeLists.txt)."""

import os
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402

BUILD_DIR = os.environ.get("PERCUSSOMATIC_BUILD_DIR", "")
SOURCE_DIR = os.environ.get("PERCUSSOMATIC_SOURCE_DIR", "")
APP_ID = os.environ.get("PERCUSSOMATIC_APP_ID", "")
WM_CLASS = os.environ.get("PERCUSSOMATIC_WM_CLASS", "")

ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
FACTORY_CARDS = ["card_%02d.zelcard" % n for n in range(1, 11)]


def require_environment():
    for name in ("PERCUSSOMATIC_BUILD_DIR", "PERCUSSOMATIC_SOURCE_DIR", "PERCUSSOMATIC_CMAKE",
                 "PERCUSSOMATIC_APP_ID", "PERCUSSOMATIC_WM_CLASS"):
        if not os.environ.get(name):
            raise harness.InfrastructureError("%s is not set (run through CTest)" % name)


def run(args, env=None, timeout=300):
    """Runs a command; its output on failure is the assertion's message."""
    result = subprocess.run(args, env=env, capture_output=True, text=True, timeout=timeout)
    if result.returncode != 0:
        raise AssertionError("%s failed (%d):\n%s%s" % (" ".join(args), result.returncode, result.stdout,
                                                        result.stderr))
    return result.stdout


def install(prefix, destdir=None):
    """`cmake --install` of the build into prefix, under destdir when given."""
    env = dict(os.environ)
    env.pop("DESTDIR", None)
    if destdir is not None:
        env["DESTDIR"] = destdir
    run([os.environ["PERCUSSOMATIC_CMAKE"], "--install", BUILD_DIR, "--prefix", prefix], env=env)


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def desktop_entry(path):
    """The keys of the [Desktop Entry] group."""
    keys, group = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("["):
                group = line
            elif group == "[Desktop Entry]" and "=" in line and not line.startswith("#"):
                key, _, value = line.partition("=")
                keys[key] = value
    return keys


def png_size(data):
    """(width, height) from a PNG's header; None for anything that is not a PNG."""
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", data[16:24])


def factory_card_bytes():
    return {name: read_bytes(os.path.join(SOURCE_DIR, "cards", "factory", name)) for name in FACTORY_CARDS}


def copyright_paragraphs(text):
    """The paragraphs of a machine-readable Debian copyright file, each a dict of its fields;
    a field's continuation lines follow its first line after a newline, a lone "." as an
    empty line."""
    paragraphs = []
    for block in text.split("\n\n"):
        fields, key = {}, None
        for line in block.splitlines():
            if line.startswith((" ", "\t")) and key is not None:
                fields[key] += "\n" + ("" if line.strip() == "." else line.strip())
            elif ":" in line:
                key, _, value = line.partition(":")
                fields[key] = value.strip()
        if fields:
            paragraphs.append(fields)
    return paragraphs


def listing(folder):
    return sorted(os.listdir(folder)) if os.path.isdir(folder) else None


class LauncherSession(harness.Session):
    """The harness session with the installed launcher in place of the program, and a data
    folder (XDG_DATA_HOME) of the session's own inside its working directory."""

    def __init__(self, name, launcher):
        super().__init__(name, with_jack=False)
        self.program_path = launcher
        self.data_home = os.path.join(self.workdir, "data-home")
        self.data = os.path.join(self.data_home, "percussomatic")
        self.cwd = os.path.join(self.workdir, "started-from")
        self.tmp = os.path.join(self.workdir, "tmp")  # the launcher's TMPDIR
        # A desktop session's runtime folder: without one the sound libraries keep theirs in
        # TMPDIR, and what the launcher leaves there could not be told apart from it.
        self.runtime = os.path.join(self.workdir, "runtime")
        os.makedirs(self.cwd)
        os.makedirs(self.tmp)
        os.makedirs(self.runtime, mode=0o700)

    def start_launcher(self, data_home=None):
        """Starts the launcher from a folder of its own, as a desktop would (from home)."""
        env = self.env()
        env["XDG_DATA_HOME"] = self.data_home if data_home is None else data_home
        env["TMPDIR"] = self.tmp
        env["XDG_RUNTIME_DIR"] = self.runtime
        self.started_at = time.monotonic()
        self.program = subprocess.Popen([self.program_path], cwd=self.cwd, env=env,
                                        stdout=self._log("program-out"), stderr=self._log("program"))
        return self.program

    def run_and_quit(self, test, data_home=None):
        """Starts, waits for the window, ends it with Escape; asserts it ended with status 0."""
        self.start_launcher(data_home)
        self.find_window()
        self.key("Escape")
        test.assertEqual(self.wait_for_exit(15.0), 0, self.log_text("program"))
