#!/bin/sh
# Regenerates fuzz/corpus/Metafile: a placeable WMF and an EMF written
# record by record (the layout of tests/codecs/MetafileRecords.h, with text
# added), plus truncated and damaged copies of them.
set -e
out=$(dirname "$0")/corpus/Metafile
mkdir -p "$out"
/usr/bin/python3 - "$out" <<'PY'
import struct, sys
from functools import reduce
out = sys.argv[1]
def save(name, data):
    open(f"{out}/{name}", "wb").write(bytes(data))

def wmf_rec(func, *params):
    return struct.pack("<IH", 3 + len(params), func) + struct.pack(f"<{len(params)}H", *params)
def wmf(body, w=100, h=50, inch=96):
    words = [0xCDD7, 0x9AC6, 0, 0, 0, w, h, inch, 0, 0]
    head = struct.pack("<10HH", *words, reduce(lambda a, b: a ^ b, words))
    largest = 0; at = 0
    while at < len(body):
        n = struct.unpack_from("<I", body, at)[0]; largest = max(largest, n); at += 2 * n
    return head + struct.pack("<HHHIHIH", 1, 9, 0x300, 9 + len(body) // 2, 2, largest, 0) + body
body = (wmf_rec(0x20B, 0, 0) + wmf_rec(0x20C, 50, 100) + wmf_rec(0x2FA, 5, 0, 0, 0, 0) +
        wmf_rec(0x12D, 0) + wmf_rec(0x2FC, 0, 0x00FF, 0, 0) + wmf_rec(0x12D, 1) +
        wmf_rec(0x41B, 30, 40, 10, 10) + wmf_rec(0x1F0, 1) +
        wmf_rec(0x2FB, 0x10000 - 20, 0, 0, 0, 400, 0, 0, 0, 0, 0x7241, 0x6169, 0x6C, 0) +
        wmf_rec(0x12D, 1) + wmf_rec(0x521, 2, 0x6948, 30, 50) + wmf_rec(0))
w = wmf(body)
save("rect-text.wmf", w)
save("twips.wmf", wmf(body, 1440, 720, 1440))
save("cut.wmf", w[: len(w) * 2 // 3])
save("header-cut.wmf", w[:30])
d = bytearray(w); struct.pack_into("<I", d, 22 + 12, 2); save("small-max-record.wmf", d)
d = bytearray(w); struct.pack_into("<I", d, 40, 0xFFFF); save("record-size-huge.wmf", d)
d = bytearray(w); struct.pack_into("<H", d, 14, 0); save("zero-inch.wmf", d)
# A window pointing left and up in the anisotropic mode (negative sizes in
# libwmf's drawing), and a window of its own with no mapping mode.
mirrored = (wmf_rec(0x103, 8) + wmf_rec(0x20B, 50, 100) + wmf_rec(0x20C, 0x10000 - 50, 0x10000 - 100) +
            wmf_rec(0x2FA, 5, 0, 0, 0, 0) + wmf_rec(0x12D, 0) + wmf_rec(0x2FC, 0, 0x00FF, 0, 0) +
            wmf_rec(0x12D, 1) + wmf_rec(0x41B, 30, 40, 10, 10) + wmf_rec(0x418, 45, 90, 20, 60) +
            wmf_rec(0x61C, 10, 10, 45, 55, 35, 45) + wmf_rec(0))
save("mirrored.wmf", wmf(mirrored))
save("window-only.wmf", wmf(body[:10] + wmf_rec(0x20C, 500, 1000) + body[20:]))

def emf_rec(kind, *params):
    return struct.pack("<II", kind, 8 + 4 * len(params)) + struct.pack(f"<{len(params)}I", *params)
recs = [emf_rec(37, 0x80000008), emf_rec(39, 1, 0, 0xFF0000, 0), emf_rec(37, 1),
        emf_rec(43, 60, 20, 90, 45), emf_rec(14, 0, 16, 20)]
body = b"".join(recs)
head = struct.pack("<II4i4iIIIIHHIII4I", 1, 88, 0, 0, 99, 49, 0, 0, 2646, 1323,
                   0x464D4520, 0x10000, 88 + len(body), len(recs) + 1, 2, 0, 0, 0, 0,
                   1920, 1080, 508, 286)
e = head + body
save("rect.emf", e)
save("cut.emf", e[: len(e) * 2 // 3])
d = bytearray(e); struct.pack_into("<I", d, 92, 0xFFFFFFF0); save("record-size-huge.emf", d)
d = bytearray(e); struct.pack_into("<I", d, 4, 8); save("header-size-small.emf", d)
# Text placed by a dx array: a font, EMR_EXTTEXTOUTW with its advances.
text = "IIII".encode("utf-16le")
font = struct.pack("<I5i8B", 1, -20, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0) + "Arial".encode("utf-16le").ljust(64, b"\0")
at = 8 + 16 + 12 + 8 + 12 + 16 + 4
placed = struct.pack("<4iiff", 0, 0, 0, 0, 1, 1.0, 1.0) + struct.pack("<iiIII4iI", 10, 10, 4, at, 0, 0, 0, 100, 50, at + len(text)) + text + struct.pack("<4i", 20, 20, 20, 20)
recs = [struct.pack("<II", 82, 8 + len(font)) + font, emf_rec(37, 1),
        struct.pack("<II", 84, 8 + len(placed)) + placed, emf_rec(14, 0, 16, 20)]
body = b"".join(recs)
head = struct.pack("<II4i4iIIIIHHIII4I", 1, 88, 0, 0, 99, 49, 0, 0, 2646, 1323,
                   0x464D4520, 0x10000, 88 + len(body), len(recs) + 1, 2, 0, 0, 0, 0,
                   1920, 1080, 508, 286)
save("placed-text.emf", head + body)
save("empty.wmf", b"")
PY
