#!/usr/bin/env bash
# Precise editing in the real window, then the saved grid in kerfa-cut:
# two lines drawn, Ctrl+Z takes the second back and Ctrl+Shift+Z brings it
# again (checked on the screen), the arrow keys move the first line down by
# 1 + 1 + 1 + 10 rows, a box is named by typing over the selected name in the
# editor, the grid is saved, and kerfa-cut lists and cuts the box under its
# name.
BUILD=$(cd "${1:?build folder}" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/lib.sh"

WORK=$(mktemp -d)
trap 'stop_all; rm -rf "$WORK"' EXIT
mkdir "$WORK/out"
noisy_picture "$WORK/picture.bmp" 200 120

start_display
start_kerfa "$BUILD" "$WORK/picture.bmp"
fail() { echo "FAIL: $*"; cat "$WORK/log"; exit 1; }
# Whether the picture's column 80 shows inverted (a vertical line on it)
# at rows 90 to 110 of the workspace.
column_inverted() {
  import -window root "$WORK/screen.png"
  /usr/bin/python3 - "$WORK/screen.png" "$WORK/picture.bmp" "$OX" "$OY" <<'PY'
import sys
from PIL import Image
screen = Image.open(sys.argv[1]).convert("RGB")
picture = Image.open(sys.argv[2]).convert("RGB")
ox, oy = int(sys.argv[3]) + 117, int(sys.argv[4]) + 113
inverted = sum(screen.getpixel((ox + 80, oy + y)) ==
               tuple(255 - c for c in picture.getpixel((80, y)))
               for y in range(90, 111))
print("yes" if inverted == 21 else "no" if inverted == 0 else f"partly {inverted}")
PY
}

# The info panel unfolded, so that the name editor opens.
at $((324 + 157)) $((54 + 6))
xdotool click 1
# A full-width line at row 40, a full-height one at column 80.
over 100 40
xdotool click 1
over 80 100
xdotool click 3
sleep 0.3
[[ $(column_inverted) == yes ]] || fail "the vertical line is not shown"
over 150 100
xdotool key ctrl+z
sleep 0.5
[[ $(column_inverted) == no ]] || fail "Ctrl+Z left the vertical line"
xdotool key ctrl+shift+z
sleep 0.5
[[ $(column_inverted) == yes ]] || fail "Ctrl+Shift+Z did not bring the line back"

# The pointer on the horizontal line: three rows down, then ten.
over 150 40
xdotool key Down Down Down shift+Down
sleep 0.3

# Locked: Box0001 is right of column 80 and above row 53.
at $((117 + 200 + 1 + 8)) $((113 + 120 + 1 + 11))
xdotool click 1
sleep 0.3
over 150 20
xdotool keydown ctrl click 3 keyup ctrl
sleep 0.5
# The editor holds "Box0001", all of it selected: typing replaces it.
xdotool type --delay 50 "header"
xdotool key Return
sleep 0.3

# "Save grid", the grid file's name typed into the dialog.
at 28 85
xdotool click 1
sleep 1
xdotool type --delay 30 "$WORK/page.grd"
xdotool key Return
for _ in $(seq 50); do
  [[ -s "$WORK/page.grd" ]] && break
  sleep 0.1
done
[[ -s "$WORK/page.grd" ]] || fail "the grid was not saved"

LIST=$("$BUILD/kerfa-cut" --list --grid "$WORK/page.grd" "$WORK/picture.bmp") ||
  fail "kerfa-cut --list failed"
EXPECTED="0 0 0 80 53 Box0000
1 80 0 120 53 header
2 0 53 80 67 Box0002
3 80 53 120 67 Box0003"
[[ "$LIST" == "$EXPECTED" ]] || fail "kerfa-cut lists
$LIST
instead of
$EXPECTED"
"$BUILD/kerfa-cut" --grid "$WORK/page.grd" --boxes 1 --name '{name}' \
  "$WORK/picture.bmp" "$WORK/out/part.bmp" || fail "kerfa-cut could not cut"

/usr/bin/python3 - "$WORK" <<'PY'
import os, sys
from PIL import Image
work = sys.argv[1]
def fail(msg): print("FAIL:", msg); sys.exit(1)
if os.listdir(f"{work}/out") != ["header.bmp"]:
    fail(f"kerfa-cut wrote {os.listdir(work + '/out')}")
picture = Image.open(f"{work}/picture.bmp").convert("RGB")
box = Image.open(f"{work}/out/header.bmp").convert("RGB")
if box.tobytes() != picture.crop((80, 0, 200, 53)).tobytes():
    fail("header.bmp does not hold the box (80, 0, 200, 53)")
print("PASS: undo, redo, arrow keys and a typed name reached kerfa-cut through the saved grid")
PY
