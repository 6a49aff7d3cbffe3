"""The harness's own repairs of the machine it runs on."""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import harness


class JackRegistryTests(unittest.TestCase):
    def test_only_the_slots_of_servers_that_are_gone_are_freed(self):
        folder = tempfile.mkdtemp(prefix="percussomatic-registry-")
        self.addCleanup(shutil.rmtree, folder)
        # A live process whose name is a JACK server's, and one that is not.
        impostor = os.path.join(folder, "jackd")
        shutil.copy(shutil.which("sleep"), impostor)
        live = subprocess.Popen([impostor, "30"])
        self.addCleanup(live.wait)
        self.addCleanup(live.kill)
        other = subprocess.Popen(["sleep", "30"])
        self.addCleanup(other.wait)
        self.addCleanup(other.kill)
        gone = subprocess.Popen(["true"])
        gone.wait()

        slots = [live.pid, other.pid, gone.pid, 0]
        registry = bytearray(harness.JACK_REGISTRY_MAGIC + bytes(harness.JACK_SLOT_OFFSET - 4))
        for slot in range(harness.JACK_SERVER_SLOTS):
            entry = bytearray(harness.JACK_SLOT_SIZE)
            pid = slots[slot] if slot < len(slots) else 0
            entry[:4] = pid.to_bytes(4, "little")
            entry[4:4 + 12] = b"jack-0:s%03d:" % slot
            registry += entry
        registry += b"segments after the slots"
        path = os.path.join(folder, "registry")
        with open(path, "wb") as f:
            f.write(registry)

        self.assertEqual(harness.forget_dead_jack_servers(path), 2)
        with open(path, "rb") as f:
            after = f.read()
        self.assertEqual(len(after), len(registry))
        self.assertTrue(after.endswith(b"segments after the slots"))
        at = harness.JACK_SLOT_OFFSET
        size = harness.JACK_SLOT_SIZE
        self.assertEqual(after[at:at + size], registry[at:at + size])  # the live server stays
        self.assertEqual(after[at + size:at + 3 * size], bytes(2 * size))  # not a server, gone
        self.assertEqual(after[at + 3 * size:], registry[at + 3 * size:])

    def test_a_file_that_is_not_a_registry_is_left_alone(self):
        folder = tempfile.mkdtemp(prefix="percussomatic-registry-")
        self.addCleanup(shutil.rmtree, folder)
        path = os.path.join(folder, "registry")
        text = b"not a registry" * 300
        with open(path, "wb") as f:
            f.write(text)
        self.assertEqual(harness.forget_dead_jack_servers(path), 0)
        self.assertEqual(harness.forget_dead_jack_servers(os.path.join(folder, "missing")), 0)
        with open(path, "rb") as f:
            self.assertEqual(f.read(), text)


class WaitTests(unittest.TestCase):
    def test_a_reading_is_taken_again_until_the_assertions_hold_and_past_the_deadline_their_failure_stands(self):
        readings = iter(range(100))

        def at_least(n):
            def check(value):
                self.assertGreaterEqual(value, n, "reading %d" % value)
            return check
        self.assertEqual(harness.wait_until_passes(lambda: next(readings), at_least(3), 5.0, interval=0.0), 3)
        started = time.monotonic()
        with self.assertRaises(AssertionError) as raised:
            harness.wait_until_passes(lambda: 7, at_least(8), 0.3, interval=0.05)
        self.assertGreaterEqual(time.monotonic() - started, 0.3)
        self.assertIn("reading 7", str(raised.exception))
        self.assertIn("0.3 s", str(raised.exception))
        # Anything but the assertions' own failure is no reason to read again.
        calls = []

        def broken(value):
            calls.append(value)
            raise KeyError("no such element")
        with self.assertRaises(KeyError):
            harness.wait_until_passes(lambda: 1, broken, 5.0)
        self.assertEqual(calls, [1])


class ShmIsolationTests(unittest.TestCase):
    def test_the_processes_a_test_starts_share_a_dev_shm_that_is_not_the_machines(self):
        # In a process of its own: the isolation holds for the rest of the process that asks.
        name = "percussomatic-harness-%d" % os.getpid()
        outside = os.path.join("/dev/shm", name + "-outside")
        inside = os.path.join("/dev/shm", name + "-inside")
        with open(outside, "wb"):
            pass
        self.addCleanup(os.unlink, outside)
        script = ("import os, subprocess, harness\n"
                  "print(repr(harness.isolate_shm()))\n"
                  "print(os.path.exists(%r))\n"
                  "open(%r, 'wb').close()\n"
                  "print(subprocess.run(['test', '-e', %r]).returncode)\n" % (outside, inside, inside))
        result = subprocess.run([sys.executable, "-c", script], cwd=os.path.dirname(os.path.abspath(__file__)),
                                capture_output=True, text=True, timeout=30)
        self.assertEqual(result.returncode, 0, result.stderr)
        refused, saw_outside, child_saw_inside = result.stdout.split("\n")[:3]
        if refused != "''":
            self.skipTest("no mount namespace here: %s" % refused)
        self.assertEqual(saw_outside, "False", "the machine's /dev/shm showed through")
        self.assertEqual(child_saw_inside, "0", "a process it started saw another /dev/shm")
        self.assertFalse(os.path.exists(inside), "what the test made reached the machine's /dev/shm")
        self.assertTrue(os.path.exists(outside))


if __name__ == "__main__":
    unittest.main()
