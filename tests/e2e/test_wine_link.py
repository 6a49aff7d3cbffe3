"""The Windows build under Wine in a Link session with LinkHut, in a network namespace of the
test's own with only loopback up: nothing reaches any other address. Under Wine a program's
sockets are made by its prefix's Wine server, so the test runs in a prefix of its own
(wine-prefix-link beside the program, used by nothing else) whose server it starts inside the
namespace. The program chooses Link from its settings file; LinkHut sees it as its peer, our
run switch starts LinkHut's transport, LinkHut's tempo change sets the pace of our bars, our
first bar comes with LinkHut's first click (or LinkHut joins on a later beat of it, when our
start reached it after that bar's downbeat) and our bars on its downbeats, and LinkHut's stop
stops us. Our bars are read off the screen, from the key of step 4 (the bar's second beat;
step 0's key the panel lights at the press already) lighting, against LinkHut's clicks on a
JACK recording: Wine's sound path through ALSA drops and repeats periods of its own, too
unevenly to time bars by.
Skipped when the Windows build was not made."""

import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import measure_startup  # noqa: E402
import test_link  # noqa: E402
import test_playing  # noqa: E402
import test_wine_program  # noqa: E402
import wine_session  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
NAMESPACE = os.path.join(HERE, "..", "..", "scripts", "loopback-namespace")
START_BPM = test_link.START_BPM
FASTER = test_link.FASTER
WINDOW_TIMEOUT = test_wine_program.WINDOW_TIMEOUT
STEP_4 = "bottone_085"


def bar_seconds(bpm):
    return 4 * 60.0 / bpm


def beat_seconds(bpm):
    return 60.0 / bpm


@unittest.skipUnless(wine_session.windows_program(), "the Windows build (scripts/build-windows) was not made")
class WineLinkTests(unittest.TestCase):

    def setUp(self):
        if os.environ.get("PERCUSSOMATIC_IN_LOOPBACK_NAMESPACE") == "1":
            self.assertEqual(test_link.interfaces(), ["lo"], "the test's namespace must hold loopback only")
            return
        harness.require_tools("unshare", "ip", "script", "LinkHut", "wine", "wineserver")
        reason = test_link.may_unshare()
        if reason:
            self.skipTest(reason)

    def run_in_namespace(self):
        """False outside the namespace, after the test has run inside one (and its result is
        taken over here); True inside, where the test itself goes on."""
        if os.environ.get("PERCUSSOMATIC_IN_LOOPBACK_NAMESPACE") == "1":
            return True
        method = self.id().rsplit(".", 1)[-1]
        env = dict(os.environ)
        env["PERCUSSOMATIC_WINEPREFIX"] = os.path.join(os.path.dirname(wine_session.windows_program()),
                                                       "wine-prefix-link")
        result = subprocess.run([NAMESPACE, sys.executable, "-m", "unittest", "-v", "test_wine_link", "-k",
                                 "*.%s" % method], cwd=HERE, env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True, timeout=170)
        sys.stdout.write(result.stdout)
        sys.stdout.flush()
        self.assertEqual(result.returncode, 0, "the test failed in its network namespace (above)")
        self.assertRegex(result.stdout, r"\nOK\b", "the test did not run through in its namespace")
        self.assertNotIn("skipped", result.stdout.splitlines()[-1])
        return False

    def bar_starts(self, probe, key, seconds, bpm):
        """The system times of our bar starts, a beat before step 4's key lit, read off the
        screen for `seconds`."""
        began = time.time()
        return [began + t - beat_seconds(bpm) for t in test_wine_program.lit_starts(probe, [key], seconds)[0]]

    def assert_bars_at(self, starts, bpm, what):
        gaps = [b - a for a, b in zip(starts, starts[1:])]
        print("%s: step 4 lit every %s s (a bar at %.0f BPM is %.2f s)"
              % (what, ["%.3f" % g for g in gaps], bpm, bar_seconds(bpm)))
        self.assertGreaterEqual(len(gaps), 2, "%s: lit at %s" % (what, starts))
        for gap in gaps:
            self.assertAlmostEqual(gap, bar_seconds(bpm), delta=0.15, msg="%s: lit at %s" % (what, starts))

    @harness.alone("times our bars against LinkHut's clicks")
    def test_the_windows_build_and_linkhut_share_peers_start_tempo_and_stop(self):
        if not self.run_in_namespace():
            return
        prefix = os.environ["PERCUSSOMATIC_WINEPREFIX"]
        # A server of this prefix still running from an earlier run stands in the namespace
        # that run had; ours must start in this one.
        subprocess.run(["wineserver", "-k"], env=dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all"),
                       capture_output=True, timeout=30)
        panel = test_playing.PlayingTests()
        with wine_session.WineSession("wine-link") as s:
            hut = test_link.LinkHut(s)
            harness.wait_for(lambda: "LinkHut:out_1" in s.jack_ports(), 10.0, "LinkHut's JACK ports")
            hut.press("a")
            hut.wait_until(lambda st: st[0], "Link enabled")
            hut.press("s")  # start and stop shared
            with open(os.path.join(os.path.dirname(s.installed_windows_program()), "Percussomatic.ini"), "w") as f:
                f.write("[Sync]\nSource=link\n")
            s.start_program()
            s.find_window(timeout=WINDOW_TIMEOUT)
            s.wait_for_geometry(test_wine_program.FULL_SIZE, timeout=WINDOW_TIMEOUT)
            test_playing.painted(s)
            _, peers, playing, tempo = hut.wait_until(lambda st: st[1] == 1, "the Windows program as its peer",
                                                      timeout=30.0)
            self.assertFalse(playing)
            self.assertEqual(tempo, START_BPM)
            # Our steps are only seen (no instrument on), so the recording holds LinkHut's click.
            panel.click(s, STEP_4)

            recording = s.start_recording(26, "wine-link")
            recording.wait_started()
            # Watched from the press on: the first bar begins on the session's next one.
            probe = measure_startup.PixelProbe(s.display)
            key = s.element_centre_on_screen(STEP_4)
            pressed = panel.click(s, "sw_007")
            starts = self.bar_starts(probe, key, 4 * bar_seconds(START_BPM) + 0.5, START_BPM)
            hut.wait_until(lambda st: st[2], "playing after our run switch", timeout=1.0)
            self.assert_bars_at(starts, START_BPM, "at the start")

            _, reached = hut.raise_tempo_to(START_BPM + FASTER)
            harness.sleep_until(reached + bar_seconds(START_BPM))
            faster = self.bar_starts(probe, key, 3 * bar_seconds(START_BPM + FASTER) + 0.5, START_BPM + FASTER)
            self.assert_bars_at(faster, START_BPM + FASTER, "after LinkHut's tempo change")

            hut.press(" ")
            hut.wait_until(lambda st: not st[2], "stopped after its own space bar")
            time.sleep(bar_seconds(START_BPM + FASTER))
            after = self.bar_starts(probe, key, 2 * bar_seconds(START_BPM + FASTER), START_BPM + FASTER)
            self.assertEqual(after, [], "our steps still lit after LinkHut's stop")
            recording.finish()
            hut.quit()
            s.xdotool("windowfocus", "--sync", s.window, check=False)
            s.key("Escape")
            self.assertEqual(s.wait_for_exit(20.0), 0, s.log_text("program"))

        # Our bars lit on LinkHut's downbeats (its higher click), as late as the way to the
        # screen makes them: each lit time against the nearest downbeat on the recording.
        theirs = recording.samples[0::2]
        clicks = harness.find_onsets([abs(v) for v in theirs], test_link.RATE)
        tones = [test_link.tone_hz(theirs, c) for c in clicks]
        self.assertTrue(clicks, "LinkHut's click was not heard")
        downbeats = [c for c, hz in zip(clicks, tones) if hz > 0.8 * max(tones)]
        self.assertLess(len(downbeats), len(clicks), "LinkHut's clicks are all one tone: %s" % tones[:8])
        # The start is ours: LinkHut begins with our first bar, or on a later beat of it when our
        # start reached it through Wine after that bar's downbeat had passed (Link plays on from
        # the shared beat rather than late), so its first downbeat heard may be our second bar's.
        first_click = recording.time_at(clicks[0])
        beats_in = (first_click - starts[0]) / beat_seconds(START_BPM)
        print("LinkHut's first click %.2f s after our run switch, our first bar %.2f s after it (%.2f beats before "
              "the click)" % (first_click - pressed, starts[0] - pressed, beats_in))
        self.assertTrue(-0.3 < beats_in < 3.3 and abs(beats_in - round(beats_in)) * beat_seconds(START_BPM) < 0.15,
                        "LinkHut's first click is on no beat of our first bar: %.2f beats after it" % beats_in)
        bar_frames = round(bar_seconds(START_BPM) * test_link.RATE)
        if downbeats[0] - recording.frame_at(starts[0]) > bar_frames / 2:
            downbeats.insert(0, downbeats[0] - bar_frames)  # the one LinkHut joined after
        late = []
        for lit in starts + faster:
            frame = recording.frame_at(lit)
            late.append((frame - min(downbeats, key=lambda d: abs(d - frame))) * 1000.0 / test_link.RATE)
        print("our bar starts lit %s ms after LinkHut's downbeats" % ["%.0f" % ms for ms in late])
        for ms in late:
            self.assertTrue(-20.0 <= ms <= 150.0, "a bar start lit %.0f ms off LinkHut's downbeat: %s" % (ms, late))


if __name__ == "__main__":
    unittest.main()
