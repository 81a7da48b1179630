#!/usr/bin/env bash
# Dragging boxes out of the real window with the real mouse, beside two drop
# targets of our own: one that moves dropped files into its folder, as a
# file manager does, and one that would only copy them.
# - Ctrl + drag of a box onto the mover and release: the box's file arrives
#   in the mover's folder with the box's pixels and is gone from the
#   temporary folder.
# - Escape during a drag over the mover: nothing arrives, the file stays.
# - Release over the copier: the drag is cancelled, the copier never gets a
#   drop, the file stays.
BUILD=${1:?build folder}
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/lib.sh"

WORK=$(mktemp -d)
trap 'kill ${MOVER_PID:-} ${COPIER_PID:-} 2>/dev/null || true; stop_all; rm -rf "$WORK"' EXIT
mkdir -p "$WORK/tmp" "$WORK/dropped"
/usr/bin/convert -size 200x120 gradient:orange-navy -type TrueColor "BMP3:$WORK/picture.bmp"

start_display
TMPDIR="$WORK/tmp" "$BUILD/kerfa" "$WORK/picture.bmp" >"$WORK/log" 2>&1 &
APP_PID=$!
WID=$(wait_window Kerfa)
"$BUILD/kerfa_droptarget" "$WORK/dropped" 950 50 >"$WORK/mover.log" 2>&1 &
MOVER_PID=$!
wait_window "Drop target" >/dev/null
"$BUILD/kerfa_copytarget" 950 500 >"$WORK/copier.log" 2>&1 &
COPIER_PID=$!
wait_window "Copy target" >/dev/null
wait_shown "$WID" "$WORK/picture.bmp"
read -r OX OY < <(window_origin "$WID")
# The workspace's client origin in screen pixels.
WX=$((OX + 117))
WY=$((OY + 113))

# Ctrl + press on the picture point (x, y) and a glide to the screen point
# (tx, ty); the button stays down.
start_drag() {
  local x=$1 y=$2 tx=$3 ty=$4
  xdotool mousemove $((WX + x)) $((WY + y))
  sleep 0.3
  xdotool keydown ctrl mousedown 1
  sleep 0.2
  xdotool mousemove $((WX + x + 6)) $((WY + y))
  sleep 0.2
  xdotool keyup ctrl
  glide $((WX + x + 6)) $((WY + y)) "$tx" "$ty"
}

# A horizontal line across the picture at row 70 makes two boxes: Box0000
# above it, Box0001 below.
xdotool mousemove $((WX + 100)) $((WY + 30))
sleep 0.3
xdotool mousedown 1
glide $((WX + 100)) $((WY + 30)) $((WX + 100)) $((WY + 70))
xdotool mouseup 1
sleep 0.3
# The lock button sits one pixel beyond the workspace's bottom-right corner.
xdotool mousemove $((WX + 200 + 1 + 8)) $((WY + 120 + 1 + 11))
sleep 0.2
xdotool click 1
sleep 0.5

fail() { echo "FAIL: $*"; cat "$WORK/log" "$WORK/mover.log" "$WORK/copier.log"; exit 1; }

# 1. Box0001 dropped on the mover.
start_drag 100 95 1100 200
xdotool mouseup 1
wait_files "$WORK/dropped/Box0001.bmp" || fail "the box's file did not arrive; temp: $(ls "$WORK/tmp")"
[[ ! -e "$WORK/tmp/Box0001.bmp" ]] || fail "the file was copied, not moved"
/usr/bin/python3 - "$WORK/dropped/Box0001.bmp" "$WORK/picture.bmp" <<'PY' || fail "wrong pixels"
import sys
from PIL import Image
box = Image.open(sys.argv[1]).convert("RGB")
picture = Image.open(sys.argv[2]).convert("RGB")
want = picture.crop((0, 70, 200, 120))
if box.size != want.size or box.tobytes() != want.tobytes():
    print(f"box {box.size} differs from the picture's rows 70 to 119"); sys.exit(1)
PY

# 2. Box0000 over the mover, Escape, release there: nothing arrives.
start_drag 100 30 1100 200
xdotool key Escape
sleep 0.3
glide 1100 200 1110 210
xdotool mouseup 1
sleep 1
[[ -f "$WORK/tmp/Box0000.bmp" ]] || fail "the box's file was not written or left the temporary folder"
[[ "$(ls "$WORK/dropped")" == "Box0001.bmp" ]] || fail "Escape did not cancel: $(ls "$WORK/dropped")"

# 3. Box0000 released over the copier: cancelled, the copier saw the drag but
# got no drop (a drop, if one came, would come while the drag ends).
start_drag 100 30 1100 650
wait_until grep -q position "$WORK/copier.log" || fail "the drag never reached the copier"
xdotool mouseup 1
sleep 1
! grep -q drop "$WORK/copier.log" || fail "the copier got a drop"
[[ -f "$WORK/tmp/Box0000.bmp" ]] || fail "the file left the temporary folder"
[[ "$(ls "$WORK/dropped")" == "Box0001.bmp" ]] || fail "the mover's folder changed"
kill -0 "$APP_PID" || fail "the program ended"
echo "PASS: a box dragged out is moved by the target; Escape and a copying target cancel"
