"""The zip for Windows users: one folder holding the program and a README, nothing else; the
program in it is the one the build made, its resources intact after stripping."""

import os
import subprocess
import tempfile
import unittest
import zipfile

import program_file as pf

PROGRAM = pf.environment_path("PERCUSSOMATIC_WINDOWS_PROGRAM")
CPACK_CONFIG = os.environ.get("PERCUSSOMATIC_CPACK_CONFIG", "")
CPACK = os.environ.get("PERCUSSOMATIC_CPACK", "cpack")
OBJDUMP = os.environ.get("PERCUSSOMATIC_OBJDUMP", "x86_64-w64-mingw32-objdump")
FOLDER = "percussomatic-%s-windows-x64" % os.environ.get("PERCUSSOMATIC_VERSION", "")


@unittest.skipIf(PROGRAM is None, "the Windows program was not built")
class ZipTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix="percussomatic-zip-")
        subprocess.run([CPACK, "--config", CPACK_CONFIG, "-G", "ZIP", "-B", cls.work.name],
                       check=True, capture_output=True)
        cls.zip_path = os.path.join(cls.work.name, FOLDER + ".zip")
        cls.archive = zipfile.ZipFile(cls.zip_path)

    @classmethod
    def tearDownClass(cls):
        cls.archive.close()
        cls.work.cleanup()

    def test_holds_the_program_and_a_readme_in_one_folder(self):
        files = sorted(name for name in self.archive.namelist() if not name.endswith("/"))
        self.assertEqual(files, [FOLDER + "/README.txt", FOLDER + "/percussomatic.exe"])

    def test_readme_tells_a_windows_user_how_to_start_it(self):
        text = self.archive.read(FOLDER + "/README.txt")
        self.assertNotIn(b"\n", text.replace(b"\r\n", b""), "every line ends in CR LF")
        readme = text.decode("utf-8")
        self.assertIn("percussomatic.exe", readme)
        self.assertIn("PunchCards", readme)
        self.assertIn("GPL-3.0-or-later", readme)
        # What the program carries besides our own code, and under which licences.
        flat = " ".join(readme.split())
        for named in ("Ableton Link", "Ableton AG, Berlin", "version 2 or any later version", "asio",
                      "Christopher M. Kohlhoff", "Boost Software License, version 1.0"):
            self.assertIn(named, flat)
        self.assertNotIn("@", readme, "every placeholder was filled in")

    def test_packed_program_still_imports_only_system_dlls_and_has_its_resources(self):
        packed = os.path.join(self.work.name, "percussomatic.exe")
        with open(packed, "wb") as f:
            f.write(self.archive.read(FOLDER + "/percussomatic.exe"))
        headers = pf.objdump_private_headers(OBJDUMP, packed)
        self.assertEqual([d for d in pf.imported_dlls(headers) if d.lower() not in pf.SYSTEM_DLLS], [])
        types = pf.resource_types(headers)
        for kind in (pf.RT_ICON, pf.RT_GROUP_ICON, pf.RT_VERSION, pf.RT_MANIFEST):
            self.assertIn(kind, types)


if __name__ == "__main__":
    unittest.main()
