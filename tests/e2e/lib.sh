# Shared by the end-to-end tests: a private Xvfb display and screenshots.
# Usage: source lib.sh; start_display; ... ; (stopped on exit)

set -euo pipefail

start_display() {
  command -v Xvfb >/dev/null || { echo "SKIP: Xvfb not installed"; exit 0; }
  # Xvfb picks a free display itself and writes its number when it is ready,
  # so tests of several checkouts never race for the same display.
  local numfile
  numfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$numfile" >/dev/null 2>&1 &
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
