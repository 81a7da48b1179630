# Shared by the end-to-end tests: a private Xvfb display and screenshots.
# Usage: source lib.sh; start_display; ... ; (stopped on exit)
# A test that cannot run here (no Xvfb) exits with SKIP_CODE, which ctest
# counts as skipped (tests/CMakeLists.txt sets it as SKIP_RETURN_CODE).

set -euo pipefail

SKIP_CODE=77

start_display() {
  command -v Xvfb >/dev/null || { echo "SKIP: Xvfb not installed"; exit "$SKIP_CODE"; }
  # Xvfb picks a free display itself and writes its number when it is ready,
  # so tests of several checkouts never race for the same display. It is
  # not reset when a program ends, so that the next one can connect at once.
  local numfile
  numfile=$(mktemp)
  # KERFA_E2E_SCREEN: another screen size, for windows drawn larger.
  Xvfb -displayfd 3 -screen 0 "${KERFA_E2E_SCREEN:-1280x1024x24}" -nolisten tcp -noreset 3>"$numfile" >/dev/null 2>&1 &
  XVFB_PID=$!
  trap stop_all EXIT
  for _ in $(seq 100); do
    [[ -s "$numfile" ]] && break
    sleep 0.1
  done
  DISPLAY_NUMBER=$(tr -dc '0-9' <"$numfile")
  rm -f "$numfile"
  [[ -n "$DISPLAY_NUMBER" ]] || { echo "FAIL: Xvfb did not start"; exit 1; }
  export DISPLAY=":$DISPLAY_NUMBER"
  export XDG_RUNTIME_DIR
  XDG_RUNTIME_DIR=$(mktemp -d)
  export XDG_CONFIG_HOME="$XDG_RUNTIME_DIR/config"
  for _ in $(seq 50); do
    xdpyinfo >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "FAIL: Xvfb did not start"; exit 1
}

# Also runs from the scripts' exit traps, before a display exists (a test
# skipped): it must not fail then, or set -e would turn the skip into a
# failure.
stop_all() {
  [[ -n "${APP_PID:-}" ]] && kill "$APP_PID" 2>/dev/null || true
  [[ -n "${XVFB_PID:-}" ]] && kill "$XVFB_PID" 2>/dev/null || true
  [[ -n "${XDG_RUNTIME_DIR:-}" ]] && rm -rf "$XDG_RUNTIME_DIR" || true
}

# Writes a W x H 24-bit BMP in which every pixel differs from its
# neighbours, so that a picture shown one pixel off cannot pass.
noisy_picture() {
  /usr/bin/python3 - "$1" "$2" "$3" <<'PY'
import sys
from PIL import Image
w, h = int(sys.argv[2]), int(sys.argv[3])
img = Image.new("RGB", (w, h))
img.putdata([((x * 5) % 256, (y * 7) % 256, (x * 3 + y * 11) % 256)
             for y in range(h) for x in range(w)])
img.save(sys.argv[1])
PY
}

# Waits for the program's visible window; prints its id.
wait_window() {
  local name=$1
  for _ in $(seq 100); do
    for w in $(xdotool search --onlyvisible --name "^${name}\$" 2>/dev/null); do
      echo "$w"; return 0
    done
    sleep 0.1
  done
  echo "FAIL: no window named $name" >&2; return 1
}

# Absolute "x y" of a window's top-left corner.
window_origin() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x, y}'
}

# Asks a window to close, as a window manager's close button does
# (WM_DELETE_WINDOW), so that the program ends the normal way.
close_window() {
  /usr/bin/python3 - "$1" <<'PY'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]
class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                         ctypes.c_long, ctypes.POINTER(Event)]
d = x.XOpenDisplay(None)
e = Event()
e.xclient.type = 33  # ClientMessage
e.xclient.window = int(sys.argv[1])
e.xclient.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
e.xclient.format = 32
e.xclient.data[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
x.XSendEvent(d, int(sys.argv[1]), 0, 0, ctypes.byref(e))
x.XFlush(d)
x.XCloseDisplay(d)
PY
}

# Waits until process $1 has ended; fails after a few seconds.
wait_exit() {
  for _ in $(seq 100); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.1
  done
  echo "FAIL: the program did not end" >&2; return 1
}

# "width height" of a window.
window_size() {
  xwininfo -id "$1" | awk '/^  Width:/{w=$2} /^  Height:/{h=$2} END{print w, h}'
}

# Moves the pointer from screen point (x0, y0) to (x1, y1) in small steps,
# as a hand does: the drag protocol follows motion events.
glide() {
  local x0=$1 y0=$2 x1=$3 y1=$4 i
  for i in $(seq 1 12); do
    xdotool mousemove $((x0 + (x1 - x0) * i / 12)) $((y0 + (y1 - y0) * i / 12))
    sleep 0.1
  done
}

# Runs "$@" every 0.1 s until it succeeds; fails once WAIT_SECONDS (10
# unless set) have passed without success. For waiting on a condition
# instead of sleeping a fixed time.
wait_until() {
  local end=$((SECONDS + ${WAIT_SECONDS:-10}))
  until "$@"; do
    ((SECONDS < end)) || return 1
    sleep 0.1
  done
}

# Starts the program on picture $2 from build folder $1, in the folder
# $WORK and with its output in $WORK/log, and waits for its window: sets
# APP_PID, WID, and OX OY (the window's top-left corner on the screen).
start_kerfa() {
  (cd "$WORK" && exec "$1/kerfa" "$2") >"$WORK/log" 2>&1 &
  APP_PID=$!
  WID=$(wait_window Kerfa) || { cat "$WORK/log"; exit 1; }
  sleep 1
  xdotool windowfocus "$WID" 2>/dev/null || true
  read -r OX OY < <(window_origin "$WID")
}

# The pointer to the window's client point (x, y), or to the workspace's
# (which starts at client 117, 113); both wait for the program to follow.
at() { xdotool mousemove $((OX + $1)) $((OY + $2)); sleep 0.3; }
over() { at $((117 + $1)) $((113 + $2)); }

# True when the screen shows the picture file $1's top-left and
# bottom-right pixels at the workspace's place (117, 113) of the window at
# $2 $3, at 100 % (in layout pixels under QT_SCALE_FACTOR): the pixels are
# read from the X server directly.
picture_shown() {
  /usr/bin/python3 - "$1" "$2" "$3" <<'PY'
import ctypes, sys
from PIL import Image
import os
picture = Image.open(sys.argv[1]).convert("RGB")
# Under QT_SCALE_FACTOR a layout pixel v lies at device pixel round(v x s).
s2 = int(2 * float(os.environ.get("QT_SCALE_FACTOR", "1")) + 0.5)
dev = lambda v: (v * s2 + 1) // 2
ox, oy = int(sys.argv[2]), int(sys.argv[3])
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                        ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x.XGetImage.restype = ctypes.c_void_p
x.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
x.XGetPixel.restype = ctypes.c_ulong
d = x.XOpenDisplay(None)
def screen(px, py):
    image = x.XGetImage(d, x.XDefaultRootWindow(d), px, py, 1, 1, 0xFFFFFFFF, 2)
    p = x.XGetPixel(image, 0, 0) if image else 0
    return (p >> 16 & 255, p >> 8 & 255, p & 255)
w, h = picture.size
sys.exit(0 if all(screen(ox + dev(117 + px), oy + dev(113 + py)) == picture.getpixel((px, py))
                  for px, py in ((0, 0), (w - 1, h - 1))) else 1)
PY
}

# Waits until the window with id $1 shows the picture $2 at the
# workspace's place: the program has started and painted.
wait_shown() {
  local ox oy
  read -r ox oy < <(window_origin "$1")
  wait_until picture_shown "$2" "$ox" "$oy" || { echo "FAIL: the picture is not shown" >&2; return 1; }
}

# Waits until every file named exists (files are written whole, under a
# temporary name first, so one that exists is complete).
wait_files() {
  local f
  for f in "$@"; do
    wait_until test -f "$f" || { echo "FAIL: no file $f" >&2; return 1; }
  done
}

# Waits for a visible window of process $1 other than the window $2 (a
# dialog it opened); prints its id.
wait_other_window() {
  local w
  for _ in $(seq 100); do
    for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
      [[ "$w" != "$2" ]] && { echo "$w"; return 0; }
    done
    sleep 0.1
  done
  echo "FAIL: no second window" >&2; return 1
}
