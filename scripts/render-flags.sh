#!/usr/bin/env bash
# Renders the square country flags of the npm package flag-icons to the PNGs
# the app bundles: app/assets/flags/<size>/<code>.png and <code>@2x.png for
# each badge size in use, corners already rounded to a radius of 10 logical
# pixels (Qt's own SVG renderer drops clip paths and markers, and a rounded
# clip costs an effect per tile at run time). Needs npm and rsvg-convert
# (librsvg2-bin). Run it again only to change the version or the sizes.
set -euo pipefail

version=7.6.0
sizes=(20 38)
radius=10

root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/app/assets/flags"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$work" && npm pack --silent "flag-icons@$version" >/dev/null && tar xzf flag-icons-*.tgz)
src="$work/package/flags/1x1"

rm -rf "$out"
mkdir -p "$out"
cp "$work/package/LICENSE" "$out/LICENSE"

for svg in "$src"/??.svg; do
    code=$(basename "$svg" .svg)
    # "xx" is the package's own stand-in for an unknown flag; the app draws its own.
    [ "$code" = xx ] && continue
    # The flag without its XML declaration, nested in a rounded clip.
    body=$(sed -e 's/<?xml[^>]*?>//' "$svg")
    for size in "${sizes[@]}"; do
        mkdir -p "$out/$size"
        rx=$(awk -v r="$radius" -v s="$size" 'BEGIN { printf "%.3f", r * 512 / s }')
        wrapped="$work/$code-$size.svg"
        cat >"$wrapped" <<SVG
<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 512 512">
<clipPath id="velquin-round"><rect width="512" height="512" rx="$rx" ry="$rx"/></clipPath>
<g clip-path="url(#velquin-round)">$body</g>
</svg>
SVG
        rsvg-convert -w "$size" -h "$size" -o "$out/$size/$code.png" "$wrapped"
        rsvg-convert -w $((size * 2)) -h $((size * 2)) -o "$out/$size/$code@2x.png" "$wrapped"
    done
done
echo "Rendered $(ls "$out/${sizes[0]}" | grep -vc @2x) flags at ${sizes[*]} px into $out"
