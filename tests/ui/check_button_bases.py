#!/usr/bin/python3
"""Fails when a QML file of the app makes a control from one of Qt 6.4's
checkable templates (CheckBox, RadioButton, TabButton, Switch and their
delegates). Their constructors make themselves checkable, which with a screen
reader on leaves about a kilobyte behind for every control made, so a page
rebuilt on every visit grows the process; RoleButton is the base to use.

Usage: check_button_bases.py QML_FOLDER...
"""
import pathlib
import re
import sys

TEMPLATES = r"(CheckBox|RadioButton|TabButton|Switch|CheckDelegate|RadioDelegate|SwitchDelegate)"
# "T.CheckBox {", "CheckBox {" and "component X: T.CheckBox {", not "VelquinSwitch {".
USE = re.compile(r"(^|[\s:])(\w+\.)?" + TEMPLATES + r"\s*\{", re.MULTILINE)


def main():
    found = []
    for folder in sys.argv[1:]:
        for path in sorted(pathlib.Path(folder).rglob("*.qml")):
            text = path.read_text(encoding="utf-8")
            for match in USE.finditer(text):
                line = text.count("\n", 0, match.start()) + 1
                found.append(f"{path}:{line}: {match.group(0).strip()}")
    for each in found:
        print(each)
    if found:
        print("make these from RoleButton instead", file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
