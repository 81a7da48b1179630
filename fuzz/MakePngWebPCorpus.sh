#!/bin/sh
# Regenerates fuzz/corpus/Png and fuzz/corpus/WebP: small seeds of every PNG
# colour type, bit depth and interlace method and of every WebP kind,
# written by ImageMagick, Pillow, cwebp and img2webp, plus truncated,
# damaged and oversized copies of them.
set -e
here=$(dirname "$0")
png="$here/corpus/Png"
webp="$here/corpus/WebP"
mkdir -p "$png" "$webp"
im=/usr/bin/convert
grey="-size 9x7 gradient: -colorspace Gray"
colour="-size 9x9 plasma:fractal -seed 5"
alpha="-size 9x9 gradient:red-blue ( -size 9x9 gradient:black-white -rotate 90 ) -alpha off -compose CopyOpacity -composite"
for d in 1 2 4 8 16; do
  $im $grey -depth $d -define png:bit-depth=$d -define png:color-type=0 "PNG:$png/grey$d.png"
done
$im $grey -depth 1 -define png:bit-depth=1 -define png:color-type=0 -interlace PNG "PNG:$png/grey1-interlaced.png"
$im -size 9x9 gradient:white-black \( -size 9x9 gradient:black-white -rotate 90 \) -alpha off \
  -compose CopyOpacity -composite -depth 16 -define png:bit-depth=16 -define png:color-type=4 \
  "PNG:$png/grey-alpha16.png"
$im $colour "PNG24:$png/rgb8.png"
$im $colour "PNG48:$png/rgb16.png"
$im $alpha -interlace PNG "PNG64:$png/rgba16-interlaced.png"
$im $alpha "PNG32:$png/rgba8.png"
$im $colour -colors 16 -define png:bit-depth=4 -define png:color-type=3 "PNG:$png/palette4.png"
$im $colour -density 300 -units PixelsPerInch "PNG8:$png/palette8-phys.png"
/usr/bin/python3 - "$png" <<'PY'
import sys
from PIL import Image
out = sys.argv[1]
im = Image.new("P", (5, 4))
im.putpalette([v for i in range(4) for v in (i * 60, 255 - i * 60, 90)])
im.putdata([(x + y) % 4 for y in range(4) for x in range(5)])
im.save(f"{out}/palette-trns.png", transparency=bytes([0, 128, 255]))
im = Image.new("RGB", (5, 4), (10, 20, 30))
im.putpixel((2, 2), (200, 100, 50))
im.save(f"{out}/rgb-key.png", transparency=(10, 20, 30))
PY
cwebp -quiet -lossless "$png/rgb8.png" -o "$webp/lossless.webp"
cwebp -quiet -q 60 "$png/rgb8.png" -o "$webp/lossy.webp"
cwebp -quiet -lossless -exact "$png/rgba8.png" -o "$webp/lossless-alpha.webp"
cwebp -quiet -q 60 "$png/rgba8.png" -o "$webp/lossy-alpha.webp"
img2webp -lossless "$png/rgba8.png" -d 50 -lossy "$png/rgb8.png" -o "$webp/animation.webp" >/dev/null
/usr/bin/python3 - "$png" "$webp" <<'PY'
import struct, sys, zlib
png, webp = sys.argv[1], sys.argv[2]
def load(path):
    return bytearray(open(path, "rb").read())
def save(path, data):
    open(path, "wb").write(bytes(data))
for name in ["rgb8", "rgba16-interlaced", "palette-trns"]:
    d = load(f"{png}/{name}.png")
    save(f"{png}/{name}-cut.png", d[: len(d) * 2 // 3])
    save(f"{png}/{name}-header-cut.png", d[:30])
    f = bytearray(d)
    for i in range(40, len(f) - 12, 5): f[i] ^= 0x5A
    save(f"{png}/{name}-flipped.png", f)
d = load(f"{png}/rgb8.png")
def with_ihdr(d, w, h):
    d = bytearray(d)
    d[16:24] = struct.pack(">II", w, h)
    d[29:33] = struct.pack(">I", zlib.crc32(bytes(d[12:29])))
    return d
save(f"{png}/huge.png", with_ihdr(d, 10000, 10000))
save(f"{png}/too-wide.png", with_ihdr(d, 1 << 31 - 1, 1))
save(f"{png}/empty.png", b"")
save(f"{png}/signature-only.png", d[:8])
for name in ["lossless", "lossy", "lossy-alpha", "animation"]:
    d = load(f"{webp}/{name}.webp")
    save(f"{webp}/{name}-cut.webp", d[: len(d) // 2])
    save(f"{webp}/{name}-header-cut.webp", d[:20])
    f = bytearray(d)
    for i in range(24, len(f), 6): f[i] ^= 0x5A
    save(f"{webp}/{name}-flipped.webp", f)
d = load(f"{webp}/lossless.webp")
bits = struct.unpack("<I", d[21:25])[0]
bits = (bits & ~0x0FFFFFFF) | 15999 | 15999 << 14
d[21:25] = struct.pack("<I", bits)
save(f"{webp}/huge.webp", d)
save(f"{webp}/empty.webp", b"")
save(f"{webp}/riff-only.webp", b"RIFF\x04\x00\x00\x00WEBP")
PY
