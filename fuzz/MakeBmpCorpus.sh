#!/bin/sh
# Regenerates fuzz/corpus/Bmp: small seeds written by ImageMagick in the
# common BMP variants, plus truncated and damaged copies of them.
set -e
out=$(dirname "$0")/corpus/Bmp
mkdir -p "$out"
im=/usr/bin/convert
src="-size 9x6 gradient:red-blue"
$im $src -type bilevel BMP3:"$out/bilevel.bmp"
$im $src -colors 12 BMP3:"$out/pal4.bmp"
$im $src -colors 40 -compress RLE BMP3:"$out/rle8.bmp"
$im $src -colors 40 BMP2:"$out/os2.bmp"
$im $src -define bmp:subtype=RGB565 BMP:"$out/rgb565.bmp"
$im $src BMP3:"$out/rgb24.bmp"
$im $src -alpha set BMP:"$out/rgba32.bmp"
/usr/bin/python3 - "$out" <<'PY'
import struct, sys
out = sys.argv[1]
def load(name):
    return bytearray(open(f"{out}/{name}", "rb").read())
def save(name, data):
    open(f"{out}/{name}", "wb").write(bytes(data))
for name in ["rle8", "rgb24", "pal4"]:
    d = load(name + ".bmp")
    save(name + "-cut.bmp", d[: len(d) * 2 // 3])
    save(name + "-header-cut.bmp", d[:30])
d = load("rgb24.bmp"); struct.pack_into("<i", d, 22, -6); save("rgb24-topdown.bmp", d)
d = load("rgb24.bmp"); struct.pack_into("<i", d, 18, 3000000); save("wide.bmp", d)
d = load("rgb24.bmp"); struct.pack_into("<H", d, 28, 30000); save("badbpp.bmp", d)
d = load("pal4.bmp"); struct.pack_into("<I", d, 10, 20); save("offset-in-header.bmp", d)
d = load("pal4.bmp"); struct.pack_into("<I", d, 46, 100000); save("huge-palette.bmp", d)
d = load("rle8.bmp"); off = struct.unpack_from("<I", d, 10)[0]
for i in range(off, len(d), 7): d[i] = 0
save("rle8-zeros.bmp", d)
d = load("rle8.bmp")
d[off:] = bytes([0, 2, 255, 255, 200, 7, 0, 5, 1, 2]) * 4
save("rle8-escapes.bmp", d)
d = load("pal4.bmp"); off = struct.unpack_from("<I", d, 10)[0]
struct.pack_into("<I", d, 30, 2)  # RLE4
d[off:] = bytes([9, 0x12, 0, 0, 0, 5, 0x34, 0x56, 0x70, 0, 0, 2, 3, 1, 4, 0xAB, 0, 1])
save("rle4.bmp", d)
d = load("rgb565.bmp"); struct.pack_into("<I", d, 54, 0x00FF00F0); save("bad-mask.bmp", d)
PY
# The layouts of the reader's table test (OS/2 RLE24 and Huffman, embedded
# JPEG and PNG, 64 bits, bit fields, run-length data leaving pixels unset
# or cut short, a bitmap array).
layouts=$(dirname "$0")/../tests/codecs/fixtures/bmp
for name in os2v2-rle24 os2v2-huffman embedded-jpeg embedded-png rgba64 \
            bitfields-3-10-3 rle4-delta-early-end rle8-cut-short \
            os2-bitmap-array; do
  cp "$layouts/$name.bmp" "$out/$name.bmp"
done
