#!/usr/bin/env bash
# Three selected boxes dragged out of the real window at once: Ctrl + drag
# from one of them onto the drop target (a folder window that moves what is
# dropped on it) delivers the three files, each with its box's pixels; the
# unselected box stays behind.
BUILD=$(cd "${1:?build folder}" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/lib.sh"

WORK=$(mktemp -d)
trap 'kill ${MOVER_PID:-} 2>/dev/null; stop_all; rm -rf "$WORK"' EXIT
mkdir -p "$WORK/tmp" "$WORK/dropped"
noisy_picture "$WORK/picture.bmp" 200 120

start_display
"$BUILD/kerfa_droptarget" "$WORK/dropped" 950 50 >"$WORK/mover.log" 2>&1 &
MOVER_PID=$!
wait_window "Drop target" >/dev/null
export TMPDIR="$WORK/tmp"
start_kerfa "$BUILD" "$WORK/picture.bmp"
WX=$((OX + 117))
WY=$((OY + 113))
fail() { echo "FAIL: $*"; cat "$WORK/log" "$WORK/mover.log"; exit 1; }

# Lines at row 60 and column 100: Box0000 top left, Box0001 top right,
# Box0002 bottom left, Box0003 bottom right.
over 50 60
xdotool click 1
over 100 30
xdotool click 3
over $((200 + 1 + 8)) $((120 + 1 + 11))
xdotool click 1
sleep 0.5
for p in "50 30" "150 30" "150 90"; do
  over $p
  xdotool click 1
done

# Ctrl + drag from Box0003, one of the selected boxes.
over 150 90
xdotool keydown ctrl mousedown 1
sleep 0.2
over 156 90
xdotool keyup ctrl
glide $((WX + 156)) $((WY + 90)) 1100 200
xdotool mouseup 1
for _ in $(seq 50); do
  [[ $(ls "$WORK/dropped" | wc -l) -ge 3 ]] && break
  sleep 0.1
done
[[ "$(ls "$WORK/dropped" | tr '\n' ' ')" == "Box0000.bmp Box0001.bmp Box0003.bmp " ]] ||
  fail "the target got $(ls "$WORK/dropped"); temp: $(ls "$WORK/tmp")"
/usr/bin/python3 - "$WORK" <<'PY' || fail "wrong pixels"
import sys
from PIL import Image
work = sys.argv[1]
picture = Image.open(f"{work}/picture.bmp").convert("RGB")
for name, box in (("Box0000", (0, 0, 100, 60)), ("Box0001", (100, 0, 200, 60)),
                  ("Box0003", (100, 60, 200, 120))):
    got = Image.open(f"{work}/dropped/{name}.bmp").convert("RGB")
    if got.tobytes() != picture.crop(box).tobytes():
        print(f"{name} does not hold {box}"); sys.exit(1)
PY
echo "PASS: three selected boxes dragged out together arrived as three files"
