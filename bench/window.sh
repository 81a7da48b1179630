#!/usr/bin/env bash
# The window with a large picture, under Xvfb: how long the real program
# takes from its start until its workspace shows an N x N JPEG named on the
# command line, against the time our JPEG reader takes to read the same file
# into a new picture (kerfa_bench's BM_DecodeJpegFile) and the time
# libjpeg-turbo's djpeg takes to decode it to nothing, in wall time and in CPU time
# (user + system: on a busy machine the wall time is mostly waiting for a
# core); and the window's resident
# memory then (VmRSS) and at its peak (VmHWM), against the picture's bytes
# (3 a pixel). Then one paint of the workspace at 800 %, 100 % and 25 % over
# a 12000 x 9000 picture (kerfa_bench's BM_PaintView).
#
#   bench/window.sh [--build DIR] [--side N] [--runs N] [--no-paint]
#
# DIR holds kerfa and kerfa_bench (configure it with -DKERFA_BENCH=ON);
# default build/. N defaults to 8000, RUNS to 3 (medians
# are printed, with the load average, since other work on the machine
# shows in every figure). Needs Xvfb, djpeg, ImageMagick
# (/usr/bin/convert) and Pillow (/usr/bin/python3).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build"
SIDE=8000
RUNS=3
PAINT=1
while (($#)); do
  case "$1" in
    --build) BUILD=$(cd "$2" && pwd); shift 2 ;;
    --side) SIDE=$2; shift 2 ;;
    --runs) RUNS=$2; shift 2 ;;
    --no-paint) PAINT=0; shift ;;
    *) sed -n '2,/^set /{/^#/p}' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 2 ;;
  esac
done

# The end-to-end tests' private Xvfb display (start_display, stop_all).
source "$ROOT/tests/e2e/lib.sh"
WORK=$(mktemp -d)
trap 'stop_all; rm -rf "$WORK"' EXIT

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"

# A smooth picture with noise, as a photo: the JPEG holds real detail.
JPEG="$WORK/big.jpg"
/usr/bin/convert -size "${SIDE}x${SIDE}" gradient:'#d02010-#1040e0' \
  -attenuate 0.4 +noise Gaussian -quality 90 "$JPEG"
echo "picture: ${SIDE} x ${SIDE} JPEG, $(stat -c %s "$JPEG") bytes in the file," \
  "$((SIDE * SIDE * 3)) bytes of pixels"

# Decoding alone.
for _ in $(seq "$RUNS"); do
  /usr/bin/time -f "%e %U %S" djpeg -outfile /dev/null "$JPEG" 2>&1 >/dev/null | tail -1
done >"$WORK/decodes"
DECODE=$(cut -d' ' -f1 "$WORK/decodes" | median)
DECODE_CPU=$(awk '{ print $2 + $3 }' "$WORK/decodes" | median)
echo "decode (djpeg): ${DECODE} s, CPU ${DECODE_CPU} s (medians of $RUNS)"
KERFA_BENCH_JPEG="$JPEG" "$BUILD/kerfa_bench" --benchmark_filter='^BM_DecodeJpegFile' \
  --benchmark_repetitions="$RUNS" --benchmark_format=csv 2>/dev/null >"$WORK/ours"
# The median row: name, iterations, real time, CPU time (milliseconds).
OURS=$(awk -F, '/_median"/ { print $3 / 1000 }' "$WORK/ours")
OURS_CPU=$(awk -F, '/_median"/ { print $4 / 1000 }' "$WORK/ours")
echo "decode (ours, into a new picture): ${OURS} s, CPU ${OURS_CPU} s (medians of $RUNS)"

# The expected top-left corner of the picture, as the library decodes it.
djpeg -outfile "$WORK/big.ppm" "$JPEG"
/usr/bin/python3 - "$WORK/big.ppm" >"$WORK/corner" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1])
print(" ".join("%d,%d,%d" % im.getpixel((x, y)) for x, y in ((0, 0), (40, 0), (0, 40), (40, 40))))
PY
rm -f "$WORK/big.ppm"

start_display
trap 'stop_all; rm -rf "$WORK"' EXIT

# One start of the window: seconds until the workspace shows the picture's
# corner, the CPU seconds the program used until then, then VmRSS and VmHWM
# in bytes; the window is closed afterwards.
show_once() {
  /usr/bin/python3 - "$BUILD/kerfa" "$JPEG" "$(cat "$WORK/corner")" <<'PY'
import ctypes, os, subprocess, sys, time

program, picture, corner = sys.argv[1], sys.argv[2], sys.argv[3]
expected = [tuple(int(c) for c in p.split(",")) for p in corner.split()]
offsets = [(0, 0), (40, 0), (0, 40), (40, 40)]

x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XGetImage.restype = ctypes.c_void_p
x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                        ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x.XGetPixel.restype = ctypes.c_ulong
x.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
x.XDestroyImage.argtypes = [ctypes.c_void_p]
display = x.XOpenDisplay(None)
root = x.XDefaultRootWindow(display)

def pixel(px, py):
    image = x.XGetImage(display, root, px, py, 1, 1, 0xFFFFFFFF, 2)  # ZPixmap
    if not image:
        return None
    v = x.XGetPixel(image, 0, 0)
    x.XDestroyImage(image)
    return ((v >> 16) & 255, (v >> 8) & 255, v & 255)

def status(pid):
    values = {}
    for line in open(f"/proc/{pid}/status"):
        key, _, rest = line.partition(":")
        if key in ("VmRSS", "VmHWM"):
            values[key] = int(rest.split()[0]) * 1024
    return values

class Attributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
                ("visual", ctypes.c_void_p), ("root", ctypes.c_ulong), ("c_class", ctypes.c_int),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]

x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                         ctypes.POINTER(ctypes.c_ulong),
                         ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                         ctypes.POINTER(ctypes.c_uint)]
x.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(Attributes)]
x.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                    ctypes.c_int, ctypes.c_int, ctypes.POINTER(ctypes.c_int),
                                    ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong)]
x.XFree.argtypes = [ctypes.c_void_p]

# The program's window once it is mapped and titled "Kerfa", asked of the
# server in this process: spawning a search tool on every poll would take
# a core from the program being measured.
def shown_window():
    root_back, parent = ctypes.c_ulong(), ctypes.c_ulong()
    children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
    if not x.XQueryTree(display, root, ctypes.byref(root_back), ctypes.byref(parent),
                        ctypes.byref(children), ctypes.byref(count)):
        return None
    found = None
    for i in range(count.value):
        name = ctypes.c_char_p()
        if x.XFetchName(display, children[i], ctypes.byref(name)) and name.value:
            titled = name.value == b"Kerfa"
            x.XFree(name)
            attributes = Attributes()
            if titled and x.XGetWindowAttributes(display, children[i], ctypes.byref(attributes)) \
                    and attributes.map_state == 2:  # IsViewable
                found = children[i]
                break
    if children:
        x.XFree(children)
    return found

start = time.monotonic()
app = subprocess.Popen([program, picture], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
window = None
while window is None:
    if app.poll() is not None:
        sys.exit("the program ended before it showed its window")
    window = shown_window()
    if window is None:
        time.sleep(0.005)
ox, oy, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
x.XTranslateCoordinates(display, window, root, 0, 0, ctypes.byref(ox), ctypes.byref(oy),
                        ctypes.byref(child))
ox, oy = ox.value, oy.value
left, top = ox + 117, oy + 113  # the workspace's place in the window
deadline = time.monotonic() + 120
while True:
    shown = [pixel(left + dx, top + dy) for dx, dy in offsets]
    if all(s and all(abs(a - b) <= 3 for a, b in zip(s, e)) for s, e in zip(shown, expected)):
        break
    if time.monotonic() > deadline:
        app.kill()
        sys.exit(f"the picture never showed: {shown} against {expected}")
    time.sleep(0.002)
elapsed = time.monotonic() - start
fields = open(f"/proc/{app.pid}/stat").read().rsplit(")", 1)[1].split()
cpu = (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
memory = status(app.pid)
app.terminate()
app.wait()
print(f"{elapsed:.3f} {cpu:.2f} {memory['VmRSS']} {memory['VmHWM']}")
PY
}

: >"$WORK/shows"
for _ in $(seq "$RUNS"); do show_once >>"$WORK/shows"; done
SHOW=$(cut -d' ' -f1 "$WORK/shows" | median)
SHOW_CPU=$(cut -d' ' -f2 "$WORK/shows" | median)
RSS=$(cut -d' ' -f3 "$WORK/shows" | median)
HWM=$(cut -d' ' -f4 "$WORK/shows" | median)
BYTES=$((SIDE * SIDE * 3))
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo "shown: ${SHOW} s, CPU ${SHOW_CPU} s (medians of $RUNS): against our decode" \
  "$(ratio "$SHOW" "$OURS") x, CPU $(ratio "$SHOW_CPU" "$OURS_CPU") x;" \
  "against djpeg $(ratio "$SHOW" "$DECODE") x, CPU $(ratio "$SHOW_CPU" "$DECODE_CPU") x"
echo "memory once shown: VmRSS $((RSS / 1048576)) MiB = $(ratio "$RSS" "$BYTES") x the picture's bytes;" \
  "peak VmHWM $((HWM / 1048576)) MiB = $(ratio "$HWM" "$BYTES") x"
echo "load average now $(cut -d' ' -f1-3 /proc/loadavg)"

if ((PAINT)); then
  "$BUILD/kerfa_bench" --benchmark_filter='BM_PaintView' --benchmark_repetitions="$RUNS" \
    --benchmark_report_aggregates_only=true
fi
