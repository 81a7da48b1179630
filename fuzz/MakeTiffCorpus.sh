#!/bin/sh
# Regenerates fuzz/corpus/Tiff: small seeds written by ImageMagick, netpbm
# and libtiff's tiffcp (every compression the reader decodes, both byte
# orders, FillOrder 2, planar, palette, 4-bit grey, bilevel, three pages),
# plus truncated and damaged copies of some of them.
set -e
out=$(dirname "$0")/corpus/Tiff
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"
im=/usr/bin/convert
$im -size 11x6 gradient:orange-navy -depth 8 "$tmp/src.ppm"
ppmtopgm "$tmp/src.ppm" > "$tmp/src.pgm"
$im "$tmp/src.pgm" -threshold 50% "$tmp/src.pbm"
$im "$tmp/src.ppm" -compress none "$tmp/rgb.tif"
$im "$tmp/src.pgm" -depth 4 -compress none "$tmp/grey4.tif"
$im "$tmp/src.ppm" -colors 6 -type palette -compress none "$tmp/palette.tif"
pnmtotiff -miniswhite "$tmp/src.pbm" > "$tmp/bw.tif"
tiffcp -c lzw:2 -r 2 "$tmp/rgb.tif" "$out/rgb-lzw-pred.tif"
tiffcp -c packbits -B "$tmp/rgb.tif" "$out/rgb-packbits-be.tif"
tiffcp -c none -p separate -r 3 "$tmp/rgb.tif" "$out/rgb-planar.tif"
tiffcp -c lzw "$tmp/grey4.tif" "$out/grey4-lzw.tif"
tiffcp -c none -B "$tmp/palette.tif" "$out/palette-be.tif"
tiffcp -c none "$tmp/bw.tif" "$out/bw-none.tif"
tiffcp -c g3 "$tmp/bw.tif" "$out/bw-g3.tif"
tiffcp -c g3:2d -f lsb2msb "$tmp/bw.tif" "$out/bw-g3-2d-lsb.tif"
tiffcp -c g4 -B "$tmp/bw.tif" "$out/bw-g4-be.tif"
tiffcp "$out/rgb-lzw-pred.tif" "$out/bw-g4-be.tif" "$tmp/grey4.tif" "$out/three-pages.tif"
# CCITT Modified Huffman (compression 2) comes from Pillow.
/usr/bin/python3 -c "
from PIL import Image
Image.open('$tmp/src.pbm').save('$out/bw-mh.tif', compression='tiff_ccitt')"
for f in rgb-lzw-pred bw-g4-be bw-g3 three-pages palette-be; do
  size=$(wc -c < "$out/$f.tif")
  head -c $((size / 2)) "$out/$f.tif" > "$out/$f-half.tif"
done
# Damaged: every 7th byte flipped, past the header.
for f in rgb-lzw-pred bw-g3-2d-lsb bw-g4-be rgb-planar; do
  /usr/bin/python3 -c "
import sys
b = bytearray(open('$out/$f.tif', 'rb').read())
for i in range(9, len(b), 7): b[i] ^= 0x5A
open('$out/$f-flipped.tif', 'wb').write(b)"
done
