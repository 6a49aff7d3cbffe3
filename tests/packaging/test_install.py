"""`cmake --install` as a user's desktop meets it: the tree in any prefix under DESTDIR, the
desktop entry and the metainfo as their validators see them, the icons cut from the
program's own, and the launcher: the data folder, the factory rhythms the first time, a
user's cards never touched, and a data folder that cannot be made."""

import os
import re
import shutil
import stat
import subprocess
import tempfile
import unittest

import installed
from installed import APP_ID, ICON_SIZES, FACTORY_CARDS


class InstallTreeTests(unittest.TestCase):

    def setUp(self):
        installed.require_environment()
        self.destdir = tempfile.mkdtemp(prefix="percussomatic-install-")
        self.addCleanup(shutil.rmtree, self.destdir, True)
        self.prefix = "/opt/percussomatic-test"
        self.root = self.destdir + self.prefix

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def test_install_puts_every_file_under_destdir_and_both_validators_accept_it(self):
        installed.install(self.prefix, self.destdir)
        self.assertEqual(os.listdir(self.destdir), ["opt"])  # nothing outside the prefix

        for name in ("percussomatic", "percussomatic-launch"):
            mode = os.stat(self.path("bin", name)).st_mode
            self.assertTrue(mode & stat.S_IXUSR and mode & stat.S_IXOTH, name)

        entry_path = self.path("share", "applications", APP_ID + ".desktop")
        entry = installed.desktop_entry(entry_path)
        self.assertEqual(entry["Name"], "Percussomatic")
        self.assertEqual(entry["GenericName"], "Drum Machine")
        self.assertEqual(entry["Categories"], "AudioVideo;Audio;Midi;Music;")
        self.assertEqual(entry["Icon"], APP_ID)
        self.assertEqual(entry["StartupWMClass"], installed.WM_CLASS)
        self.assertTrue(entry["Comment"] and entry["Keywords"])
        # The launcher where it will be once DESTDIR is gone.
        self.assertEqual(entry["Exec"], self.prefix + "/bin/percussomatic-launch")
        result = subprocess.run(["desktop-file-validate", entry_path], capture_output=True, text=True)
        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))

        metainfo = self.path("share", "metainfo", APP_ID + ".metainfo.xml")
        result = subprocess.run(["appstreamcli", "validate", "--no-net", metainfo], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        text = installed.read_bytes(metainfo).decode()
        for part in ("<description>", "<screenshot", "<content_rating", APP_ID + ".desktop",
                     "<project_license>GPL-3.0-or-later</project_license>"):
            self.assertIn(part, text)

        # Debian's machine-readable copyright file, naming the licence and where its text is.
        copyright = installed.read_bytes(self.path("share", "doc", "percussomatic", "copyright")).decode()
        self.assertTrue(copyright.startswith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"))
        self.assertIn("License: GPL-3.0+", copyright)
        self.assertIn("/usr/share/common-licenses/GPL-3", copyright)

        cards = self.path("share", "percussomatic", "factory-cards")
        self.assertEqual(installed.listing(cards), FACTORY_CARDS)
        for name, data in installed.factory_card_bytes().items():
            self.assertEqual(installed.read_bytes(os.path.join(cards, name)), data, name)

    def test_the_copyright_file_names_every_library_compiled_in_with_its_holders_and_licence(self):
        installed.install(self.prefix, self.destdir)
        ours = installed.copyright_paragraphs(
            installed.read_bytes(self.path("share", "doc", "percussomatic", "copyright")).decode())
        files = [p for p in ours if "Files" in p]
        texts = {p["License"].partition("\n")[0]: p["License"].partition("\n")[2] for p in ours if "Files" not in p and "License" in p}
        for paragraph in files:
            self.assertIn("Copyright", paragraph, paragraph["Files"])
            name, _, inline = paragraph["License"].partition("\n")
            self.assertTrue(inline or texts.get(name), "no text for licence %s of %s" % (name, paragraph["Files"]))

        # The libraries compiled in from the system's headers, by the symbols they leave in the
        # program: each is named with the holders and the licence its Debian package gives.
        symbols = installed.run(["nm", "-C", "--defined-only", self.path("bin", "percussomatic")])
        for package, namespace in (("ableton-link-dev", "ableton::"), ("libasio-dev", "asio::")):
            if namespace not in symbols:
                continue
            theirs = installed.copyright_paragraphs(
                installed.read_bytes("/usr/share/doc/%s/copyright" % package).decode())
            their_texts = {p["License"].partition("\n")[0]: p["License"].partition("\n")[2]
                           for p in theirs if "Files" not in p and "License" in p}
            for upstream in (p for p in theirs if "Files" in p and not p["Files"].startswith("debian/")):
                licence = upstream["License"].partition("\n")[0]
                holders = [h.strip() for h in upstream["Copyright"].splitlines() if h.strip()]
                mine = [p for p in files if all(h in p["Copyright"] for h in holders)]
                self.assertTrue(mine, "%s: no paragraph names %s" % (package, holders))
                text = texts.get(mine[0]["License"].partition("\n")[0], "")
                self.assertIn(" ".join(their_texts[licence].split()), " ".join(text.split()),
                              "%s: the licence of %s" % (package, upstream["Files"]))

        # Link's own notice, as its headers carry it.
        header = installed.read_bytes("/usr/include/ableton/Link.hpp").decode()
        notice = " ".join(re.search(r"(If you would like to incorporate Link.*?>\.)", header, re.S).group(1)
                          .replace("*", " ").split())
        link = [p for p in files if "Ableton AG" in p["Copyright"]]
        self.assertTrue(link and notice in " ".join(link[0].get("Comment", "").split()), notice)

    def test_the_icons_are_the_pictures_inside_the_programs_own_icon(self):
        installed.install(self.prefix, self.destdir)
        ico = installed.read_bytes(os.path.join(installed.BUILD_DIR, "generated_assets", "AppIcon.ico"))
        themes = self.path("share", "icons", "hicolor")
        self.assertEqual(installed.listing(themes), sorted("%dx%d" % (n, n) for n in ICON_SIZES))
        for size in ICON_SIZES:
            png = installed.read_bytes(os.path.join(themes, "%dx%d" % (size, size), "apps", APP_ID + ".png"))
            self.assertEqual(installed.png_size(png), (size, size))
            self.assertIn(png, ico, "the %d px icon is not one of the ICO's pictures" % size)

    def test_installing_again_over_a_tree_gives_the_same_tree(self):
        installed.install(self.prefix, self.destdir)
        first = sorted(os.path.relpath(os.path.join(d, f), self.root) for d, _, fs in os.walk(self.root) for f in fs)
        installed.install(self.prefix, self.destdir)
        second = sorted(os.path.relpath(os.path.join(d, f), self.root) for d, _, fs in os.walk(self.root) for f in fs)
        self.assertEqual(first, second)


class LauncherTests(unittest.TestCase):
    """The launcher of a tree installed (without DESTDIR) into a prefix of the test's own."""

    @classmethod
    def setUpClass(cls):
        installed.require_environment()
        cls.prefix = tempfile.mkdtemp(prefix="percussomatic-prefix-")
        installed.install(cls.prefix)
        cls.launcher = os.path.join(cls.prefix, "bin", "percussomatic-launch")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.prefix, ignore_errors=True)

    def session(self):
        return installed.LauncherSession(self.id().rsplit(".", 1)[-1], self.launcher)

    def test_first_start_brings_the_factory_rhythms_and_keeps_its_files_in_the_data_folder(self):
        with self.session() as s:
            s.start_launcher()
            s.find_window()
            cards = os.path.join(s.data, "PunchCards")
            self.assertEqual(installed.listing(cards), FACTORY_CARDS)
            for name, data in installed.factory_card_bytes().items():
                self.assertEqual(installed.read_bytes(os.path.join(cards, name)), data, name)
            # The zoom goes to the data folder too, not to where the desktop started it.
            s.key("ctrl+minus")
            scale = os.path.join(s.data, "QuillmarkLayoutScale.txt")
            installed.harness.wait_for(lambda: os.path.exists(scale), 10.0, "the scale file in the data folder")
            s.key("Escape")
            self.assertEqual(s.wait_for_exit(15.0), 0, s.log_text("program"))
            self.assertEqual(installed.listing(s.cwd), [])
            self.assertEqual(installed.listing(s.data), ["PunchCards", "QuillmarkLayoutScale.txt"])

    def test_a_users_cards_are_never_replaced_or_joined_by_factory_ones(self):
        with self.session() as s:
            cards = os.path.join(s.data, "PunchCards")
            os.makedirs(cards)
            mine = b"_PERCUSSOMATIC_CARD_V1\n" + b"1000100010001000\n" * 6
            with open(os.path.join(cards, "card_03.zelcard"), "wb") as f:
                f.write(mine)
            s.run_and_quit(self)
            s.run_and_quit(self)
            self.assertEqual(installed.listing(cards), ["card_03.zelcard"])
            self.assertEqual(installed.read_bytes(os.path.join(cards, "card_03.zelcard")), mine)

    def test_an_empty_punch_card_folder_stays_the_users_choice(self):
        with self.session() as s:
            os.makedirs(os.path.join(s.data, "PunchCards"))
            s.run_and_quit(self)
            self.assertEqual(installed.listing(os.path.join(s.data, "PunchCards")), [])

    def test_a_data_folder_that_cannot_be_made_says_why_and_plays_with_an_empty_bank(self):
        with self.session() as s:
            blocker = os.path.join(s.workdir, "a-file")
            with open(blocker, "wb") as f:
                f.write(b"not a folder")
            s.run_and_quit(self, data_home=blocker)
            lines = s.log_text("program").splitlines()
            self.assertIn("percussomatic: cannot create the data folder %s/percussomatic: Not a directory; "
                          "starting with an empty bank, and cards cannot be saved this time" % blocker, lines)
            # Nothing was left where the desktop started it, nor the launcher's empty folder.
            self.assertEqual(installed.listing(s.cwd), [])
            self.assertEqual(installed.listing(s.tmp), [])
            self.assertEqual(installed.read_bytes(blocker), b"not a folder")


if __name__ == "__main__":
    unittest.main()
