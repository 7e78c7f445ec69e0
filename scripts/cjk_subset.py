#!/usr/bin/python3
"""Cuts the CJK font down to the characters of the app's own texts.

  cjk_subset.py chars OUT.txt DIR...   collect every non-ASCII character of
                                       the sources under DIR (*.h, *.cpp,
                                       *.mm, *.qml); OUT.txt is rewritten only
                                       when the set changed, so the fonts are
                                       cut again only then
  cjk_subset.py fonts CHARS.txt OUTDIR Regular.ttc Bold.ttc
                                       cut Noto Sans CJK SC (face 2 of each
                                       collection) to those characters and
                                       name the result "Velquin CJK"

Text from outside (device names, e-mails) is drawn with the system's own
CJK font: the app names it as the next fallback.
"""
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

FAMILY = "Velquin CJK"
SC_FACE = 2
SOURCE_SUFFIXES = (".h", ".cpp", ".mm", ".qml")


def collect(out, dirs):
    chars = set()
    for root_dir in dirs:
        for root, _, files in os.walk(root_dir):
            for name in files:
                if name.endswith(SOURCE_SUFFIXES):
                    with open(os.path.join(root, name), encoding="utf-8") as f:
                        chars.update(c for c in f.read() if ord(c) > 0x7F)
    text = "".join(sorted(chars)) + "\n"
    if os.path.exists(out):
        with open(out, encoding="utf-8") as f:
            if f.read() == text:
                return
    with open(out, "w", encoding="utf-8") as f:
        f.write(text)


def cut(chars_file, out_dir, sources):
    with open(chars_file, encoding="utf-8") as f:
        unicodes = {ord(c) for c in f.read().strip()}
    os.makedirs(out_dir, exist_ok=True)
    for source in sources:
        font = TTFont(source, fontNumber=SC_FACE, lazy=True)
        style = font["name"].getDebugName(2)
        options = subset.Options()
        options.name_IDs = ["*"]
        subsetter = subset.Subsetter(options)
        subsetter.populate(unicodes=unicodes)
        subsetter.subset(font)
        names = font["name"]
        for record in list(names.names):
            if record.nameID in (1, 3, 4, 6, 16, 17):
                names.removeNames(nameID=record.nameID)
        names.setName(FAMILY, 1, 3, 1, 0x409)
        names.setName(style, 2, 3, 1, 0x409)
        names.setName(f"{FAMILY} {style}", 3, 3, 1, 0x409)
        names.setName(f"{FAMILY} {style}", 4, 3, 1, 0x409)
        names.setName(f"VelquinCJK-{style}", 6, 3, 1, 0x409)
        font.save(os.path.join(out_dir, f"VelquinCJK-{style}.otf"))


def main():
    if len(sys.argv) >= 4 and sys.argv[1] == "chars":
        collect(sys.argv[2], sys.argv[3:])
    elif len(sys.argv) >= 5 and sys.argv[1] == "fonts":
        cut(sys.argv[2], sys.argv[3], sys.argv[4:])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
