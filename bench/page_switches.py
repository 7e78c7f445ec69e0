#!/usr/bin/python3
"""Page-switch endurance: velquin-bench-page-switches in a private desktop
(Xvfb, a D-Bus session with the AT-SPI bus, Qt Quick's software renderer),
once with the accessibility bridge on, as under a screen reader, and once
with it off; each run prints the resident memory before and after.

Usage: bench/page_switches.py [build/release/bin] [--switches N] [--pages a,b]
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "gui"))

from deadline import Deadline  # noqa: E402
from desktop import Desktop  # noqa: E402


def main():
    args = sys.argv[1:]
    bin_dir = args.pop(0) if args and not args[0].startswith("--") else "build/release/bin"
    program = os.path.join(os.path.abspath(bin_dir), "velquin-bench-page-switches")
    with tempfile.TemporaryDirectory() as out:
        desktop = Desktop(bin_dir, out)
        try:
            deadline = Deadline(20)
            desktop._start_display(deadline)
            desktop._start_session_bus(deadline)
            desktop._start_accessibility_bus(deadline)
            for accessibility in (True, False):
                env = dict(desktop.env, QT_QPA_PLATFORM="xcb", QT_QUICK_BACKEND="software")
                if accessibility:
                    env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
                result = subprocess.run([program, *args], env=env, capture_output=True,
                                        text=True, timeout=3600)
                sys.stdout.write(result.stderr)
        finally:
            desktop.close()


if __name__ == "__main__":
    main()
