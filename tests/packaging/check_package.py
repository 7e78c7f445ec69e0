#!/usr/bin/python3
"""`cpack -G DEB` makes a Debian package of the installed layout, with its
dependencies from the shared libraries, that lintian finds no error in.

    check_package.py --build BUILD --app-id ID --version VERSION --work FOLDER
"""
import argparse
import glob
import gzip
import os
import sys
import tempfile
import unittest

from layout import expected_files, required_icon_sizes, run, split_icons

ARGS = None


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        os.makedirs(ARGS.work, exist_ok=True)
        cls.folder = tempfile.TemporaryDirectory(dir=ARGS.work)
        run(["cpack", "-G", "DEB", "--config", os.path.join(ARGS.build, "CPackConfig.cmake"),
             "-B", cls.folder.name])
        packages = glob.glob(os.path.join(cls.folder.name, "*.deb"))
        assert len(packages) == 1, packages
        cls.package = packages[0]

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def field(self, name):
        return run(["dpkg-deb", "-f", self.package, name]).stdout.strip()

    def test_control_fields(self):
        architecture = run(["dpkg", "--print-architecture"]).stdout.strip()
        self.assertEqual(self.field("Package"), "velquin")
        self.assertEqual(self.field("Version"), ARGS.version)
        self.assertEqual(self.field("Architecture"), architecture)
        self.assertEqual(self.field("Section"), "net")
        self.assertEqual(self.field("Priority"), "optional")
        self.assertRegex(self.field("Maintainer"), r"^[^<>]+ <[^@<>\s]+@[^@<>\s]+>$")
        self.assertRegex(self.field("Homepage"), r"^https://")
        summary, _, body = self.field("Description").partition("\n")
        self.assertEqual(summary, "desktop VPN client")
        self.assertIn("岚蜥", body)
        # Lines joined as a CMake list would start with semicolons.
        self.assertNotRegex(body, r"(?m)^\s*;")
        depends = {alternative.split(" ")[0] for alternative in self.field("Depends").split(", ")}
        # From the shared libraries the programs link ...
        self.assertLessEqual({"libc6", "libqt6core6", "libqt6quick6", "libqt6keychain1"}, depends)
        # ... the QML modules the views load at run time, and the engine.
        self.assertLessEqual({"qml6-module-qtquick-controls", "v2ray"}, depends)

    def test_files_are_the_installed_layout_under_usr_owned_by_root(self):
        files = set()
        for line in run(["dpkg-deb", "-c", self.package]).stdout.splitlines():
            mode, owner, _, _, _, path = line.split(None, 5)
            self.assertEqual(owner, "root/root", path)
            if not mode.startswith("d"):
                self.assertTrue(path.startswith("./usr/"), path)
                files.add(path.removeprefix("./usr/"))
        others, icons = split_icons(files, ARGS.app_id)
        self.assertEqual(others, expected_files(ARGS.app_id))
        self.assertLessEqual(required_icon_sizes, icons.keys())

    def test_changelog_names_this_version_on_top(self):
        unpacked = os.path.join(self.folder.name, "unpacked")
        run(["dpkg-deb", "-x", self.package, unpacked])
        with gzip.open(os.path.join(unpacked, "usr/share/doc/velquin/changelog.gz"), "rt") as log:
            top = log.readline()
        self.assertTrue(top.startswith(f"velquin ({ARGS.version}) "), top)

    def test_lintian_finds_no_error(self):
        run(["lintian", "--fail-on", "error", self.package])


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--app-id", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--work", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
