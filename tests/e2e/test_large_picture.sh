#!/usr/bin/env bash
# The real program opens a 12000 x 9000 camera photo and a 16000 x 12000
# panorama given on the command line, with no setting at all: it shows the
# picture's top-left pixels at the workspace's place and no message.
BUILD=${1:?build folder}
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/lib.sh"

WORK=$(mktemp -d)
trap 'stop_all; rm -rf "$WORK"' EXIT
unset KERFA_MAX_PIXELS

# Half of the memory must hold the panorama (576 MB).
HALF=$(($(getconf _PHYS_PAGES) * $(getconf PAGE_SIZE) / 2))
((HALF >= 16000 * 12000 * 3)) || { echo "SKIP: a machine of less than 1.2 GB"; exit "$SKIP_CODE"; }

# Blue ground, a red square at the top-left corner.
/usr/bin/python3 - "$WORK" <<'PY'
import sys
from PIL import Image
for name, (w, h), options in (("camera.jpg", (12000, 9000), {"quality": 95}),
                              ("panorama.png", (16000, 12000), {"compress_level": 1})):
    im = Image.new("RGB", (w, h), (40, 90, 160))
    im.paste((200, 30, 60), (0, 0, 64, 64))
    im.save(f"{sys.argv[1]}/{name}", **options)
PY

start_display
for NAME in camera.jpg panorama.png; do
  (cd "$WORK" && exec "$BUILD/kerfa" "$WORK/$NAME") >"$WORK/log" 2>&1 &
  APP_PID=$!
  # Reading takes a while on a loaded machine; the caption says how far it
  # has come meanwhile.
  WID=""
  for _ in $(seq 600); do
    WID=$(xdotool search --onlyvisible --name '^Kerfa$' 2>/dev/null | head -1) && [[ -n "$WID" ]] && break
    sleep 0.1
  done
  [[ -n "$WID" ]] || { echo "FAIL: no window for $NAME"; cat "$WORK/log"; exit 1; }
  read -r OX OY < <(window_origin "$WID")
  shown() {
    import -window root "$WORK/screen.png"
    /usr/bin/python3 - "$WORK/screen.png" "$OX" "$OY" <<'PY'
import sys
from PIL import Image
screen = Image.open(sys.argv[1]).convert("RGB")
left, top = int(sys.argv[2]) + 117, int(sys.argv[3]) + 113
near = lambda p, q: all(abs(a - b) <= 3 for a, b in zip(p, q))
ok = near(screen.getpixel((left + 10, top + 10)), (200, 30, 60)) and \
     near(screen.getpixel((left + 100, top + 100)), (40, 90, 160))
sys.exit(0 if ok else 1)
PY
  }
  WAIT_SECONDS=60 wait_until shown || { echo "FAIL: $NAME is not shown"; cat "$WORK/log"; exit 1; }
  # One window: no message of a picture too large or damaged.
  WINDOWS=$(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | wc -l)
  [[ "$WINDOWS" -eq 1 ]] || { echo "FAIL: $NAME: $WINDOWS windows"; exit 1; }
  close_window "$WID"
  wait_exit "$APP_PID" || kill "$APP_PID"
  APP_PID=""
  echo "PASS: $NAME"
done
