#!/usr/bin/env bash
# The box information panel in the real window: folded up and unfolded again
# by its glyphs, it follows the pointer over the locked grid. Read back from
# the screen: a move within one box changes only the Y field; a move into
# the next box changes the X, left, width and name fields, while top and
# height, equal for both boxes, stay.
BUILD=${1:?build folder}
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/lib.sh"

WORK=$(mktemp -d)
trap 'stop_all; rm -rf "$WORK"' EXIT
/usr/bin/convert -size 200x120 gradient:orange-navy -type TrueColor "BMP3:$WORK/picture.bmp"

start_display
"$BUILD/kerfa" "$WORK/picture.bmp" >"$WORK/log" 2>&1 &
APP_PID=$!
WID=$(wait_window Kerfa) || { cat "$WORK/log"; exit 1; }
wait_shown "$WID" "$WORK/picture.bmp"
read -r OX OY < <(window_origin "$WID")
at() { xdotool mousemove $((OX + $1)) $((OY + $2)); sleep 0.3; }
# Over the picture (the workspace lies at 117, 113).
over() { at $((117 + $1)) $((113 + $2)); }
shot() { import -window root "$WORK/$1.png"; }

# A full-height line at picture x 80 (right press), then the lock button
# one pixel beyond the workspace's corner: two boxes, 80 and 120 wide.
over 80 50
xdotool click 3
sleep 0.3
at $((117 + 200 + 1 + 8)) $((113 + 120 + 1 + 11))
xdotool click 1
sleep 0.3

# The panel (324, 54) folds up by its glyph at (151, 45) and down again by
# the one at (151, 0).
at $((324 + 157)) $((54 + 51))
xdotool click 1
sleep 0.5
shot folded
at $((324 + 157)) $((54 + 6))
xdotool click 1
sleep 0.3

over 40 60
over 41 60
over 40 60
shot a1
over 40 61
shot a2
over 150 61
shot b

/usr/bin/python3 - "$WORK" "$OX" "$OY" <<'PY'
import sys
from PIL import Image
work, ox, oy = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
skin_top = 54
shots = {n: Image.open(f"{work}/{n}.png").convert("RGB") for n in ("folded", "a1", "a2", "b")}
def region(shot, x, y, w, h):
    img = shots[shot]
    return [img.getpixel((ox + 324 + x + i, oy + skin_top + y + j)) for j in range(h) for i in range(w)]
# Value fields: where the panel writes its texts (numbers up to the glyph
# column, the name over the whole row).
fields = {"x": (46, 0, 60, 12), "y": (122, 0, 28, 12), "left": (46, 18, 60, 12),
          "top": (122, 18, 28, 12), "width": (46, 30, 60, 12),
          "height": (122, 30, 28, 12), "name": (46, 42, 100, 12)}
def changed(s1, s2):
    return {f for f, r in fields.items() if region(s1, *r) != region(s2, *r)}
def fail(msg): print("FAIL:", msg); sys.exit(1)
# Folded up, the panel is 13 rows high: its lower part shows what lies
# behind it, not the texts of an unfolded panel.
if region("folded", 0, 13, 166, 45) == region("a1", 0, 13, 166, 45):
    fail("folding the panel up did not change the window")
for f in fields:
    if len(set(region("a1", *fields[f]))) < 2:
        fail(f"the {f} field shows no text while the panel is down")
if changed("a1", "a2") != {"y"}:
    fail(f"a move within the box changed {sorted(changed('a1', 'a2'))}, not just y")
want = {"x", "left", "width", "name"}
if changed("a2", "b") != want:
    fail(f"a move into the next box changed {sorted(changed('a2', 'b'))}, not {sorted(want)}")
print("PASS: the unfolded panel follows the pointer from box to box")
PY
