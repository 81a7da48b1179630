#!/bin/sh
# Regenerates fuzz/corpus/Jpeg: small seeds written by ImageMagick and
# libjpeg-turbo's cjpeg, plus truncated and damaged copies of them.
# mem-dest-double-free.jpg is not made here: FuzzJpeg found it (a lossless
# cut whose coding failed after its output had outgrown the library's first
# buffer), and it is kept as found.
set -e
out=$(dirname "$0")/corpus/Jpeg
mkdir -p "$out"
im=/usr/bin/convert
src="-size 19x13 gradient:red-blue"
$im $src -sampling-factor 4:2:0 -quality 75 "$out/420.jpg"
$im $src -sampling-factor 4:4:4 -density 118 -units PixelsPerCentimeter "$out/444-dpcm.jpg"
$im $src -colorspace Gray "$out/grey.jpg"
$im $src -interlace JPEG "$out/progressive.jpg"
$im $src -colorspace CMYK "$out/cmyk.jpg"
$im $src PPM:- | cjpeg -restart 1 -optimize > "$out/restart.jpg"
$im $src PPM:- | cjpeg -arithmetic > "$out/arithmetic.jpg"
/usr/bin/python3 - "$out" <<'PY'
import sys
out = sys.argv[1]
def load(name):
    return bytearray(open(f"{out}/{name}", "rb").read())
def save(name, data):
    open(f"{out}/{name}", "wb").write(bytes(data))
for name in ["420", "progressive", "cmyk"]:
    d = load(name + ".jpg")
    save(name + "-cut.jpg", d[: len(d) * 9 // 10])
    save(name + "-header-cut.jpg", d[:40])
d = load("420.jpg")
sof = d.find(b"\xff\xc0")
d[sof + 5:sof + 9] = b"\xff\xff\xff\xff"; save("huge.jpg", d)
d = load("420.jpg")
d[len(d) // 2:len(d) // 2 + 16] = b"\x00" * 16; save("zeroed-scan.jpg", d)
d = load("progressive.jpg")
for i in range(200, len(d) - 2, 37): d[i] ^= 0x5A
save("progressive-flipped.jpg", d)
# A Huffman table with three codes of one bit: more than one bit can tell.
d = load("420.jpg")
at = d.find(b"\xff\xc4") + 4
while sum(d[at + 1:at + 17]) < 3:
    at += 17 + sum(d[at + 1:at + 17])
counts, need = d[at + 1:at + 17], 3
for i in range(15, 0, -1):
    take = min(need, counts[i]); counts[i] -= take; need -= take
counts[0] += 3
d[at + 1:at + 17] = counts; save("huffman-overfull.jpg", d)
# Bytes after the end marker, more than the picture's own: the middle of
# the file lies past the end of its coded data.
save("trailing.jpg", load("420.jpg") + b"\x55" * 3000)
save("empty.jpg", b"")
save("soi-only.jpg", b"\xff\xd8")
PY
