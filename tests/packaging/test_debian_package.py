"""The Debian package: built by CPack from this build, its control fields and contents, and
the package installed: started from its launcher as the desktop menu would, with the ten
factory rhythms in the data folder, installed again over itself without touching a card the
user changed, and removed.

It installs with dpkg on this machine only as root (CI runs as root), never over a package
someone installed here before, and always removes it again; otherwise it unpacks the package
into a scratch root and starts it from there. A lock keeps two runs from meeting."""

import fcntl
import os
import shutil
import subprocess
import tempfile
import unittest

import installed
from installed import APP_ID, FACTORY_CARDS, ICON_SIZES

LOCK_PATH = "/tmp/percussomatic-package-test.lock"


def package_installed():
    result = subprocess.run(["dpkg-query", "-W", "-f=${Status}", "percussomatic"], capture_output=True, text=True)
    return result.returncode == 0 and "install ok installed" in result.stdout


def control_fields(deb):
    fields = {}
    for line in installed.run(["dpkg-deb", "-f", deb]).splitlines():
        if line and not line.startswith(" "):
            key, _, value = line.partition(":")
            fields[key] = value.strip()
    return fields


class DebianPackageTests(unittest.TestCase):

    def setUp(self):
        installed.require_environment()
        if not os.environ.get("PERCUSSOMATIC_CPACK") or shutil.which("dpkg-deb") is None:
            raise installed.harness.InfrastructureError("cpack and dpkg-deb are needed (scripts/test installs them)")
        self.work = tempfile.mkdtemp(prefix="percussomatic-package-")
        self.addCleanup(shutil.rmtree, self.work, True)
        lock = open(LOCK_PATH, "a")
        self.addCleanup(lock.close)
        fcntl.flock(lock, fcntl.LOCK_EX)

    def build_package(self):
        out = os.path.join(self.work, "package")
        installed.run([os.environ["PERCUSSOMATIC_CPACK"], "-G", "DEB", "-B", out,
                       "--config", os.path.join(installed.BUILD_DIR, "CPackConfig.cmake")])
        debs = [name for name in os.listdir(out) if name.endswith(".deb")]
        self.assertEqual(len(debs), 1, debs)
        return os.path.join(out, debs[0])

    def test_package_fields_contents_install_start_reinstall_and_removal(self):
        deb = self.build_package()

        fields = control_fields(deb)
        self.assertEqual(fields["Package"], "percussomatic")
        self.assertEqual(fields["Version"], os.environ["PERCUSSOMATIC_VERSION"])
        self.assertEqual(fields["Maintainer"], os.environ["PERCUSSOMATIC_MAINTAINER"])
        self.assertEqual(fields["Section"], "sound")
        # Worked out from the libraries the program links, not written by hand.
        depends = [item.split()[0] for item in fields["Depends"].split(",")]
        for library in ("libgtk-3-0", "libasound2", "libc6"):
            self.assertIn(library, depends)
        self.assertIn("Description", fields)

        contents = {line.split()[-1] for line in installed.run(["dpkg-deb", "-c", deb]).splitlines()}
        expected = {"./usr/bin/percussomatic", "./usr/bin/percussomatic-launch",
                    "./usr/share/applications/%s.desktop" % APP_ID,
                    "./usr/share/metainfo/%s.metainfo.xml" % APP_ID,
                    "./usr/share/doc/percussomatic/copyright"}
        expected |= {"./usr/share/icons/hicolor/%dx%d/apps/%s.png" % (n, n, APP_ID) for n in ICON_SIZES}
        expected |= {"./usr/share/percussomatic/factory-cards/" + name for name in FACTORY_CARDS}
        self.assertEqual(expected - contents, set())

        on_this_machine = os.geteuid() == 0 and shutil.which("dpkg") is not None and not package_installed()
        if on_this_machine:
            self.addCleanup(self.remove_package)
            installed.run(["dpkg", "-i", deb])
            self.assertTrue(package_installed())
            root = "/"
        else:
            root = os.path.join(self.work, "root")
            installed.run(["dpkg-deb", "-x", deb, root])
        launcher = os.path.join(root, "usr", "bin", "percussomatic-launch")
        entry = installed.desktop_entry(os.path.join(root, "usr", "share", "applications", APP_ID + ".desktop"))
        self.assertEqual(entry["Exec"], "/usr/bin/percussomatic-launch")

        with installed.LauncherSession("debian_package", launcher) as s:
            s.start_launcher()
            window = s.find_window()
            # The desktop groups the window under the entry's class.
            self.assertIn(window, s.xdotool("search", "--class", "^%s$" % entry["StartupWMClass"]).split())
            cards = os.path.join(s.data, "PunchCards")
            self.assertEqual(installed.listing(cards), FACTORY_CARDS)
            s.key("Escape")
            self.assertEqual(s.wait_for_exit(15.0), 0, s.log_text("program"))

            # The user changes a card; installing the package again keeps it.
            mine = b"_PERCUSSOMATIC_CARD_V1\n" + b"1111000011110000\n" * 6
            with open(os.path.join(cards, "card_01.zelcard"), "wb") as f:
                f.write(mine)
            if on_this_machine:
                installed.run(["dpkg", "-i", deb])
            else:
                installed.run(["dpkg-deb", "-x", deb, root])
            s.run_and_quit(self)
            self.assertEqual(installed.read_bytes(os.path.join(cards, "card_01.zelcard")), mine)
            self.assertEqual(installed.listing(cards), FACTORY_CARDS)

        if on_this_machine:
            self.remove_package()
            self.assertFalse(package_installed())
            self.assertFalse(os.path.exists("/usr/bin/percussomatic-launch"))

    def remove_package(self):
        if package_installed():
            installed.run(["dpkg", "-r", "percussomatic"])


if __name__ == "__main__":
    unittest.main()
