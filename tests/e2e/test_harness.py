"""The harness's own repairs of the machine it runs on."""
import os
import shutil
import subprocess
import tempfile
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


if __name__ == "__main__":
    unittest.main()
