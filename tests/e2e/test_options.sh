#!/usr/bin/env bash
# The options dialog opened from its button: a JPEG quality of 80 and the
# drop type .jpg, OK; boxes cut to a .jpg target carry that quality; the
# settings file keeps both across a restart.
BUILD=${1:?build folder}
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/lib.sh"

WORK=$(mktemp -d)
trap 'stop_all; rm -rf "$WORK"' EXIT
/usr/bin/convert -size 200x120 gradient:orange-navy -type TrueColor "BMP3:$WORK/picture.bmp"

start_display
INI="$XDG_CONFIG_HOME/Nolvik/Kerfa.ini"
fail() { echo "FAIL: $*"; cat "$WORK/log"; [[ -f "$INI" ]] && cat "$INI"; exit 1; }

"$BUILD/kerfa" "$WORK/picture.bmp" >"$WORK/log" 2>&1 &
APP_PID=$!
WID=$(wait_window Kerfa)
wait_shown "$WID" "$WORK/picture.bmp"
read -r OX OY < <(window_origin "$WID")

click_at() {
  xdotool mousemove "$1" "$2"
  sleep 0.2
  xdotool click 1
  sleep 0.3
}

# The options button.
click_at $((OX + 381 + 23)) $((OY + 4 + 10))
DID=$(wait_window "Kerfa options") || fail "no options dialog"
sleep 0.5
read -r DX DY < <(window_origin "$DID")
# Focus the quality slider (JPEG group at 0,124; slider at 48,16), then
# from 0 five page steps of 5 up and one tick at a time to 80.
click_at $((DX + 48 + 94)) $((DY + 124 + 16 + 8))
xdotool key Home
for _ in $(seq 16); do xdotool key Prior; done
# The .jpg drop type (drag and drop group at 0,168; button at 84,52).
click_at $((DX + 84 + 6)) $((DY + 168 + 52 + 8))
# OK.
click_at $((DX + 52 + 37)) $((DY + 296 + 12))
dialog_gone() { ! xdotool search --onlyvisible --name "^Kerfa options\$" >/dev/null 2>&1; }
wait_until dialog_gone || fail "the dialog did not close"

# A horizontal line at row 70 makes two boxes; lock; the cut button (left)
# cuts every unselected box and asks for the target first.
WX=$((OX + 117))
WY=$((OY + 113))
xdotool mousemove $((WX + 100)) $((WY + 70))
sleep 0.2
xdotool click 1
sleep 0.3
click_at $((WX + 200 + 1 + 8)) $((WY + 120 + 1 + 11))
click_at $((OX + 161 + 23)) $((OY + 4 + 10))
DIALOG=$(wait_other_window "$APP_PID" "$WID") || fail "no save dialog"
xdotool windowfocus --sync "$DIALOG" 2>/dev/null || true
xdotool type --delay 20 "$WORK/cut.jpg"
xdotool key Return
wait_files "$WORK/cut0000.jpg" "$WORK/cut0001.jpg" || true
[[ -f "$WORK/cut0000.jpg" && -f "$WORK/cut0001.jpg" ]] || fail "no boxes cut: $(ls "$WORK")"
for f in cut0000 cut0001; do
  Q=$(/usr/bin/identify -format %Q "$WORK/$f.jpg")
  [[ "$Q" == 80 ]] || fail "$f.jpg has quality $Q, not 80"
done

close_window "$WID"
wait_exit "$APP_PID"
grep -qx "JPGQuality=80" "$INI" && grep -qx "DropExt=.jpg" "$INI" || fail "options not stored"
# Started again and closed: what it read is what it writes back.
"$BUILD/kerfa" >>"$WORK/log" 2>&1 &
APP_PID=$!
WID=$(wait_window Kerfa)
close_window "$WID"
wait_exit "$APP_PID"
APP_PID=
grep -qx "JPGQuality=80" "$INI" && grep -qx "DropExt=.jpg" "$INI" || fail "options lost after a restart"
echo "PASS: options set in the dialog shape the cut files and survive a restart"
