"""Windows programs under Wine inside a harness session, their sound going to the session's
JACK server.

Wine's winmm plays through Wine's ALSA driver; ALSA's JACK plugin (libasound2-plugins)
makes the ALSA default device a client of the session's server (JACK_DEFAULT_SERVER comes
from the session), connected to its playback ports, which a harness Recording captures. The
ALSA configuration is the system's own plus one file in the session's folder, so no user or
machine setting is touched. With no ALSA card and no PulseAudio server, that plugin is the
only output Wine finds.

    with harness.Session("name") as session:
        recording = harness.Recording(session, 15, "label")
        recording.wait_started()
        with WineProgram(session, exe, ["--seconds", "3"], prefix) as program:
            program.wait(60)
        recording.finish()
"""

import os
import subprocess

import harness

# What tests running Wine hold (harness.holds): they share the Windows build's prefix, and
# each one's end stops that prefix's server.
PREFIX_RESOURCE = "wine-prefix"

ALSA_SYSTEM_CONFIG = "/usr/share/alsa/alsa.conf"

# The plugin connects its ports when the stream starts; Wine opens the capture side too
# while it lists devices, so that gets the dummy server's capture ports.
ALSA_TO_JACK = """\
pcm.!default {
    type plug
    slave.pcm "session_jack"
}
pcm.session_jack {
    type jack
    playback_ports {
        0 system:playback_1
        1 system:playback_2
    }
    capture_ports {
        0 system:capture_1
        1 system:capture_2
    }
}
"""


def ensure_prefix(prefix, timeout=180.0):
    """Makes the prefix once (wineboot, about 9 s); later calls find it."""
    if os.path.exists(os.path.join(prefix, "system.reg")):
        return
    harness.require_tools("wine", "wineboot")
    env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all")
    env.pop("DISPLAY", None)
    result = subprocess.run(["wineboot", "--init"], env=env, capture_output=True, timeout=timeout)
    if result.returncode != 0:
        raise harness.InfrastructureError("wineboot failed: %s" % result.stderr.decode("utf-8", "replace"))


def wine_env(session, prefix):
    """The session's environment (its display, its JACK server) for a Wine process whose
    ALSA default device is that server."""
    config = os.path.join(session.workdir, "alsa-to-jack.conf")
    if not os.path.exists(config):
        with open(config, "w") as f:
            f.write(ALSA_TO_JACK)
    env = session.env()
    env["ALSA_CONFIG_PATH"] = ALSA_SYSTEM_CONFIG + ":" + config
    env["WINEPREFIX"] = prefix
    env["WINEDEBUG"] = "-all"
    return env


class WineProgram:
    """One Windows program under Wine in a session; its output in the session's logs
    (<label>-out and <label>). Leaving the block ends it, and this prefix's wineserver with
    it when it will not end by itself."""

    def __init__(self, session, exe, args, prefix, label="wine-program", cwd=None):
        harness.require_held(PREFIX_RESOURCE, "runs Wine in the Windows build's prefix")
        harness.require_tools("wine")
        self.session = session
        self.label = label
        self.prefix = prefix
        ensure_prefix(self.prefix)
        self.process = subprocess.Popen(["wine", exe] + list(args), cwd=cwd or session.workdir,
                                        env=wine_env(session, self.prefix),
                                        stdout=session._log(label + "-out"), stderr=session._log(label))

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def wait(self, timeout):
        """The exit status; an InfrastructureError when it has not ended in time."""
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise harness.InfrastructureError("%s did not end within %s s: %s"
                                              % (self.label, timeout, self.errors()))

    def output(self):
        """What the program printed, with Wine's console CR LF as plain line feeds."""
        return self.session.log_text(self.label + "-out").replace("\r\n", "\n")

    def errors(self):
        return self.session.log_text(self.label).replace("\r\n", "\n")

    def close(self):
        if self.process.poll() is None:
            harness.stop_process(self.process, grace=5.0)
            env = dict(os.environ, WINEPREFIX=self.prefix, WINEDEBUG="-all")
            subprocess.run(["wineserver", "-k"], env=env, capture_output=True, timeout=30)
