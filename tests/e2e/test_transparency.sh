#!/usr/bin/env bash
# The real program, started with a PNG whose left half is transparent (red
# under alpha 0) and whose right half is an opaque gradient, shows the left
# half over the light checkerboard (squares of 8 pixels, greys 240 and 204)
# and the right half as it is, in a screenshot of the window.
BUILD=${1:?build folder}
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/lib.sh"

WORK=$(mktemp -d)
trap 'stop_all; rm -rf "$WORK"' EXIT
/usr/bin/python3 - "$WORK/sprite.png" <<'PY'
import sys
from PIL import Image
im = Image.new("RGBA", (160, 90))
for y in range(90):
    for x in range(160):
        im.putpixel((x, y), (255, 0, 0, 0) if x < 80 else (x, y * 2, 77, 255))
im.save(sys.argv[1])
PY

# True when a screenshot shows the checkerboard and the gradient at the
# workspace's place; says where it does not.
checkerboard_shown() {
  import -window root "$WORK/screen.png"
  /usr/bin/python3 - "$WORK/screen.png" "$OX" "$OY" >"$WORK/result" <<'PY'
import sys
from PIL import Image
screen = Image.open(sys.argv[1]).convert("RGB")
left, top = int(sys.argv[2]) + 117, int(sys.argv[3]) + 113
bad = []
for y in range(90):
    for x in range(160):
        grey = 204 if (x // 8 + y // 8) % 2 else 240
        want = (grey, grey, grey) if x < 80 else (x, y * 2, 77)
        if screen.getpixel((left + x, top + y)) != want:
            bad.append((x, y, screen.getpixel((left + x, top + y)), want))
if bad:
    x, y, got, want = bad[0]
    sys.exit(f"FAIL: {len(bad)} pixels differ, first at {x},{y}: {got} vs {want}")
PY
}

start_display
start_kerfa "$BUILD" "$WORK/sprite.png"
if wait_until checkerboard_shown; then
  echo "PASS: the transparent half shows the checkerboard, the rest the picture"
else
  cat "$WORK/result"
  exit 1
fi
