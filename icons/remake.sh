#!/bin/sh
# Remakes every other form of the icon from the one drawing, zgadywanka.svg:
# the PNG sizes a desktop's icon theme and the Windows icon use, and the
# Windows .ico with all of them. Run it after changing the drawing and commit
# what it writes; builds use the committed files, so they need neither tool.
# Needs Debian's librsvg2-bin and icoutils.
set -eu
cd "$(dirname "$0")"
for size in 16 24 32 48 256; do
  rsvg-convert --width "$size" --height "$size" --output "zgadywanka-$size.png" zgadywanka.svg
done
# The largest size is kept as PNG inside the .ico, as Windows expects.
icotool --create --output zgadywanka.ico zgadywanka-16.png zgadywanka-24.png zgadywanka-32.png \
  zgadywanka-48.png --raw=zgadywanka-256.png
