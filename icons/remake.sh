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
# Every size is kept as compressed PNG inside the .ico, which Windows reads
# so from Vista on, rather than as a bitmap: the program carries the icon in
# a quarter of the room.
icotool --create --output zgadywanka.ico --raw=zgadywanka-16.png --raw=zgadywanka-24.png \
  --raw=zgadywanka-32.png --raw=zgadywanka-48.png --raw=zgadywanka-256.png
