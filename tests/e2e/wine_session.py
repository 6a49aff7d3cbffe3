"""The Windows build of the program under Wine, in a harness Session of its own: the same
Xvfb, JACK server and working directory, and the same ways to find, click and photograph the
window, with the .exe started through Wine in a prefix of the Windows build's.

Paths:
  PERCUSSOMATIC_WINDOWS_PROGRAM  the .exe (default: build-windows/percussomatic.exe of the tree)
  PERCUSSOMATIC_WINEPREFIX       the Wine prefix (default: build-windows/wine-prefix beside it)
The program's sound goes to the session's JACK server as tests/e2e/wine_audio.py routes it.
"""

import os
import shutil
import subprocess
import time

import harness
import wine_audio

# One prefix, one Wine server: a session's end stops the server, whoever else runs in it.
PREFIX_RESOURCE = wine_audio.PREFIX_RESOURCE
SOURCE_ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def windows_program():
    """The Windows program, None when the Windows build was not made."""
    path = os.environ.get("PERCUSSOMATIC_WINDOWS_PROGRAM") or os.path.join(
        SOURCE_ROOT, "build-windows", "percussomatic.exe")
    return path if os.path.isfile(path) else None


def wine_prefix(program):
    return os.environ.get("PERCUSSOMATIC_WINEPREFIX") or os.path.join(os.path.dirname(program), "wine-prefix")


class WineSession(harness.Session):
    """A Session whose start_program runs the Windows build; start_linux_program runs the
    Linux one in the same session, for comparisons."""

    def __init__(self, name, with_jack=True):
        harness.require_held(PREFIX_RESOURCE, "runs Wine in the Windows build's prefix")
        harness.require_tools("wine", "wineserver")
        super().__init__(name, with_jack=with_jack)
        self.exe_path = windows_program()
        if self.exe_path is None:
            raise harness.InfrastructureError("no Windows build")
        self.prefix = wine_prefix(self.exe_path)

    def wine_env(self):
        """The session's environment for Wine: this prefix, and winmm's sound going to the
        session's JACK server (tests/e2e/wine_audio.py)."""
        env = wine_audio.wine_env(self, self.prefix)
        # No Mono or Gecko installers, no debugger window, no desktop menu entries.
        env["WINEDLLOVERRIDES"] = "mscoree,mshtml=;winedbg.exe=d;winemenubuilder.exe=d"
        return env

    def start_program(self, env_changes=None):
        wine_audio.ensure_prefix(self.prefix)
        env = self.wine_env()
        for key, value in (env_changes or {}).items():
            if value is None:
                env.pop(key, None)
            else:
                env[key] = value
        self.started_at = time.monotonic()
        self.program = subprocess.Popen(["wine", self.installed_windows_program()], cwd=self.workdir, env=env,
                                        stdout=self._log("program-out"), stderr=self._log("program"))
        return self.program

    def start_linux_program(self, env_changes=None):
        return harness.Session.start_program(self, env_changes)

    def installed_windows_program(self):
        """The .exe copied into a folder of this session's own, where it keeps its settings."""
        folder = os.path.join(self.workdir, "winbin")
        path = os.path.join(folder, os.path.basename(self.exe_path))
        if not os.path.exists(path):
            os.makedirs(folder, exist_ok=True)
            shutil.copy2(self.exe_path, path)
        return path

    def output_connected(self):
        """Whether something plays into both playback ports: ALSA's JACK plugin names its
        client after the program's path, not the program's own client name."""
        return all(self.connections(port) for port in ("system:playback_1", "system:playback_2"))

    def close(self, keep_logs=False):
        super().close(keep_logs)
        # The prefix's server lingers a few seconds after its last program; this session's
        # program has gone, so let it go now rather than hold the display it knew.
        env = dict(os.environ, WINEPREFIX=self.prefix, WINEDEBUG="-all")
        subprocess.run(["wineserver", "-k"], env=env, capture_output=True, timeout=30)
