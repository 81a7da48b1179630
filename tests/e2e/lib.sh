# Shared by the end-to-end tests: a private Xvfb display and screenshots.
# Usage: source lib.sh; start_display; ... ; (stopped on exit)

set -euo pipefail

start_display() {
  command -v Xvfb >/dev/null || { echo "SKIP: Xvfb not installed"; exit 0; }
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

stop_all() {
  [[ -n "${APP_PID:-}" ]] && kill "$APP_PID" 2>/dev/null || true
  [[ -n "${XVFB_PID:-}" ]] && kill "$XVFB_PID" 2>/dev/null || true
  [[ -n "${XDG_RUNTIME_DIR:-}" ]] && rm -rf "$XDG_RUNTIME_DIR"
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
