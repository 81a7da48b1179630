#!/bin/sh
# Regenerates fuzz/corpus/Gif: small seeds written by ImageMagick, giflib's
# gifbuild and Pillow (plain, interlaced, local table, transparency, two
# images, code sizes 2 and 8), plus truncated and damaged copies of them.
set -e
out=$(dirname "$0")/corpus/Gif
mkdir -p "$out"
im=/usr/bin/convert
$im -size 9x6 gradient:red-blue -colors 4 "$out/im4.gif"
$im -size 13x11 gradient:red-blue -colors 200 -interlace GIF "$out/im200-interlaced.gif"
$im -size 8x5 gradient:red-blue -colors 8 -transparent red "$out/im-transparent.gif"
$im -size 6x4 xc:red -size 6x4 xc:blue "$out/im-two-images.gif"
gifbuild > "$out/giflib-local.gif" <<'TXT'
screen width 5
screen height 4
screen colors 2
screen background 1
screen map
 rgb 1 2 3 is 0
 rgb 4 5 6 is 1
end
graphics control
 disposal mode 2
 user input flag off
 delay 7
 transparent index 2
end
image
image left 0
image top 0
image interlaced
image map
 rgb 255 0 0 is a
 rgb 0 0 255 is b
 rgb 128 0 128 is c
 rgb 0 200 0 is d
end
image bits 5 by 4
abcda
ccccb
bdabd
dcbaa
TXT
/usr/bin/python3 - "$out" <<'PY'
import struct, sys
from PIL import Image
out = sys.argv[1]
im = Image.new("P", (17, 9))
im.putpalette(bytes(range(48)))
im.putdata([(x * y) % 16 for y in range(9) for x in range(17)])
im.save(f"{out}/pillow16.gif")
def load(name):
    return bytearray(open(f"{out}/{name}", "rb").read())
def save(name, data):
    open(f"{out}/{name}", "wb").write(bytes(data))
def image_at(d):
    return d.index(b"\x2c", 13 + (3 << ((d[10] & 7) + 1) if d[10] & 0x80 else 13))
for name in ["im4", "im200-interlaced", "giflib-local", "pillow16"]:
    d = load(name + ".gif")
    save(name + "-cut.gif", d[: len(d) * 2 // 3])
    save(name + "-header-cut.gif", d[:11])
    at = image_at(d)
    e = bytearray(d); e[at + 10 + (3 << ((e[at + 9] & 7) + 1) if e[at + 9] & 0x80 else 0)] = 12
    save(name + "-codesize12.gif", e)
    e = bytearray(d); struct.pack_into("<HH", e, at + 5, 65535, 65535)
    save(name + "-huge.gif", e)
    e = bytearray(d); e[-3] ^= 0xFF
    save(name + "-flipped.gif", e)
d = load("im4.gif"); d[10] &= 0x7F; save("no-table.gif", d[:13] + d[13 + 3 * 4:])
d = load("im4.gif"); d[2] = ord("X"); save("gix.gif", d)
d = load("pillow16.gif"); save("no-trailer.gif", d[:-1])
PY
