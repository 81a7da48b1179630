#!/usr/bin/env bash
# The grid maker in the real window, on a sprite sheet made by montage: 24
# frames of 48 x 48 in 6 columns and 4 rows, each with a border of 1 pixel,
# on transparency (300 x 200). A line is drawn first; the grid maker's
# button opens the dialog, cells of 48 x 48 with an offset of 1 and gutters
# of 2 are typed (the lines show over the picture meanwhile), OK. Ctrl+Z
# brings back the one line in one step, Ctrl+Y the made grid. The grid is
# locked, the 24 frames are selected and cut (right click on Cut) to
# walk.png: exactly 24 files, each a frame, RGBA exact. The window numbers
# the files by box: the grid has 13 x 9 boxes (gutters included), box
# 13 r + c for row r and column c, so frame (fr, fc) is walk<13 (2 fr + 1)
# + 2 fc + 1, four digits>.png: walk0014.png ... walk0102.png.
BUILD=${1:?build folder}
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/lib.sh"

WORK=$(mktemp -d)
trap 'stop_all; rm -rf "$WORK"' EXIT
[[ -x /usr/bin/montage && -x /usr/bin/convert ]] || { echo "SKIP: ImageMagick not installed"; exit "$SKIP_CODE"; }
mkdir "$WORK/out"
FRAMES=()
for I in $(seq 0 23); do
  F="$WORK/frame$I.png"
  /usr/bin/convert -seed $((I + 1)) -size 48x48 plasma:fractal -alpha opaque \
    \( -size 48x48 xc:white -fill black -draw 'rectangle 18,18 29,29' \) \
    -alpha off -compose CopyOpacity -composite "PNG32:$F"
  FRAMES+=("$F")
done
/usr/bin/montage "${FRAMES[@]}" -tile 6x4 -geometry +1+1 -background none "PNG32:$WORK/walk-sheet.png"

start_display
start_kerfa "$BUILD" "$WORK/walk-sheet.png"
fail() { echo "FAIL: $*"; cat "$WORK/log"; exit 1; }
click_at() { xdotool mousemove "$1" "$2"; sleep 0.2; xdotool click "${3:-1}"; sleep 0.3; }
shot() { sleep 0.5; import -window root "$WORK/$1"; }
# Pixels of the workspace (300 x 200 at 117, 113) that differ between two
# screenshots, in the column (c N) or the row (r N) given.
differ() {
  /usr/bin/python3 - "$WORK/$1" "$WORK/$2" "$OX" "$OY" "$3" "$4" <<'PY'
import sys
from PIL import Image
a, b = (Image.open(f).convert("RGB") for f in sys.argv[1:3])
ox, oy = int(sys.argv[3]) + 117, int(sys.argv[4]) + 113
n = int(sys.argv[6])
points = [(n, y) for y in range(200)] if sys.argv[5] == "c" else [(x, n) for x in range(300)]
print(sum(a.getpixel((ox + x, oy + y)) != b.getpixel((ox + x, oy + y)) for x, y in points))
PY
}

# A full-width line at row 120: the grid before the maker.
over 150 120
xdotool click 1
over 150 230
shot before.png

# The grid maker's button (510, 4).
click_at $((OX + 510 + 23)) $((OY + 4 + 10))
DID=$(wait_window "Kerfa grid maker") || fail "no grid maker dialog"
sleep 0.5
read -r DX DY < <(window_origin "$DID")
# Cell size, then its width and height (group "Grid" at 0, 0).
click_at $((DX + 8 + 6)) $((DY + 44 + 8))
type_into() {
  click_at $((DX + $1 + 20)) $((DY + $2 + 11))
  xdotool key ctrl+a
  xdotool type --delay 40 "$3"
  sleep 0.2
}
type_into 112 42 48
type_into 178 42 48
# Offset and gutter, X and Y (group "Spacing" at 0, 124).
type_into 111 $((124 + 18)) 1
type_into 196 $((124 + 18)) 1
type_into 111 $((124 + 44)) 2
type_into 196 $((124 + 44)) 2
shot preview.png
# While the dialog is open the lines of the cells show: column 49 and row
# 51 are lines of the made grid.
[[ $(differ before.png preview.png c 49) -gt 20 ]] || fail "no preview of column 49"
[[ $(differ before.png preview.png r 51) -gt 20 ]] || fail "no preview of row 51"
# OK (52, 238).
click_at $((DX + 52 + 37)) $((DY + 238 + 12))
dialog_gone() { ! xdotool search --onlyvisible --name "^Kerfa grid maker\$" >/dev/null 2>&1; }
wait_until dialog_gone || fail "the dialog did not close"
over 150 230
shot made.png
[[ $(differ before.png made.png c 49) -gt 150 ]] || fail "column 49 is no line of the grid"
[[ $(differ before.png made.png r 120) -gt 150 ]] || fail "the line at row 120 is still there"

# One undo: the line drawn before, and nothing of the made grid.
xdotool windowfocus "$WID" 2>/dev/null || true
xdotool key ctrl+z
shot undone.png
for cut in "c 49" "r 51" "r 120" "c 250"; do
  # shellcheck disable=SC2086
  [[ $(differ before.png undone.png $cut) == 0 ]] || fail "after one undo, $cut differs from the grid before"
done
xdotool key ctrl+y
shot redone.png
for cut in "c 49" "r 51" "r 120"; do
  # shellcheck disable=SC2086
  [[ $(differ made.png redone.png $cut) == 0 ]] || fail "after redo, $cut differs from the made grid"
done

# Lock (one pixel beyond the picture's corner), select the 24 frames.
click_at $((OX + 117 + 300 + 1 + 8)) $((OY + 113 + 200 + 1 + 11))
for R in 0 1 2 3; do
  for C in 0 1 2 3 4 5; do
    click_at $((OX + 117 + 1 + 50 * C + 24)) $((OY + 113 + 1 + 50 * R + 24))
  done
done
# A right click on Cut cuts the selected boxes, asking for the target.
click_at $((OX + 161 + 23)) $((OY + 4 + 10)) 3
DIALOG=$(wait_other_window "$APP_PID" "$WID") || fail "no save dialog"
xdotool windowfocus --sync "$DIALOG" 2>/dev/null || true
xdotool type --delay 30 "$WORK/out/walk.png"
xdotool key Return
all_cut() { [[ $(ls "$WORK/out" | wc -l) -ge 24 ]]; }
wait_until all_cut || fail "not 24 files: $(ls "$WORK/out")"
sleep 0.5

/usr/bin/python3 - "$WORK" <<'PY'
import os, sys
from PIL import Image
work = sys.argv[1]
sheet = Image.open(os.path.join(work, "walk-sheet.png")).convert("RGBA")
want = {}
for fr in range(4):
    for fc in range(6):
        box = 13 * (2 * fr + 1) + 2 * fc + 1
        want[f"walk{box:04d}.png"] = sheet.crop((1 + 50 * fc, 1 + 50 * fr, 49 + 50 * fc, 49 + 50 * fr))
got = sorted(os.listdir(os.path.join(work, "out")))
if got != sorted(want):
    sys.exit(f"FAIL: files {got}, not {sorted(want)}")
for name, crop in want.items():
    written = Image.open(os.path.join(work, "out", name)).convert("RGBA")
    if written.size != (48, 48):
        sys.exit(f"FAIL: {name} is {written.size}")
    # Every alpha the same, and every colour where the alpha is above 0.
    for a, b in zip(written.getdata(), crop.getdata()):
        if a[3] != b[3] or (a[3] and a != b):
            sys.exit(f"FAIL: {name} differs from its frame: {a} vs {b}")
print("PASS: the grid maker's cells cut the 24 frames; one undo brought the line back")
PY
