#!/usr/bin/env bash
# The real program, started with a BMP on the command line, shows that
# picture's pixels at the workspace's place in a screenshot of the window.
BUILD=${1:?build folder}
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/lib.sh"

WORK=$(mktemp -d)
trap 'stop_all; rm -rf "$WORK"' EXIT
# A picture with detail in both directions, written as a 24-bit BMP.
/usr/bin/convert -size 160x90 gradient:red-blue \( -size 160x90 gradient:lime-black -rotate 90 -resize 160x90! \) \
  -compose difference -composite -type TrueColor "BMP3:$WORK/picture.bmp"

start_display
"$BUILD/kerfa" "$WORK/picture.bmp" >"$WORK/log" 2>&1 &
APP_PID=$!
WID=$(wait_window Kerfa)
read -r OX OY < <(window_origin "$WID")

check_screen() {
  import -window root "$WORK/screen.png"
  /usr/bin/python3 - "$WORK/screen.png" "$WORK/picture.bmp" "$OX" "$OY" <<'PY'
import sys
from PIL import Image
screen = Image.open(sys.argv[1]).convert("RGB")
picture = Image.open(sys.argv[2]).convert("RGB")
ox, oy = int(sys.argv[3]), int(sys.argv[4])
left, top = ox + 117, oy + 113  # the workspace's place in the window
bad = [(x, y) for y in range(picture.height) for x in range(picture.width)
       if screen.getpixel((left + x, top + y)) != picture.getpixel((x, y))]
if bad:
    x, y = bad[0]
    print(f"FAIL: {len(bad)} pixels differ, first at {x},{y}: "
          f"{screen.getpixel((left + x, top + y))} vs {picture.getpixel((x, y))}")
    sys.exit(1)
# Beside the picture and its 16-pixel vertical scroll bar the window shows
# its own grey.
if screen.getpixel((left + picture.width + 16 + 2, top + 5)) != (192, 192, 192):
    print("FAIL: no form colour beside the picture"); sys.exit(1)
print("PASS: the window shows the picture at the workspace's place")
PY
}

# A loaded machine may take a while to map and paint the window: look again
# for a few seconds before calling it a failure.
for _ in $(seq 20); do
  check_screen >"$WORK/result" && break
  sleep 0.5
done
cat "$WORK/result"
grep -q '^PASS' "$WORK/result"
