"""What an installation of Velquin holds, relative to its prefix."""
import re
import struct
import subprocess

# The fixed sizes of the hicolor icon that desktops look up first.
required_icon_sizes = {16, 32, 48, 64, 128, 256}


def expected_files(app_id):
    """Every installed file but the PNG icons, whose sizes may grow."""
    return {
        "bin/velquin",
        "bin/velquin-launchling",
        "sbin/velquin-engined",
        "lib/systemd/system/velquin-engined.service",
        "lib/systemd/system/velquin-engined.socket",
        "lib/sysusers.d/velquin.conf",
        f"share/applications/{app_id}.desktop",
        f"share/metainfo/{app_id}.metainfo.xml",
        f"share/icons/hicolor/scalable/apps/{app_id}.svg",
        "share/doc/velquin/copyright",
        "share/doc/velquin/changelog.gz",
    }


def split_icons(files, app_id):
    """The files but the fixed-size icons, and those icons by their size.
    A PNG in any other place stays among the files."""
    place = re.compile(r"share/icons/hicolor/(\d+)x\1/apps/" + re.escape(app_id) + r"\.png")
    icons = {}
    for f in files:
        match = place.fullmatch(f)
        if match:
            icons[int(match.group(1))] = f
    return files - set(icons.values()), icons


def icon_pixel_size(path):
    """Width and height from a PNG's header."""
    with open(path, "rb") as png:
        header = png.read(24)
    assert header[:8] == b"\x89PNG\r\n\x1a\n", path
    return struct.unpack(">II", header[16:24])


def run(command, **kwargs):
    """Runs a command; a failure raises with everything it printed."""
    result = subprocess.run(command, capture_output=True, text=True, **kwargs)
    if result.returncode != 0:
        raise AssertionError(f"{command[0]} exited with {result.returncode}:\n"
                             f"{result.stdout}{result.stderr}")
    return result
