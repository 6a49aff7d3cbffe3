"""The machine in a Link session with a real peer: LinkHut, the library's own terminal example,
which plays a click through JACK. Both find each other by multicast, so the test runs in a
network namespace of its own with only loopback up: nothing reaches any other address. The
program chooses Link from its settings file; the run switch starts the peer's transport, a
tempo change at the peer is followed, the peer's stop stops us, and our bars fall on its
downbeats, all heard on one JACK recording."""

import math
import os
import re
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import test_playing  # noqa: E402  (its panel helpers; importing its class would run its tests here too)

RATE = harness.JACK_RATE
BLOCK = harness.JACK_PERIOD
# Set in the namespace the test re-runs itself in; never set it by hand.
NAMESPACE_MARK = "PERCUSSOMATIC_E2E_LINK_NAMESPACE"
BLOCK_1 = "sw_006"  # line 5, side A: a short knock, died away well before the next sixteenth
QUIET_MS = 10.0
KEYS = tuple("bottone_%03d" % (81 + step) for step in range(16))
START_BPM = 120.0
FASTER = 30  # BPM, one a press of LinkHut's "increase tempo" key
STEPS_A_BAR = 16
# LinkHut's status line, e.g. "yes     | 1         | 4       | yes [playing]   | 120.00  | 4.23    | XOOO"
STATUS = re.compile(r"(yes|no)\s*\|\s*(\d+)\s*\|\s*(\d+)\s*\|\s*(yes|no)\s*\[(playing|stopped)\]\s*\|\s*([\d.]+)\s*\|")


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, max(0, int(math.ceil(fraction * len(ordered))) - 1))]


def interfaces():
    """The network interfaces of this process's namespace."""
    with open("/proc/self/net/dev") as f:
        return sorted(line.split(":")[0].strip() for line in f.readlines()[2:])


def may_unshare():
    """Why a network namespace of our own cannot be made here, or None when it can."""
    try:
        result = subprocess.run(["unshare", "-n", "true"], capture_output=True, text=True, timeout=20)
    except OSError as error:
        return "unshare cannot run: %s" % error
    if result.returncode != 0:
        return "unshare -n is not permitted here (needs root or CAP_SYS_ADMIN): %s" % result.stderr.strip()
    return None


class LinkHut:
    """LinkHut on a terminal of its own (script), its keys sent on standard input and its
    status line read from the terminal's log."""

    def __init__(self, session):
        self.log = os.path.join(session.workdir, "linkhut.log")
        self.process = subprocess.Popen(["script", "-qfc", "LinkHut", self.log], env=session.env(),
                                        stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        session._recordings.append(self)  # stopped with the session, whatever happens

    def press(self, keys):
        """Sends keys; returns the system time they left."""
        self.process.stdin.write(keys.encode())
        self.process.stdin.flush()
        return time.time()

    def text(self):
        with open(self.log, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def status(self):
        """(enabled, peers, playing, tempo) of the last whole status line, None before one."""
        lines = self.text().replace("\r", "\n").split("\n")
        for line in reversed(lines[:-1]):
            found = STATUS.search(line)
            if found:
                return (found.group(1) == "yes", int(found.group(2)), found.group(5) == "playing",
                        float(found.group(6)))
        return None

    def wait_until(self, test, what, timeout=10.0):
        def check():
            if self.process.poll() is not None:
                raise harness.InfrastructureError("LinkHut ended (%s): %s" % (self.process.returncode,
                                                                             self.text()[-400:]))
            status = self.status()
            return status if status is not None and test(status) else None
        try:
            return harness.wait_for(check, timeout, "LinkHut to show %s" % what, interval=0.01)
        except TimeoutError as error:
            raise AssertionError("%s; its last status %s" % (error, self.status()))

    def raise_tempo_to(self, bpm):
        """Presses "increase tempo" until LinkHut's tempo is `bpm`, one press at a time: it
        takes one key each turn of its loop and drops what came meanwhile, so the next goes
        once the last is shown (or after 0.2 s, when it was dropped). Returns the system
        times of the first press and of the tempo shown."""
        first = None
        deadline = time.monotonic() + 10.0
        shown = self.status()[3]
        while shown < bpm:
            if time.monotonic() > deadline:
                raise AssertionError("LinkHut's tempo did not reach %.2f: %s" % (bpm, self.status()))
            pressed = self.press("e")
            first = first or pressed
            went = time.monotonic() + 0.2
            while self.status()[3] == shown and time.monotonic() < went:
                time.sleep(0.002)
            shown = self.status()[3]
        return first, time.time()

    def quit(self):
        try:
            self.press("q")
            self.process.wait(timeout=5.0)
        except (BrokenPipeError, subprocess.TimeoutExpired):
            pass
        harness.stop_process(self.process)


def tone_hz(samples, onset):
    """The frequency of a click from its zero crossings over 10 ms, a millisecond in."""
    part = samples[onset + RATE // 1000:onset + 11 * RATE // 1000]
    crossings = sum(1 for a, b in zip(part, part[1:]) if (a < 0.0) != (b < 0.0))
    return crossings / 2.0 / (len(part) / RATE)


class LinkTests(unittest.TestCase):

    def setUp(self):
        if os.environ.get(NAMESPACE_MARK) == "1":
            self.assertEqual(interfaces(), ["lo"], "the test's namespace must hold loopback only")
            return
        harness.require_tools("unshare", "ip", "script", "LinkHut", "jack_disconnect")
        reason = may_unshare()
        if reason:
            self.skipTest(reason)

    def run_in_namespace(self):
        """False outside the namespace, after the test has run inside one (and its result is
        taken over here); True inside, where the test itself goes on."""
        if os.environ.get(NAMESPACE_MARK) == "1":
            return True
        method = self.id().rsplit(".", 1)[-1]
        here = os.path.dirname(os.path.abspath(__file__))
        inner = "ip link set lo up && ip link set lo multicast on && exec %s -m unittest -v test_link -k '*.%s'" % (
            sys.executable, method)
        env = dict(os.environ)
        env[NAMESPACE_MARK] = "1"
        result = subprocess.run(["unshare", "-n", "sh", "-c", inner], cwd=here, env=env,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=85)
        sys.stdout.write(result.stdout)
        sys.stdout.flush()
        self.assertEqual(result.returncode, 0, "the test failed in its network namespace (above)")
        self.assertRegex(result.stdout, r"\nOK\b", "the test did not run through in its namespace")
        self.assertNotIn("skipped", result.stdout.splitlines()[-1])
        return False

    @harness.alone("records the bars the peers share")
    def test_linkhut_and_the_machine_share_peers_tempo_start_stop_and_bars(self):
        if not self.run_in_namespace():
            return
        panel = test_playing.PlayingTests()
        with harness.Session("link") as s:
            hut = LinkHut(s)
            harness.wait_for(lambda: "LinkHut:out_1" in s.jack_ports(), 10.0, "LinkHut's JACK ports")
            hut.press("a")
            hut.wait_until(lambda st: st[0], "Link enabled")
            hut.press("s")  # start and stop shared
            # The choice of Link as the program remembers it, taken up at its start.
            with open(os.path.join(os.path.dirname(s.installed_program()), "Percussomatic.ini"), "w") as f:
                f.write("[Sync]\nSource=link\n")
            s.start_program({"PERCUSSOMATIC_TIMING_REPORT": "1"})
            s.find_window()
            s.wait_for_output()
            self.assertEqual(panel.drag_fader(s, "slider_006", 0, 200), 650)
            for name in (BLOCK_1,) + KEYS:
                panel.click(s, name)
            _, peers, playing, tempo = hut.wait_until(lambda st: st[1] == 1, "1 peer")
            self.assertFalse(playing)
            self.assertEqual(tempo, START_BPM)
            # One recording, two channels on one frame clock: ours on the left, LinkHut's click
            # on the right.
            for ours, other in (("Percussomatic:out_2", "system:playback_2"), ("LinkHut:out_1", "system:playback_1")):
                subprocess.run(["jack_disconnect", ours, other], env=s.env(), check=True, timeout=10)
            self.assertEqual(s.connections("system:playback_1"), ["Percussomatic:out_1"])
            self.assertEqual(s.connections("system:playback_2"), ["LinkHut:out_2"])

            recording = s.start_recording(10, "link")
            recording.wait_started()
            pressed = panel.click(s, "sw_007", recording.start_time + 0.3)
            hut.wait_until(lambda st: st[2], "playing after our run switch", timeout=2.0)
            shown_playing = time.time()
            harness.sleep_until(pressed + 3.5)
            changed, reached = hut.raise_tempo_to(START_BPM + FASTER)
            harness.sleep_until(reached + 3.0)
            stopped = hut.press(" ")
            new_bpm = hut.wait_until(lambda st: not st[2], "stopped after its own space bar")[3]
            recording.finish()
            s.key("Escape")
            self.assertEqual(s.wait_for_exit(10.0), 0, s.log_text("program"))
            report = [line for line in s.log_text("program").splitlines() if "Link" in line]
            hut.quit()

        # --- what was heard ---
        ours = recording.samples[0::2]
        theirs = recording.samples[1::2]
        onsets = harness.find_onsets([abs(v) for v in ours], RATE, quiet_ms=QUIET_MS)
        clicks = harness.find_onsets([abs(v) for v in theirs], RATE)
        press, change, reach, stop = (recording.frame_at(t) for t in (pressed, changed, reached, stopped))
        old_step, new_step = test_playing.step_frames(START_BPM), test_playing.step_frames(new_bpm)
        print("\npeers: LinkHut %d, ours %s; LinkHut playing %.0f ms after the run switch, our first step %.0f ms "
              "after it; tempo %.2f -> %.2f BPM" % (peers, report, (shown_playing - pressed) * 1000.0,
                                                   (onsets[0] - press) * 1000.0 / RATE if onsets else -1, tempo,
                                                   new_bpm))

        self.assertTrue(report and re.search(r"Link on, peers 1, tempo %.2f BPM" % new_bpm, report[-1]),
                        "the program's report of its Link session: %s" % report)
        self.assertEqual(new_bpm, START_BPM + FASTER, "LinkHut's tempo key steps by 1 BPM")

        # Our run began on the session's next bar, the same moment LinkHut's first click sounds.
        self.assertGreater(len(onsets), 40, "onsets %s" % onsets)
        self.assertTrue(clicks, "LinkHut's click was not heard")
        self.assertGreater(onsets[0], press)
        self.assertLess(onsets[0] - press, 4 * 60.0 / START_BPM * RATE + BLOCK,
                        "the first step came %.0f ms after the press" % ((onsets[0] - press) * 1000.0 / RATE))
        self.assertLess(abs(clicks[0] - onsets[0]), 0.25 * old_step,
                        "our first step at frame %d, LinkHut's first click at %d" % (onsets[0], clicks[0]))

        # The tempo: every step at 120 BPM up to the first press of LinkHut's key, at the new
        # tempo from at most a bar after LinkHut shows it, between the two in the change.
        gaps = [(a, b - a) for a, b in zip(onsets, onsets[1:]) if b < stop]
        for a, gap in gaps:
            if a + gap < change:
                self.assertLessEqual(abs(gap - old_step), BLOCK, "a gap of %d frames before the change" % gap)
        after = [g for a, g in gaps if a >= reach]
        settled = next((i for i in range(len(after)) if all(abs(g - new_step) <= BLOCK for g in after[i:])), None)
        print("LinkHut's tempo %.0f ms from the first press to %.2f BPM shown; steps after that until the interval "
              "changed: %s (gaps from there %s frames; %.0f and %.0f expected)"
              % ((reach - change) * 1000.0 / RATE, new_bpm, settled, after[:4], old_step, new_step))
        self.assertIsNotNone(settled, "the step interval never settled at %.2f BPM: gaps %s" % (new_bpm, after))
        self.assertLessEqual(settled, STEPS_A_BAR, "the new tempo came %d steps after the change" % settled)
        self.assertGreaterEqual(len(after) - settled, STEPS_A_BAR, "too few steps heard at the new tempo")
        for a, gap in gaps:
            if a + gap >= change:
                self.assertTrue(new_step - BLOCK <= gap <= old_step + BLOCK, "a gap of %d frames in the change" % gap)

        # LinkHut's stop: we played up to it and were silent within a bar after it.
        played = [o for o in onsets if o < stop]
        late = [o for o in onsets if o >= stop]
        bar = STEPS_A_BAR * new_step
        print("LinkHut's stop at frame %.0f: last step %.0f ms before it, %d steps after it, the last %s ms after"
              % (stop, (stop - played[-1]) * 1000.0 / RATE, len(late),
                 round((late[-1] - stop) * 1000.0 / RATE, 1) if late else "-"))
        self.assertLess(stop - played[-1], new_step + BLOCK, "we had stopped before LinkHut's stop")
        self.assertTrue(all(o < stop + bar for o in late), "steps after LinkHut's stop: %s" % late)
        self.assertGreater(len(ours) - stop, bar + RATE // 4, "too little heard after the stop")

        # Our bars against LinkHut's downbeats (its higher click), on the same frame clock.
        bars = played[::STEPS_A_BAR]
        tones = [tone_hz(theirs, c) for c in clicks]
        high = max(tones)
        downbeats = [c for c, hz in zip(clicks, tones) if hz > 0.8 * high]
        self.assertLess(len(downbeats), len(clicks), "LinkHut's clicks are all one tone: %s" % tones[:8])
        errors = []
        for start in bars:
            nearest = min(downbeats, key=lambda d: abs(d - start))
            errors.append(start - nearest)
        magnitudes = [abs(e) for e in errors]
        print("%d bar starts against LinkHut's downbeats: signed errors %s frames, |error| p99 %.2f ms, max %.2f ms; "
              "LinkHut's tones %.0f and %.0f Hz" % (len(bars), errors, percentile(magnitudes, 0.99) * 1000.0 / RATE,
                                                    max(magnitudes) * 1000.0 / RATE, min(tones), high))
        self.assertGreaterEqual(len(bars), 4)
        self.assertLessEqual(max(magnitudes), BLOCK, "a bar start off LinkHut's downbeat: %s" % errors)


if __name__ == "__main__":
    unittest.main()
