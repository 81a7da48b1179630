#!/usr/bin/env bash
# Naming a box in the real window: Ctrl + right press on a box of the locked
# grid opens the name editor over the info panel; Escape leaves it open,
# Return renames the box and hides it. Cutting the unselected boxes through
# the popup menu then writes the named box under its own name (in the folder
# the save dialog just visited) and the other box under the numbered target.
BUILD=$(cd "${1:?build folder}" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/lib.sh"

WORK=$(mktemp -d)
trap 'stop_all; rm -rf "$WORK"' EXIT
mkdir "$WORK/out"
noisy_picture "$WORK/picture.bmp" 200 120

start_display
start_kerfa "$BUILD" "$WORK/picture.bmp"
wait_shown "$WID" "$WORK/picture.bmp"
editor_shown() {
  import -window root "$WORK/editor.png"
  /usr/bin/python3 - "$WORK/editor.png" "$OX" "$OY" <<'PY'
import sys
from PIL import Image
screen = Image.open(sys.argv[1]).convert("RGB")
ox, oy = int(sys.argv[2]), int(sys.argv[3])
# The editor's grey (140, 140, 140) fills most of its place (370, 96).
grey = sum(screen.getpixel((ox + 370 + x, oy + 96 + y)) == (140, 140, 140)
           for x in range(101) for y in range(15))
print("yes" if grey > 700 else "no")
PY
}

# The info panel unfolded (a press at its roll-down glyph does nothing to an
# unfolded panel): the editor opens only then.
at $((324 + 157)) $((54 + 6))
xdotool click 1
# A full-height line at x 80, then lock: Box0000 (0..80) and Box0001.
over 80 50
xdotool click 3
at $((117 + 200 + 1 + 8)) $((113 + 120 + 1 + 11))
xdotool click 1
sleep 0.3

over 150 60
xdotool keydown ctrl click 3 keyup ctrl
editor_is() { [[ $(editor_shown) == "$1" ]]; }
wait_until editor_is yes || { echo "FAIL: Ctrl + right press opened no name editor"; exit 1; }
xdotool key ctrl+a
xdotool type --delay 50 "logo.bmp"
xdotool key Escape
sleep 0.3
[[ $(editor_shown) == yes ]] || { echo "FAIL: Escape closed the name editor"; exit 1; }
xdotool key Return
wait_until editor_is no || { echo "FAIL: Return left the name editor open"; exit 1; }

# The popup menu's first item cuts the unselected boxes: both.
over 40 60
xdotool click 3
sleep 0.5
xdotool key Down Return
DIALOG=$(wait_other_window "$APP_PID" "$WID") || { cat "$WORK/log"; exit 1; }
xdotool windowfocus --sync "$DIALOG" 2>/dev/null || true
xdotool type --delay 30 "$WORK/out/part.bmp"
xdotool key Return
wait_files "$WORK/out/logo.bmp" "$WORK/out/part0000.bmp" || true

/usr/bin/python3 - "$WORK" <<'PY'
import os, sys
from PIL import Image
work = sys.argv[1]
picture = Image.open(f"{work}/picture.bmp").convert("RGB")
def fail(msg): print("FAIL:", msg); sys.exit(1)
for name, box in (("out/logo.bmp", (80, 0, 200, 120)), ("out/part0000.bmp", (0, 0, 80, 120))):
    path = f"{work}/{name}"
    if not os.path.exists(path):
        fail(f"{name} was not written; the folders hold {os.listdir(work)} and {os.listdir(work + '/out')}")
    if list(Image.open(path).convert("RGB").getdata()) != list(picture.crop(box).getdata()):
        fail(f"{name} does not hold the box {box}")
if os.path.exists(f"{work}/out/part0001.bmp"):
    fail("the named box was also written under its number")
print("PASS: the box named in the editor was cut under its own name")
PY
