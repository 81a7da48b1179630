#!/bin/sh
# Makes the seed corpora fuzz/corpus/Tga and fuzz/corpus/Pcx: small files
# written by ImageMagick and netpbm, plus truncated and corrupted copies.
# Run from the repository root: sh fuzz/make_tga_pcx_corpus.sh
set -e
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
# A 9x5 picture of seven colours and its grey and black-and-white forms.
/usr/bin/python3 - "$T" <<'PY'
import sys
from PIL import Image
cols = [(255, 0, 0), (0, 0, 255), (1, 2, 3), (40, 50, 60), (0, 255, 0),
        (200, 200, 200), (0, 0, 0)]
im = Image.new('RGB', (9, 5))
im.putdata([cols[(x // 2 + y) % 7] for y in range(5) for x in range(9)])
im.save(sys.argv[1] + '/c.ppm')
im.convert('L').convert('RGB').save(sys.argv[1] + '/g.ppm')
im.convert('1').convert('RGB').save(sys.argv[1] + '/m.ppm')
PY
IM=/usr/bin/convert
TGA=fuzz/corpus/Tga
PCX=fuzz/corpus/Pcx
rm -rf $TGA $PCX
mkdir -p $TGA $PCX
$IM $T/c.ppm -compress None $TGA/type2.tga
$IM $T/c.ppm -compress RLE $TGA/type10.tga
$IM $T/c.ppm -type Palette -compress None $TGA/type1.tga
$IM $T/c.ppm -type Palette -compress RLE $TGA/type9.tga
$IM $T/g.ppm -type Grayscale -compress None $TGA/type3.tga
$IM $T/g.ppm -type Grayscale -compress RLE $TGA/type11.tga
$IM $T/c.ppm -depth 5 -define tga:bits-per-pixel=16 -compress RLE $TGA/type10-16bit.tga || true
$IM $T/c.ppm -alpha set -compress RLE $TGA/type10-32bit.tga
ppmtotga -cmap $T/c.ppm > $TGA/netpbm-cmap-rle.tga 2>/dev/null
ppmtotga -mono -norle $T/g.ppm > $TGA/netpbm-mono.tga 2>/dev/null
$IM $T/c.ppm $PCX/24bit.pcx
$IM $T/c.ppm -type Palette $PCX/8bit.pcx
ppmtopcx -packed $T/c.ppm > $PCX/4bit-packed.pcx 2>/dev/null
ppmtopcx -packed $T/m.ppm > $PCX/1bit.pcx 2>/dev/null
ppmtopcx -24bit $T/c.ppm > $PCX/netpbm-24bit.pcx 2>/dev/null
ppmtopcx -8bit $T/c.ppm > $PCX/netpbm-8bit.pcx 2>/dev/null
ppmtopcx $T/c.ppm > $PCX/netpbm-3plane-1bit.pcx 2>/dev/null
# Truncated copies and copies with a few bytes changed, fixed positions.
/usr/bin/python3 - $TGA $PCX <<'PY'
import os, sys
for folder, header in ((sys.argv[1], 18), (sys.argv[2], 128)):
    for name in sorted(os.listdir(folder)):
        data = open(os.path.join(folder, name), 'rb').read()
        stem = name.rsplit('.', 1)[0]
        open(os.path.join(folder, stem + '-cut-header'), 'wb').write(data[:header // 2])
        open(os.path.join(folder, stem + '-cut-data'), 'wb').write(data[:header + (len(data) - header) // 2])
        bad = bytearray(data)
        for pos in (2, 12, 14, header + 1, header + 7):
            if pos < len(bad):
                bad[pos] ^= 0xA5
        open(os.path.join(folder, stem + '-flipped'), 'wb').write(bytes(bad))
PY
