#!/usr/bin/env bash
# The skins as the real window shows them. Light and dark: every caption
# stands out from its face by a contrast of at least 4.5:1 (WCAG AA, from
# the relative luminance of the caption's strongest pixel and the face's
# most common colour), and the dark banner's mean brightness is below a
# third of white. At QT_SCALE_FACTOR=2 the captions are drawn at the
# screen's resolution: the "Cut" button and the "Target" caption hold 2 x 2
# blocks of device pixels that are not one colour.
BUILD=${1:?build folder}
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/lib.sh"

WORK=$(mktemp -d)
trap 'stop_all; rm -rf "$WORK"' EXIT
export KERFA_E2E_SCREEN=2560x2048x24
start_display
mkdir -p "$XDG_CONFIG_HOME/Nolvik"

# Shows the window with SKIN (and the environment given) and writes its
# picture to NAME.png.
shoot() {
  local skin=$1 name=$2
  shift 2
  printf '[MainForm]\nInfoPanel=0\nZoomPanel=0\n[Appearance]\nSkin=%s\n' "$skin" \
    >"$XDG_CONFIG_HOME/Nolvik/Kerfa.ini"
  env "$@" "$BUILD/kerfa" >"$WORK/$name.log" 2>&1 &
  APP_PID=$!
  local wid
  wid=$(wait_window Kerfa)
  sleep 1
  xdotool mousemove 2000 2000
  sleep 0.5
  import -window "$wid" "$WORK/$name.png"
  kill "$APP_PID"
  wait "$APP_PID" 2>/dev/null || true
  APP_PID=""
}

shoot light light
shoot dark dark
shoot light double QT_SCALE_FACTOR=2

/usr/bin/python3 - "$WORK" <<'PY'
import sys
from collections import Counter
from PIL import Image
work = sys.argv[1]
def fail(msg): print("FAIL:", msg); sys.exit(1)

def luminance(c):
    def lin(v):
        v /= 255
        return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = (lin(v) for v in c[:3])
    return 0.2126 * r + 0.7152 * g + 0.0722 * b

def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)

# Every caption of the window, as x, y, width, height around it (layout
# pixels of the client area): the face is the rectangle's commonest colour.
captions = {
    "Target": (4, 40, 48, 14), "Picture": (60, 40, 48, 14),
    "Save grid": (4, 97, 48, 14), "Load grid": (60, 97, 48, 14),
    "Cut": (163, 6, 42, 17), "Clear grid": (236, 6, 42, 17),
    "Clear selected": (309, 6, 42, 17), "Options": (383, 6, 42, 17),
    "Help": (458, 6, 42, 17), "Clear": (7, 378, 39, 15),
    "Kerfa": (326, 31, 50, 20), "image slicer": (382, 38, 62, 13),
    "GRID BANKS": (50, 170, 14, 126), "Left: store": (3, 351, 60, 11),
    "Right: recall": (3, 362, 70, 11), "all banks": (3, 401, 60, 11),
    "Left:": (338, 72, 30, 11), "Top:": (416, 72, 28, 11),
    "Width:": (338, 84, 30, 11), "Height:": (410, 84, 34, 11),
    "Name:": (338, 96, 30, 11), "X:": (338, 54, 30, 11),
    "Zoom": (159, 60, 28, 11), "10": (183, 86, 14, 8), "100": (227, 86, 18, 8),
    "500": (273, 86, 18, 8), "counter": (216, 60, 40, 11),
}
banks = {1: (121, 14), 2: (146, 13), 3: (168, 13), 4: (193, 11), 5: (216, 10),
         6: (239, 11), 7: (262, 11), 8: (286, 10), 9: (309, 9), 0: (333, 10)}
for n, (top, h) in banks.items():
    captions[f"bank {n}"] = (14, top + 1, 14, h - 2)

for skin in ("light", "dark"):
    img = Image.open(f"{work}/{skin}.png").convert("RGB")
    for name, (x, y, w, h) in captions.items():
        pixels = [img.getpixel((x + i, y + j)) for j in range(h) for i in range(w)]
        face = Counter(pixels).most_common(1)[0][0]
        best = max(contrast(p, face) for p in pixels)
        if best < 4.5:
            fail(f"{skin}: the caption {name} has a contrast of {best:.2f}:1 on {face}")
    banner = [img.getpixel((112 + i, j)) for j in range(107) for i in range(453)]
    mean = sum(sum(p) for p in banner) / (3 * len(banner))
    print(f"{skin}: banner mean brightness {mean:.1f}")
    if skin == "dark" and not mean < 255 / 3:
        fail(f"the dark banner's mean brightness is {mean:.1f}, not below 85")

# At twice the size, 2 x 2 blocks (from the client area's corner) that are
# not one colour: a picture made larger pixel by pixel has none.
img = Image.open(f"{work}/double.png").convert("RGB")
if img.size[0] < 2 * 694 - 16:
    fail(f"the window is {img.size} at QT_SCALE_FACTOR=2")
for name, (x, y, w, h) in (("Cut", (161, 4, 46, 21)), ("Target", (4, 40, 48, 14))):
    mixed = 0
    for j in range(h):
        for i in range(w):
            block = {img.getpixel((2 * (x + i) + a, 2 * (y + j) + b))
                     for a in (0, 1) for b in (0, 1)}
            mixed += len(block) > 1
    print(f"{name}: {mixed} of {w * h} blocks hold more than one colour")
    if mixed < w * h // 20:
        fail(f"the {name} caption is enlarged pixel by pixel ({mixed} mixed blocks)")
print("PASS: captions legible in both skins and sharp at twice the size")
PY
