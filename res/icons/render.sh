#!/usr/bin/env bash
# Renders the committed PNG sizes of the application icon from its SVG drawings.
# ziffrant.svg is the scalable icon (48 px and up); the small sizes have their own
# drawings so that their digits stay legible: 16 and 24 px on a pixel grid, 32 px with
# fewer, heavier digits. Needs rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"
for n in 16 24 32 48 64 128 256; do
  case $n in
    16|24|32) src=ziffrant-$n.svg ;;
    *) src=ziffrant.svg ;;
  esac
  rsvg-convert -w "$n" -h "$n" "$src" -o "ziffrant-$n.png"
done
