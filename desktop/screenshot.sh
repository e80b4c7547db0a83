#!/usr/bin/env bash
# Usage: desktop/screenshot.sh [PROGRAM]
# Makes desktop/screenshot.png, the picture of the game that software centres
# show (the AppStream metadata names it on the home page) and the home page
# shows: the real program (build/zgadywanka when none is named) played in
# xterm under Xvfb, with its clock pinned by libfaketime, a game won by
# halving, photographed by xwd when the game asks for Enter. Run it after a
# change that the picture would show, and commit what it writes; builds use
# the committed file. Needs Debian's xvfb, xterm, xdotool, x11-apps (xwd),
# netpbm, fonts-dejavu-core, libfaketime and python3.
set -euo pipefail
cd "$(dirname "$0")/.."
game=$(realpath "${1:-build/zgadywanka}")
# The libfaketime that xterm, and the game in it, load.
faketime=$(python3 tests/faketime.py library "$(command -v xterm)")
pinned=(env LD_PRELOAD="$faketime" FAKETIME="2026-03-01 12:00:00" TZ=UTC)
work=$(mktemp -d)
# Xvfb and xterm, ended whatever happens; the game ends with its terminal.
# Either may have ended already, or not have started: the clean-up goes on.
started=()
clean_up() {
  if ((${#started[@]})); then
    kill "${started[@]}" 2>/dev/null || true
  fi
  wait
  rm -rf "$work"
}
trap clean_up EXIT

# The number drawn at the pinned second: the attempt at which 1, 2, 3... wins.
number=$(seq 1 150 | "${pinned[@]}" "$game" | sed -n 's/.*wygrywasz w \([0-9]*\) probie.*/\1/p')

# Xvfb picks a free display and writes its number.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
started+=($!)
while [[ ! -s $work/display ]]; do sleep 0.1; done
DISPLAY=:$(cat "$work/display")
export DISPLAY
xterm -geometry 48x27 -b 12 -fa 'DejaVu Sans Mono' -fs 13 -bg white -fg black -title Zgadywanka \
  -e "${pinned[@]}" "$game" &
started+=($!)
sleep 2
window=$(xdotool search --onlyvisible --class xterm | head -n 1)
xdotool mousemove --window "$window" 20 20
# The tests' halving player's guesses.
guesses=$(PYTHONPATH=tests python3 -c 'import sys, player
print(*player.halving_guesses(int(sys.argv[1])), sep="\n")' "$number")
for guess in $guesses; do
  xdotool type --delay 60 "$guess"
  xdotool key Return
  sleep 0.5
done
sleep 1
# Sixteen shades of grey draw the terminal's text as well as 256 do, at a
# third of the size: the home page's first visit downloads it.
xwd -id "$window" -silent | xwdtopnm 2>/dev/null | pnmquant -quiet 16 |
  pnmtopng -compression 9 >desktop/screenshot.png
echo "screenshot: desktop/screenshot.png, a game won in the attempt that guessed $number"
