#!/usr/bin/python3
"""`cmake --install` into a fresh prefix lays out a desktop application that
the distribution's own validators accept, and the app, run from there,
registers the installed launcher as its login item.

    check_install.py --build BUILD --app-id ID --work FOLDER
"""
import argparse
import configparser
import os
import shlex
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ElementTree

from layout import expected_files, icon_pixel_size, required_icon_sizes, run, split_icons

ARGS = None
DOCS = os.path.join(os.path.dirname(__file__), "..", "..", "docs")


def desktop_entry(path):
    parser = configparser.ConfigParser(interpolation=None, strict=True)
    parser.optionxform = str
    parser.read(path, encoding="utf-8")
    return parser["Desktop Entry"]


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class InstalledLayout(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        os.makedirs(ARGS.work, exist_ok=True)
        cls.folder = tempfile.TemporaryDirectory(dir=ARGS.work)
        cls.prefix = os.path.join(cls.folder.name, "prefix")
        run(["cmake", "--install", ARGS.build, "--prefix", cls.prefix])
        cls.files = set()
        for root, _, names in os.walk(cls.prefix):
            for name in names:
                cls.files.add(os.path.relpath(os.path.join(root, name), cls.prefix))
        app_id = ARGS.app_id
        cls.desktop_file = f"share/applications/{app_id}.desktop"
        cls.metainfo_file = f"share/metainfo/{app_id}.metainfo.xml"

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def path(self, relative):
        return os.path.join(self.prefix, relative)

    def test_layout_holds_the_two_programs_and_their_desktop_files_only(self):
        others, icons = split_icons(self.files, ARGS.app_id)
        self.assertEqual(others, expected_files(ARGS.app_id))
        for program in ("bin/velquin", "bin/velquin-launchling"):
            self.assertTrue(os.access(self.path(program), os.X_OK), program)
        self.assertLessEqual(required_icon_sizes, icons.keys())
        for size, icon in icons.items():
            self.assertEqual(icon_pixel_size(self.path(icon)), (size, size), icon)

    def test_desktop_entry_is_valid_and_names_the_installed_program_and_icon(self):
        path = self.path(self.desktop_file)
        result = run(["desktop-file-validate", path])
        self.assertEqual(result.stdout + result.stderr, "")
        entry = desktop_entry(path)
        self.assertEqual(entry["Type"], "Application")
        self.assertEqual(entry["Name"], "Velquin")
        self.assertTrue(entry["Comment"].isascii())
        self.assertRegex(entry["Comment[zh_CN]"], "[\u4e00-\u9fff]")
        self.assertIn("Network", entry["Categories"].split(";"))
        self.assertEqual(entry["Icon"], ARGS.app_id)
        program = shlex.split(entry["Exec"])[0]
        self.assertTrue(os.access(self.path(os.path.join("bin", program)), os.X_OK), program)

    def test_metainfo_is_valid_and_shows_a_gallery_picture_over_https(self):
        path = self.path(self.metainfo_file)
        # The placeholder domain's top level (.example) is unknown to the
        # validator; everything else it reports fails the test.
        run(["appstreamcli", "validate", "--no-net", "--strict",
             "--override=cid-maybe-not-rdns=pedantic", path])
        component = ElementTree.parse(path).getroot()
        self.assertEqual(component.findtext("id"), ARGS.app_id)
        self.assertEqual(component.findtext("launchable[@type='desktop-id']"),
                         os.path.basename(self.desktop_file))
        images = [image.text for image in component.iter("image")]
        self.assertTrue(images)
        for image in images:
            self.assertTrue(image.startswith("https://"), image)
            self.assertTrue(os.path.isfile(os.path.join(DOCS, os.path.basename(image))), image)

    def test_app_registers_the_installed_launcher_at_log_in(self):
        home = os.path.join(self.folder.name, "home")
        config = os.path.join(home, ".config")
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=config,
                   XDG_DATA_HOME=os.path.join(home, ".local/share"),
                   XDG_CACHE_HOME=os.path.join(home, ".cache"),
                   QT_QPA_PLATFORM="offscreen", VELQUIN_INSTANCE_PORT=str(free_port()))
        # Launch at log-in is on by default; the hidden start applies it at once.
        app = subprocess.Popen([self.path("bin/velquin"), "--autostart"], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        entry_path = os.path.join(config, "autostart", "velquin.desktop")
        try:
            deadline = time.monotonic() + 30
            while not os.path.exists(entry_path) and app.poll() is None \
                    and time.monotonic() < deadline:
                time.sleep(0.1)
        finally:
            app.send_signal(signal.SIGTERM)
            app.wait(timeout=10)
        self.assertTrue(os.path.exists(entry_path), "no autostart entry written")
        run(["desktop-file-validate", entry_path])
        self.assertEqual(shlex.split(desktop_entry(entry_path)["Exec"]),
                         [os.path.realpath(self.path("bin/velquin-launchling"))])


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--app-id", required=True)
    parser.add_argument("--work", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
