"""The Windows build of the program under Wine, in a harness Session of its own: the same
Xvfb, JACK server and working directory, and the same ways to find, click and photograph the
window, with the .exe started through Wine in a prefix of the Windows build's.

Paths:
  PERCUSSOMATIC_WINDOWS_PROGRAM  the .exe (default: build-windows/percussomatic.exe of the tree)
  PERCUSSOMATIC_WINEPREFIX       the Wine prefix (default: build-windows/wine-prefix beside it)
"""

import os
import shutil
import subprocess
import time

import harness

SOURCE_ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def windows_program():
    """The Windows program, None when the Windows build was not made."""
    path = os.environ.get("PERCUSSOMATIC_WINDOWS_PROGRAM") or os.path.join(
        SOURCE_ROOT, "build-windows", "percussomatic.exe")
    return path if os.path.isfile(path) else None


def wine_prefix(program):
    return os.environ.get("PERCUSSOMATIC_WINEPREFIX") or os.path.join(os.path.dirname(program), "wine-prefix")


def prepare_prefix(prefix, env):
    """Makes the prefix once (as scripts/wine-run does, under the same lock)."""
    if os.path.exists(os.path.join(prefix, "system.reg")):
        return
    os.makedirs(os.path.dirname(prefix), exist_ok=True)
    script = 'flock 9; [ -f "$WINEPREFIX/system.reg" ] || { wineboot --init; wineserver -w; }'
    result = subprocess.run(["bash", "-c", script + ' 9>"$WINEPREFIX.lock"'], env=env, capture_output=True,
                            timeout=180)
    if not os.path.exists(os.path.join(prefix, "system.reg")):
        raise harness.InfrastructureError("wineboot could not make %s: %s" % (prefix, result.stderr[-400:]))


class WineSession(harness.Session):
    """A Session whose start_program runs the Windows build; start_linux_program runs the
    Linux one in the same session, for comparisons."""

    def __init__(self, name, with_jack=True):
        harness.require_tools("wine", "wineserver")
        super().__init__(name, with_jack=with_jack)
        self.exe_path = windows_program()
        if self.exe_path is None:
            raise harness.InfrastructureError("no Windows build")
        self.prefix = wine_prefix(self.exe_path)

    def env(self):
        env = super().env()
        env["WINEPREFIX"] = self.prefix
        env["WINEDEBUG"] = "-all"
        # No Mono or Gecko installers, no debugger window, no desktop menu entries.
        env["WINEDLLOVERRIDES"] = "mscoree,mshtml=;winedbg.exe=d;winemenubuilder.exe=d"
        return env

    def start_program(self, env_changes=None):
        env = self.env()
        prepare_prefix(self.prefix, env)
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

    def close(self):
        super().close()
        # The prefix's server lingers a few seconds after its last program; this session's
        # program has gone, so let it go now rather than hold the display it knew.
        subprocess.run(["wineserver", "-k"], env=self.env(), capture_output=True, timeout=30)
