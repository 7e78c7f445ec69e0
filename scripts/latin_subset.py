#!/usr/bin/python3
"""Cuts a latin font down to the ranges the app draws, under a name of its own.

  latin_subset.py SOURCE OUT FAMILY RANGES

SOURCE is any font fontTools reads (TrueType, woff2); OUT is written as plain
TrueType. RANGES is a fontTools unicode list ("U+0020-007E,U+00A0-024F").
The hinting instructions go: the app's text is drawn with light hinting,
which does not run them, and the glyphs come out the same without them.
The family is renamed to FAMILY so that the app always draws with the copy
it bundles, never with a different version of the same family the system
happens to have (which would also be loaded beside it).
"""
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

# Family, unique id, full name, PostScript name, typographic family.
RENAMED_IDS = (1, 3, 4, 6, 16)


def rename(font, family):
    names = font["name"]
    old = names.getDebugName(16) or names.getDebugName(1)
    for record in names.names:
        if record.nameID in RENAMED_IDS:
            text = record.toUnicode()
            if record.nameID == 6:
                text = text.replace(old.replace(" ", ""), family.replace(" ", ""))
            else:
                text = text.replace(old, family)
            record.string = text


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    source, out, family, ranges = sys.argv[1:]
    font = TTFont(source)
    options = subset.Options()
    options.layout_features = ["*"]
    options.hinting = False
    options.name_IDs = ["*"]
    options.flavor = None
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=subset.parse_unicodes(ranges))
    subsetter.subset(font)
    rename(font, family)
    font.flavor = None
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    font.save(out)


if __name__ == "__main__":
    main()
