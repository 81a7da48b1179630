#!/usr/bin/env bash
# A whole slicing job with the real mouse in the real window: two horizontal
# lines and a vertical one are drawn, the grid is locked with the lock
# button, two boxes are selected and cut with a right click on the cut
# button into a name typed in the save dialog; the written files must be
# exactly those boxes (compared with ImageMagick's crops). Then the zoom
# slider's thumb is dragged (the picture is drawn larger), a scroll bar
# arrow is held (the view moves), and the grid goes into bank 3, is cleared
# and comes back from the bank. KERFA_SCREENSHOT, when set, names a file
# for a picture of the window with its grid and selected boxes.
# Under QT_SCALE_FACTOR (1.5, 2) every place below, in layout pixels, is
# that many device pixels; KERFA_E2E_SKIN=dark runs it with the dark skin.
BUILD=${1:?build folder}
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/lib.sh"

WORK=$(mktemp -d)
trap 'stop_all; rm -rf "$WORK"' EXIT
# Red follows x, green follows y, blue is 128 everywhere: every pixel tells
# where it came from, and an inverted one (a grid line) has blue 127.
/usr/bin/python3 - "$WORK/picture.bmp" <<'PY'
import sys
from PIL import Image
im = Image.new("RGB", (200, 120))
im.putdata([(x, 2 * y, 128) for y in range(120) for x in range(200)])
im.save(sys.argv[1])
PY

# Twice the scale, as a whole number, and the device offset of a layout
# offset (Qt rounds a device position to the nearest layout pixel).
S2=$(awk -v s="${QT_SCALE_FACTOR:-1}" 'BEGIN { printf "%d", 2 * s + 0.5 }')
dev() { echo $((($1 * S2 + 1) / 2)); }
export KERFA_E2E_SCREEN="$(dev 1280)x$(dev 1024)x24"
start_display
# The zoom slider sits on the second info panel, which a first run folds.
mkdir -p "$XDG_CONFIG_HOME/Nolvik"
printf '[MainForm]\nInfoPanel=0\nZoomPanel=0\n[Appearance]\nSkin=%s\n' \
  "${KERFA_E2E_SKIN:-light}" >"$XDG_CONFIG_HOME/Nolvik/Kerfa.ini"
"$BUILD/kerfa" "$WORK/picture.bmp" >"$WORK/log" 2>&1 &
APP_PID=$!
WID=$(wait_window Kerfa)
wait_shown "$WID" "$WORK/picture.bmp"
read -r OX OY < <(window_origin "$WID")
# The workspace may grow to the window's outer size less 141 x 162 (the
# outer size is the client's plus an 8 x 27 frame).
read -r CW CH < <(xwininfo -id "$WID" | awk '/^  Width:/{w=$2} /^  Height:/{h=$2} END{print w, h}')
MW=$((CW * 2 / S2 + 8 - 141))
MH=$((CH * 2 / S2 + 27 - 162))
at() { xdotool mousemove $((OX + $(dev "$1"))) $((OY + $(dev "$2"))); sleep 0.15; }
click() { at "$1" "$2"; xdotool click "${3:-1}"; sleep 0.3; }
shot() { sleep 0.4; import -window root "$WORK/$1"; }
fail() { echo "FAIL: $*"; cat "$WORK/log"; exit 1; }

# The workspace is at (117, 113). Left presses draw horizontal lines, a
# right press a vertical one; each is dragged a little and put down.
for Y in 40 80; do
  at 217 $((113 + Y - 4)); xdotool mousedown 1
  at 218 $((113 + Y - 2)); at 217 $((113 + Y)); xdotool mouseup 1
done
at $((117 + 116)) 173; xdotool mousedown 3
at $((117 + 118)) 173; at $((117 + 120)) 173; xdotool mouseup 3
at 5 440
# The lock button sits one pixel beyond the picture's corner (17 x 22).
click $((117 + 200 + 1 + 8)) $((113 + 120 + 1 + 11))
# Two boxes: [0,120) x [0,40) and [120,200) x [80,120).
click $((117 + 60)) $((113 + 20))
click $((117 + 160)) $((113 + 100))
at 5 440
shot selected.png
[[ -n "${KERFA_SCREENSHOT:-}" ]] && import -window "$WID" "$KERFA_SCREENSHOT"

# A right click on the cut button asks for a target in the save dialog.
click $((161 + 23)) $((4 + 10)) 3
DIALOG=$(wait_other_window "$APP_PID" "$WID") || fail "no save dialog"
xdotool windowfocus --sync "$DIALOG" 2>/dev/null || true
xdotool type --delay 30 "$WORK/pic.bmp"
xdotool key Return
two_cut() { [[ $(ls "$WORK"/pic0*.bmp 2>/dev/null | wc -l) -ge 2 ]]; }
wait_until two_cut || true
[[ ! -e "$WORK/pic.bmp" ]] || fail "the target name itself was written"
/usr/bin/convert "$WORK/picture.bmp" -crop 120x40+0+0 +repage "$WORK/crop_a.png"
/usr/bin/convert "$WORK/picture.bmp" -crop 80x40+120+80 +repage "$WORK/crop_b.png"

# The zoom slider (171, 74): its thumb sits 45 pixels after the 15-pixel
# back arrow; it is dragged 30 pixels to the right and let go.
shot before_zoom.png
at $((171 + 64)) 80; xdotool mousedown 1
for D in 5 10 15 20 25 30; do at $((171 + 64 + D)) 80; done
sleep 0.3; xdotool mouseup 1
at 5 440
shot zoomed.png

# The horizontal bar lies under the workspace, which the enlarged picture
# now fills; its forward arrow (22 wide) is held for a second.
BAR_Y=$((113 + MH + 9))
at $((117 + MW - 8)) $BAR_Y; xdotool mousedown 1; sleep 1; xdotool mouseup 1
at 5 440
shot scrolled.png

# Bank 3 (3, 168, 28 x 13) keeps the grid; "Clear grid" (234, 4) clears
# it; a right click on the checked bank button brings it back.
click $((3 + 14)) $((168 + 6))
click $((234 + 23)) $((4 + 10))
at 5 440
shot cleared.png
click $((3 + 14)) $((168 + 6)) 3
at 5 440
shot recalled.png

/usr/bin/python3 - "$WORK" "$OX" "$OY" "$MW" "$MH" "$S2" <<'PY'
import glob, os, sys
from PIL import Image
work, ox, oy = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
W, H, s2 = int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6])
def load(name): return Image.open(os.path.join(work, name)).convert("RGB")
def fail(msg): print("FAIL:", msg); sys.exit(1)
class Shot:
    """A screenshot read at the workspace's layout pixels (the first device
    pixel of each)."""
    def __init__(self, name): self.img = load(name)
    def getpixel(self, p):
        x, y = p
        return self.img.getpixel((ox + (x * s2) // 2, oy + (y * s2) // 2))
left, top = 117, 113

files = sorted(glob.glob(os.path.join(work, "pic0*.bmp")))
if len(files) != 2: fail(f"expected two boxes on disk, found {files}")
crops = [load("crop_a.png"), load("crop_b.png")]
for f in files:
    got = Image.open(f).convert("RGB")
    if not any(got.size == c.size and list(got.getdata()) == list(c.getdata()) for c in crops):
        fail(f"{os.path.basename(f)} ({got.size}) is none of the selected boxes")
names = sorted(os.path.basename(f) for f in files)
print("boxes written:", names)

# Zoomed: the workspace is wider than the picture at 100 %; along a row
# of unselected boxes every pixel is picture (blue 128, 127 where a line
# inverts it), across the window. Row 200 lies in such boxes at any zoom the
# drag can give.
before, zoomed = Shot("before_zoom.png"), Shot("zoomed.png")
row = top + 200
if before.getpixel((left + 300, top + 20))[2] == 128: fail("picture already wide before the zoom")
wide = [x for x in range(0, W, 7) if zoomed.getpixel((left + x, row))[2] != 128
        and zoomed.getpixel((left + x, row))[2] != 127]
if wide: fail(f"zoomed row not picture at x {wide[:8]}")
# Larger: the picture's 200 columns now span the whole workspace, so the
# red channel grows more slowly across the row.
reds = [zoomed.getpixel((left + x, row))[0] for x in (0, W - 1)]
if not reds[1] < 200: fail(f"picture not enlarged (red {reds})")

# Scrolled: the first column now shows a later part of the picture.
scrolled = Shot("scrolled.png")
r0, r1 = (im.getpixel((left + 1, row))[0] for im in (zoomed, scrolled))
if abs(r1 - r0) <= 5: fail(f"the view did not scroll (red {r0} -> {r1})")

# Bank: after the clear no line is left; after the recall the lines are
# back: whole rows (and a column) inverted against the cleared view.
cleared, recalled = Shot("cleared.png"), Shot("recalled.png")
def inv(p): return tuple(255 - c for c in p)
rows = [y for y in range(H)
        if sum(recalled.getpixel((left + x, top + y)) == inv(cleared.getpixel((left + x, top + y)))
               for x in range(0, W, 3)) > 0.9 * len(range(0, W, 3))]
cols = [x for x in range(W)
        if sum(recalled.getpixel((left + x, top + y)) == inv(cleared.getpixel((left + x, top + y)))
               for y in range(0, H, 3)) > 0.9 * len(range(0, H, 3))]
if len(rows) < 2 or len(cols) < 1: fail(f"lines not back after the recall (rows {rows}, columns {cols})")
if any(cleared.getpixel((left + x, top + y))[2] == 127 for y in range(0, H, 2) for x in range(0, W, 5)):
    fail("a line was left after clearing the grid")
print("PASS: cut, zoom, scroll and bank with the real mouse")
PY
