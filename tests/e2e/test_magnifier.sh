#!/usr/bin/env bash
# The magnifier in the real window: moving the real pointer over the picture
# shows the enlarged neighbourhood of the pointer in the loupe, with its
# middle column and row inverted; near the picture's corner the part beyond
# the picture is one neutral colour; a click on the loupe's plus raises the
# factor, seen at the next move.
BUILD=${1:?build folder}
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/lib.sh"

WORK=$(mktemp -d)
trap 'stop_all; cat "$WORK/log" 2>/dev/null || true; rm -rf "$WORK"' EXIT
noisy_picture "$WORK/picture.bmp" 200 120

start_display
"$BUILD/kerfa" "$WORK/picture.bmp" >"$WORK/log" 2>&1 &
APP_PID=$!
WID=$(wait_window Kerfa) || { cat "$WORK/log"; exit 1; }
wait_shown "$WID" "$WORK/picture.bmp"
read -r OX OY < <(window_origin "$WID")
CW=$(xwininfo -id "$WID" | awk '/Width:/{print $2}')
# The loupe sits in the window's top right corner, 102 pixels wide.
LX=$((OX + CW - 102))

# Moves to picture point (x, y) and takes a screenshot.
shoot() {
  xdotool mousemove $((OX + 117 + $1)) $((OY + 113 + $2))
  sleep 0.2
  xdotool mousemove $((OX + 117 + $1 + 1)) $((OY + 113 + $2))
  sleep 0.2
  xdotool mousemove $((OX + 117 + $1)) $((OY + 113 + $2))
  sleep 0.5
  import -window root "$3"
}
shoot 90 50 "$WORK/middle.png"
shoot 1 2 "$WORK/corner.png"
# A click on the plus glyph (22..34, 100..112 in the loupe).
xdotool mousemove $((LX + 28)) $((OY + 106)) click 1
sleep 0.3
shoot 150 100 "$WORK/zoom5.png"

/usr/bin/python3 - "$WORK" "$LX" "$OY" <<'PY'
import sys
from PIL import Image
work, lx, oy = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
picture = Image.open(f"{work}/picture.bmp").convert("RGB")
VIEW_LEFT, VIEW_TOP, SIZE = 10, 11, 83
def inverted(p): return tuple(255 - c for c in p)
def check(shot, px, py, zoom):
    screen = Image.open(f"{work}/{shot}").convert("RGB")
    block = SIZE // zoom
    outside = set()
    bad = []
    for dy in range(SIZE):
        for dx in range(SIZE):
            shown = screen.getpixel((lx + VIEW_LEFT + dx, oy + VIEW_TOP + dy))
            if (dx == SIZE // 2) != (dy == SIZE // 2):
                shown = inverted(shown)
            sx = px - block // 2 + dx * block // SIZE
            sy = py - block // 2 + dy * block // SIZE
            if 0 <= sx < picture.width and 0 <= sy < picture.height:
                if shown != picture.getpixel((sx, sy)):
                    bad.append((dx, dy, shown, picture.getpixel((sx, sy))))
            else:
                outside.add(shown)
    if bad:
        print(f"FAIL: {shot}: {len(bad)} loupe pixels differ from the picture; first {bad[0]}")
        sys.exit(1)
    if len(outside) > 1:
        print(f"FAIL: {shot}: beyond the picture the loupe shows {len(outside)} colours")
        sys.exit(1)
    return outside
check("middle.png", 90, 50, 4)
outside = check("corner.png", 1, 2, 4)
if not outside:
    print("FAIL: the corner view reached nothing beyond the picture"); sys.exit(1)
check("zoom5.png", 150, 100, 5)
print("PASS: the loupe shows the enlarged neighbourhood of the pointer at factors 4 and 5")
PY
