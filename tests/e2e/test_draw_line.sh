#!/usr/bin/env bash
# Drawing with the real mouse in the real window: a left press and drag on
# the picture leaves an inverted horizontal line where the button went up.
BUILD=${1:?build folder}
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/lib.sh"

WORK=$(mktemp -d)
trap 'stop_all; rm -rf "$WORK"' EXIT
/usr/bin/convert -size 200x120 gradient:orange-navy -type TrueColor "BMP3:$WORK/picture.bmp"

start_display
"$BUILD/kerfa" "$WORK/picture.bmp" >"$WORK/log" 2>&1 &
APP_PID=$!
WID=$(wait_window Kerfa)
wait_shown "$WID" "$WORK/picture.bmp"
read -r OX OY < <(window_origin "$WID")
# Workspace at (117, 113) in the window: press at picture row 30, release
# at row 70.
xdotool mousemove $((OX + 117 + 100)) $((OY + 113 + 30))
sleep 0.3
xdotool mousedown 1
for Y in 40 50 60 70; do
  xdotool mousemove $((OX + 117 + 100)) $((OY + 113 + Y))
  sleep 0.1
done
xdotool mouseup 1
xdotool mousemove $((OX + 5)) $((OY + 5))

check_screen() {
  import -window root "$WORK/screen.png"
  /usr/bin/python3 - "$WORK/screen.png" "$WORK/picture.bmp" "$OX" "$OY" >"$WORK/result" <<'PY'
import sys
from PIL import Image
screen = Image.open(sys.argv[1]).convert("RGB")
picture = Image.open(sys.argv[2]).convert("RGB")
left, top = int(sys.argv[3]) + 117, int(sys.argv[4]) + 113
def shown(x, y): return screen.getpixel((left + x, top + y))
def source(x, y): return picture.getpixel((x, y))
def inverted(p): return tuple(255 - c for c in p)
# The line's row is inverted from x 0 to the right edge, except the two
# chevron tips at x 3 and x width - 3.
row = 70
bad = [x for x in range(picture.width)
       if x not in (3, picture.width - 3) and shown(x, row) != inverted(source(x, row))]
if bad:
    print(f"FAIL: row {row} not inverted at x {bad[:10]}"); sys.exit(1)
# Where the press started nothing remains.
if any(shown(x, 30) != source(x, 30) for x in range(10, 190)):
    print("FAIL: the line was left behind at the press row"); sys.exit(1)
print("PASS: the drawn line is shown inverted at the release row")
PY
}
# Until the program has handled the release, the line is not there yet.
wait_until check_screen || true
cat "$WORK/result"
grep -q '^PASS' "$WORK/result"
