"""The Windows program file: only system DLLs imported, a windows-subsystem program, and its
icon, version and manifest carried as resources."""

import os
import unittest

import program_file as pf

PROGRAM = pf.environment_path("PERCUSSOMATIC_WINDOWS_PROGRAM")
OBJDUMP = os.environ.get("PERCUSSOMATIC_OBJDUMP", "x86_64-w64-mingw32-objdump")
ICON = os.environ.get("PERCUSSOMATIC_ICON", "")


@unittest.skipIf(PROGRAM is None, "the Windows program was not built")
class ProgramFileTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.headers = pf.objdump_private_headers(OBJDUMP, PROGRAM)
        with open(PROGRAM, "rb") as f:
            cls.image = f.read()

    def test_imports_only_dlls_that_ship_with_windows(self):
        dlls = pf.imported_dlls(self.headers)
        self.assertIn("KERNEL32.dll", dlls)
        foreign = [dll for dll in dlls if dll.lower() not in pf.SYSTEM_DLLS]
        self.assertEqual(foreign, [], "the program would need these beside it")

    def test_is_a_windows_subsystem_program(self):
        subsystem = [line for line in self.headers.splitlines() if line.startswith("Subsystem")]
        self.assertEqual(len(subsystem), 1)
        self.assertRegex(subsystem[0], r"Subsystem\s+00000002\s+\(Windows GUI\)")

    def test_carries_the_generated_icon(self):
        types = pf.resource_types(self.headers)
        images = pf.icon_images(ICON)
        self.assertEqual(types.get(pf.RT_GROUP_ICON), 1)
        self.assertEqual(types.get(pf.RT_ICON), len(images))
        for image in images:
            self.assertIn(image, self.image, "every picture of AppIcon.ico is in the program")

    def test_carries_its_version(self):
        types = pf.resource_types(self.headers)
        self.assertEqual(types.get(pf.RT_VERSION), 1)
        for text in ("VS_VERSION_INFO", "ProductName", "Percussomatic", "percussomatic.exe",
                     os.environ["PERCUSSOMATIC_VERSION"]):
            self.assertIn(pf.utf16(text), self.image)

    def test_carries_a_dpi_aware_common_controls_manifest(self):
        types = pf.resource_types(self.headers)
        self.assertEqual(types.get(pf.RT_MANIFEST), 1)
        self.assertIn(b"PerMonitorV2", self.image)
        self.assertIn(b"<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm</dpiAware>",
                      self.image)
        self.assertIn(b"name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"", self.image)


if __name__ == "__main__":
    unittest.main()
