#!/usr/bin/env bash
# Renders the screen gallery: every scene in Chinese and English, light and
# dark, desktop and mobile, at device pixel ratios 1 and 2.
#   scripts/gallery.sh [folder] [--scene PATTERN] [--quick] [--list]
# The folder defaults to build/gallery. Without a display it starts Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."

folder=build/gallery
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
    folder=$1
    shift
fi

scripts/deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev --target velquin-gallery


if [ -n "${DISPLAY:-}" ]; then
    QT_QUICK_BACKEND=software build/dev/bin/velquin-gallery "$folder" "$@"
else
    # A screen large enough for the mobile window at ratio 2.
    xvfb-run -a -s "-screen 0 2000x1800x24 -nolisten tcp" \
        env QT_QUICK_BACKEND=software build/dev/bin/velquin-gallery "$folder" "$@"
fi
echo "gallery: pictures in $folder"
