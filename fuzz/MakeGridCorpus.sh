#!/bin/sh
# Regenerates fuzz/corpus/Grid: grid files written by hand after the block
# layout (empty flag, line count, 33-byte line records, little-endian):
# ordinary grids and all-banks files, grids whose coordinates lie at the
# ends of the int32 range, damaged copies, and a grid with a names block.
set -e
out=$(dirname "$0")/corpus/Grid
mkdir -p "$out"
/usr/bin/python3 - "$out" <<'PY'
import struct, sys
out = sys.argv[1]
MIN, MAX = -2**31, 2**31 - 1
H, V, NONE = 0, 1, 2

def line(kind, at, start, end, drawn=(0, 0), refs=(-1, -1), pointer=0):
    x, y = (pointer, at) if kind == H else (at, pointer)
    if kind == NONE:
        x, y = at, pointer
    return struct.pack("<B8i", kind, start, end, drawn[0], drawn[1], x, y,
                       refs[0], refs[1])

def block(lines, empty=False, count=None):
    n = len(lines) if count is None else count
    return struct.pack("<Bi", 1 if empty else 0, n) + b"".join(lines)

def save(name, data):
    open(f"{out}/{name}.grd", "wb").write(data)

cross = [line(V, 10, 0, 30), line(H, 12, 0, 40)]
partial = [line(V, 10, 0, 30), line(V, 30, 0, 30),
           line(H, 12, 10, 30, drawn=(10, 30), refs=(0, 1)),
           line(V, 20, 12, 30, refs=(2, -1))]
save("empty", block([]))
save("cross", block(cross))
save("partial", block(partial))
save("all-banks", block(cross) + block([], empty=True) + block(partial)
     + b"".join(block([], empty=True) for _ in range(7)))
save("far-line", block([line(H, 12, -10**9, 10**9)]))
save("far-column", block([line(V, MAX, MIN, MAX)]))
save("far-above", block([line(H, MIN, MIN, MAX), line(V, 20, MIN, MAX)]))
save("far-left", block([line(H, 5, MIN, MAX), line(V, MIN, MIN, MAX)]))
save("range-ends", block([line(H, MAX, MIN, MAX, drawn=(MIN, MAX)),
                          line(V, MIN, MAX, MIN, refs=(MAX, MIN)),
                          line(H, MIN, 0, 0, refs=(1, 0)),
                          line(NONE, MAX, MIN, MAX)]))
save("self-reference", block([line(H, 7, 3, 9, refs=(0, 0)),
                              line(V, 7, 3, 9, refs=(1, 5))]))
d = block(partial)
save("cut-record", d[:-7])
save("cut-header", d[:3])
save("bad-kind", d[:5] + b"\x07" + d[6:])
save("count-too-large", block(cross, count=1001))
save("count-negative", block([], count=-1))
save("empty-flag-with-count", block([], empty=True, count=1000))

# A one-block grid followed by the names block of its boxes: box 1 named,
# box 2 selected; and the same cut short inside the name.
def names(marks):
    out = b"KRFNAMES" + struct.pack("<i", len(marks))
    for index, flags, name in marks:
        out += struct.pack("<iB", index, flags)
        if flags & 2:
            raw = name.encode()
            out += struct.pack("<H", len(raw)) + raw
    return out

named = block(cross) + names([(1, 2, "logo"), (2, 1, ""), (3, 3, "näme")])
save("named", named)
save("named-cut", named[:-3])
PY
