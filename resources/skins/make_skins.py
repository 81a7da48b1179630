#!/usr/bin/python3
"""Draws every skin bitmap of the main window and the application icon.

One theme throughout: flat grey metal with engraved labels, dark slate
read-outs with light text, and one amber accent for everything that is lit
(a hovered button, a checked bank, the locked lock).

Each file is <Control>.<Property>.bmp, a 24-bit uncompressed BMP at exactly
the size its control cuts it by. Output is deterministic: the same fonts and
Pillow give the same bytes.

It also draws the application icon for the desktop's icon theme, at every
size the theme looks for and as SVG, from the drawing of the window's icon.

Run: /usr/bin/python3 resources/skins/make_skins.py [skins folder [icons folder]]
(the skins folder defaults to this script's own folder, the icons folder to
resources/icons).
"""
import os
import sys

from PIL import Image, ImageDraw, ImageFont

FONT_DIR = "/usr/share/fonts/truetype/liberation2"

# Palette.
METAL = 192  # the window's own colour
LIGHT = (240, 240, 242)
SHADOW = (120, 122, 126)
DARK = (64, 66, 70)
INK = (28, 28, 30)
ENGRAVE = (236, 236, 238)
ACCENT = (244, 160, 32)
ACCENT_DARK = (176, 100, 8)
SLATE = (62, 66, 74)
SLATE_LIGHT = (96, 102, 112)
SLATE_DARK = (36, 38, 44)
LABEL = (188, 194, 204)
WELL = (150, 152, 156)


def font(size, bold=False):
    name = "LiberationSans-Bold.ttf" if bold else "LiberationSans-Regular.ttf"
    return ImageFont.truetype(os.path.join(FONT_DIR, name), size)


def noise(x, y, seed):
    """A small deterministic hash, 0..255."""
    h = (x * 374761393 + y * 668265263 + seed * 2246822519) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return (h ^ (h >> 16)) & 0xFF


def metal(w, h, base=METAL, seed=1):
    """Brushed grey metal: faint horizontal streaks around the base grey."""
    img = Image.new("RGB", (w, h))
    px = img.load()
    for y in range(h):
        row = noise(0, y, seed) % 5 - 2
        for x in range(w):
            v = base + row + noise(x // 5, y, seed + 1) % 3 - 1
            px[x, y] = (v, v, min(255, v + 2))
    return img


def bevel(d, box, raised=True, light=LIGHT, dark=SHADOW):
    """A one-pixel bevel on the inclusive rectangle box."""
    x0, y0, x1, y1 = box
    a, b = (light, dark) if raised else (dark, light)
    d.line([(x0, y1), (x0, y0), (x1, y0)], fill=a)
    d.line([(x1, y0 + 1), (x1, y1), (x0 + 1, y1)], fill=b)


def gradient(img, box, top, bottom):
    """A vertical gradient from grey top to grey bottom over box."""
    x0, y0, x1, y1 = box
    d = ImageDraw.Draw(img)
    n = max(1, y1 - y0)
    for y in range(y0, y1 + 1):
        v = top + (bottom - top) * (y - y0) // n
        d.line([(x0, y), (x1, y)], fill=(v, v, min(255, v + 2)))


def plate(w, h, lit=False):
    """A raised button face; lit = the hovered look with an amber rim."""
    img = Image.new("RGB", (w, h))
    gradient(img, (0, 0, w - 1, h - 1), 226 if lit else 210, 204 if lit else 182)
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, w - 1, h - 1], outline=DARK)
    bevel(d, (1, 1, w - 2, h - 2))
    if lit:
        d.rectangle([2, 2, w - 3, h - 3], outline=ACCENT)
    return img


def text(d, center, s, f, fill=INK, engrave=True):
    """Text centred on center, with a light engraving below and right."""
    x, y = center
    if engrave:
        d.text((x + 1, y + 1), s, font=f, fill=ENGRAVE, anchor="mm")
    d.text((x, y), s, font=f, fill=fill, anchor="mm")


def strip(glyphs):
    """Glyphs side by side, all of one height."""
    w = sum(g.width for g in glyphs)
    out = Image.new("RGB", (w, glyphs[0].height))
    x = 0
    for g in glyphs:
        out.paste(g, (x, 0))
        x += g.width
    return out


def supersampled(w, h, draw, scale=4):
    """An RGBA picture drawn at scale times the size, then reduced."""
    big = Image.new("RGBA", (w * scale, h * scale), (0, 0, 0, 0))
    draw(ImageDraw.Draw(big), scale)
    return big.resize((w, h), Image.LANCZOS)


# Pixel digits (5 x 7) for the bank buttons: crisp at their heights of 9 to
# 14 pixels.
DIGITS = {
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "3": ["11111", "00010", "00100", "00010", "00001", "10001", "01110"],
    "4": ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    "5": ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    "6": ["00110", "01000", "10000", "11110", "10001", "10001", "01110"],
    "7": ["11111", "00001", "00010", "00100", "01000", "01000", "01000"],
    "8": ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
    "9": ["01110", "10001", "10001", "01111", "00001", "00010", "01100"],
}


def pixel_glyph(d, x, y, ch, fill):
    for row, bits in enumerate(DIGITS[ch]):
        for col, bit in enumerate(bits):
            if bit == "1":
                d.point((x + col, y + row), fill=fill)


# ---------------------------------------------------------------- buttons


def label_button(w, h, lines, lit):
    img = plate(w, h, lit)
    d = ImageDraw.Draw(img)
    if len(lines) == 1:
        text(d, (w // 2, h // 2), lines[0], font(10, bold=True))
    else:
        f = font(9, bold=True)
        d.text((w // 2, 1), lines[0], font=f, fill=INK, anchor="ma")
        d.text((w // 2, 9), lines[1], font=f, fill=INK, anchor="ma")
    return img


def icon_button(w, h, caption, icon, lit):
    img = plate(w, h, lit)
    d = ImageDraw.Draw(img)
    art = supersampled(36, 30, lambda dd, s: icon(dd, s, lit))
    img.paste(art, ((w - 36) // 2, 5), art)
    text(d, (w // 2, h - 11), caption, font(10, bold=True))
    return img


def icon_target(d, s, lit):
    cx, cy = 18 * s, 15 * s
    for r, c in ((13, INK), (10, LIGHT), (7, INK), (4, ACCENT if lit else (200, 40, 30))):
        d.ellipse([cx - r * s, cy - r * s, cx + r * s, cy + r * s], fill=c)
    d.line([(cx, cy - 15 * s), (cx, cy + 15 * s)], fill=INK, width=s)
    d.line([(cx - 17 * s, cy), (cx + 17 * s, cy)], fill=INK, width=s)


def icon_picture(d, s, lit):
    d.rectangle([3 * s, 3 * s, 33 * s, 27 * s], fill=INK)
    d.rectangle([5 * s, 5 * s, 31 * s, 25 * s], fill=(120, 170, 220))
    d.polygon([(5 * s, 25 * s), (15 * s, 12 * s), (22 * s, 20 * s),
               (26 * s, 16 * s), (31 * s, 22 * s), (31 * s, 25 * s)],
              fill=(70, 120, 70))
    sun = ACCENT if lit else (250, 220, 90)
    d.ellipse([23 * s, 7 * s, 28 * s, 12 * s], fill=sun)


def grid_icon(d, s, lit, up):
    colour = ACCENT_DARK if lit else INK
    d.rectangle([2 * s, 2 * s, 20 * s, 20 * s], fill=LIGHT, outline=colour, width=s)
    for v in (8, 14):
        d.line([(v * s, 2 * s), (v * s, 20 * s)], fill=colour, width=s)
        d.line([(2 * s, v * s), (20 * s, v * s)], fill=colour, width=s)
    # The arrow: into the tray (save) or out of it (load).
    arrow = ACCENT if lit else (40, 110, 190)
    x = 28 * s
    if up:
        d.polygon([(x - 6 * s, 10 * s), (x + 6 * s, 10 * s), (x, 3 * s)], fill=arrow)
        d.rectangle([x - 2 * s, 10 * s, x + 2 * s, 20 * s], fill=arrow)
    else:
        d.rectangle([x - 2 * s, 3 * s, x + 2 * s, 13 * s], fill=arrow)
        d.polygon([(x - 6 * s, 13 * s), (x + 6 * s, 13 * s), (x, 20 * s)], fill=arrow)
    d.line([(2 * s, 26 * s), (34 * s, 26 * s)], fill=colour, width=2 * s)
    d.line([(2 * s, 22 * s), (2 * s, 26 * s)], fill=colour, width=2 * s)
    d.line([(34 * s, 22 * s), (34 * s, 26 * s)], fill=colour, width=2 * s)


def bank_button(h, digit, checked):
    w = 28
    img = Image.new("RGB", (w, h))
    if checked:
        gradient(img, (0, 0, w - 1, h - 1), 252, 212)
        img = Image.blend(img, Image.new("RGB", (w, h), ACCENT), 0.7)
    else:
        gradient(img, (0, 0, w - 1, h - 1), 212, 184)
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, w - 1, h - 1], outline=DARK)
    if checked:
        bevel(d, (1, 1, w - 2, h - 2), light=(255, 214, 140), dark=ACCENT_DARK)
    else:
        bevel(d, (1, 1, w - 2, h - 2))
    # The bank's lamp at the left, and its digit.
    lamp_y = h // 2 - 1
    lamp = (255, 250, 220) if checked else (110, 112, 116)
    d.rectangle([4, lamp_y, 6, lamp_y + 2], fill=lamp)
    pixel_glyph(d, 14, (h - 7) // 2, digit, INK)
    return img


def lock_glyph(locked):
    def draw(d, s):
        body = ACCENT if locked else (176, 178, 184)
        # The shackle: down in the body, or raised with its left leg free.
        lift = 0 if locked else 2
        d.arc([4.5 * s, (3 - lift) * s, 12.5 * s, (11 - lift) * s], 180, 360,
              fill=INK, width=2 * s)
        d.line([(5.5 * s, (7 - lift) * s), (5.5 * s, (12 if locked else 8) * s)],
               fill=INK, width=2 * s)
        d.line([(11.5 * s, (7 - lift) * s), (11.5 * s, 12 * s)], fill=INK, width=2 * s)
        d.rounded_rectangle([2 * s, 12 * s, 15 * s, 20 * s], radius=s,
                            fill=body, outline=INK, width=s)
        d.rectangle([8 * s, 15 * s, 9 * s, 17 * s], fill=INK)

    img = plate(17, 22, lit=False)
    art = supersampled(17, 22, draw)
    img.paste(art, (0, 0), art)
    return img


# ---------------------------------------------------------------- bars


def triangle(d, box, direction, fill):
    """A solid arrow head inside the inclusive box pointing to direction."""
    x0, y0, x1, y1 = box
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    pts = {
        "left": [(x0, cy), (x1, y0), (x1, y1)],
        "right": [(x1, cy), (x0, y0), (x0, y1)],
        "up": [(cx, y0), (x0, y1), (x1, y1)],
        "down": [(cx, y1), (x0, y0), (x1, y0)],
    }[direction]
    d.polygon(pts, fill=fill)


def arrow_cell(w, h, direction):
    """An arrow button: a head 9 pixels across and 5 deep."""
    img = plate(w, h)
    d = ImageDraw.Draw(img)
    cx, cy = (w - 1) // 2, (h - 1) // 2
    if direction in ("left", "right"):
        box = (cx - 2, cy - 4, cx + 2, cy + 4)
    else:
        box = (cx - 4, cy - 2, cx + 4, cy + 2)
    triangle(d, box, direction, INK)
    return img


def track(w, h, vertical):
    """A groove that stays the same when stretched along the bar."""
    img = Image.new("RGB", (w, h))
    d = ImageDraw.Draw(img)
    n = w if vertical else h
    for i in range(n):
        if i == 0:
            c = DARK
        elif i == 1:
            c = SHADOW
        elif i == n - 1:
            c = LIGHT
        else:
            v = 150 + 12 * i // n
            c = (v, v, v + 2)
        if vertical:
            d.line([(i, 0), (i, h - 1)], fill=c)
        else:
            d.line([(0, i), (w - 1, i)], fill=c)
    return img


def thumb(w, h, vertical):
    img = plate(w, h)
    d = ImageDraw.Draw(img)
    # Three grip ridges across the thumb.
    if vertical:
        for y in (h // 2 - 2, h // 2, h // 2 + 2):
            d.line([(4, y), (w - 5, y)], fill=SHADOW)
            d.line([(4, y + 1), (w - 5, y + 1)], fill=LIGHT)
    else:
        for x in (w // 2 - 3, w // 2 - 1, w // 2 + 1):
            d.line([(x, 4), (x, h - 5)], fill=SHADOW)
            d.line([(x + 1, 4), (x + 1, h - 5)], fill=LIGHT)
    return img


# ---------------------------------------------------------------- slider


def zoom_arrow(direction):
    img = Image.new("RGB", (15, 12), SLATE)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([1, 1, 13, 10], radius=2, fill=(176, 178, 184), outline=SLATE_DARK)
    triangle(d, (5, 3, 9, 8), direction, INK)
    return img


def zoom_track():
    img = Image.new("RGB", (9, 12), SLATE)
    d = ImageDraw.Draw(img)
    d.line([(0, 5), (8, 5)], fill=SLATE_DARK)
    d.line([(0, 6), (8, 6)], fill=SLATE_LIGHT)
    return img


def zoom_thumb():
    img = Image.new("RGB", (9, 12), SLATE)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([0, 0, 8, 11], radius=2, fill=(214, 216, 220), outline=SLATE_DARK)
    d.line([(1, 1), (7, 1)], fill=LIGHT)
    d.line([(4, 3), (4, 8)], fill=ACCENT_DARK)
    return img


def counter_strip():
    img = Image.new("RGB", (103, 11), SLATE_DARK)
    d = ImageDraw.Draw(img)
    f = font(11, bold=True)
    for i, ch in enumerate("0123456789"):
        d.text((i * 9 + 4, 10), ch, font=f, fill=(236, 240, 244), anchor="ms")
    d.text((90 + 6, 10), "%", font=f, fill=ACCENT, anchor="ms")
    return img


# ---------------------------------------------------------------- panels


def roll_glyph(d, x, y, up):
    """A 12 x 12 button with an arrow: up rolls the panel up, down rolls it down."""
    d.rounded_rectangle([x, y, x + 11, y + 11], radius=2, fill=(176, 178, 184),
                        outline=SLATE_DARK)
    d.line([(x + 2, y + 1), (x + 9, y + 1)], fill=LIGHT)
    triangle(d, (x + 3, y + 4, x + 8, y + 7), "up" if up else "down", INK)


def slate_panel(w, h):
    img = Image.new("RGB", (w, h), SLATE)
    d = ImageDraw.Draw(img)
    bevel(d, (0, 0, w - 1, h - 1), raised=False, light=SLATE_LIGHT, dark=SLATE_DARK)
    return img, d


def up_strip(w, title):
    img, d = slate_panel(w, 13)
    d.text((6, 1), title, font=font(9, bold=True), fill=LABEL)
    roll_glyph(d, w - 15, 0, up=False)
    return img


def with_up_strip(down, title):
    """The whole panel skin: the down image, the rolled-up strip under it."""
    out = Image.new("RGB", (down.width, down.height + 13))
    out.paste(down, (0, 0))
    out.paste(up_strip(down.width, title), (0, down.height))
    return out


def label(d, right, y, s, f):
    """A label ending at x = right, its top at y as the panel writes its texts."""
    d.text((right, y), s, font=f, fill=LABEL, anchor="ra")


def info_panel():
    w = 166
    down, d = slate_panel(w, 58)
    f = font(9)
    for s, y in (("X:", 0), ("Left:", 18), ("Width:", 30), ("Name:", 42)):
        label(d, 43, y, s, f)
    for s, y in (("Y:", 0), ("Top:", 18), ("Height:", 30)):
        label(d, 119, y, s, f)
    # Pointer above the separator, the box under it.
    d.line([(4, 14), (w - 5, 14)], fill=SLATE_DARK)
    d.line([(4, 15), (w - 5, 15)], fill=SLATE_LIGHT)
    roll_glyph(d, 151, 45, up=True)
    return with_up_strip(down, "Info")


def zoom_panel():
    w = 167
    down, d = slate_panel(w, 42)
    d.text((6, 6), "Zoom", font=font(9, bold=True), fill=LABEL)
    # Scale marks under the slider (at 18, 20 in this panel; 130 wide with
    # 15-pixel arrows and a 9-pixel thumb): 10 %, 100 % and 500 %.
    f = font(8)
    for x, s in ((37, "10"), (82, "100"), (128, "500")):
        d.text((x, 31), s, font=f, fill=LABEL, anchor="ma")
    roll_glyph(d, 151, 28, up=True)
    return with_up_strip(down, "Zoom")


def magnifier():
    img = metal(102, 113, seed=7)
    d = ImageDraw.Draw(img)
    bevel(d, (0, 0, 101, 112))
    bevel(d, (1, 1, 100, 111))
    # The view (10, 11, 83 x 83) in a sunken frame.
    d.rectangle([8, 9, 94, 95], outline=DARK)
    bevel(d, (7, 8, 95, 96), raised=False)
    d.rectangle([10, 11, 92, 93], fill=SLATE_DARK)
    d.line([(51, 13), (51, 91)], fill=SLATE)
    d.line([(12, 52), (90, 52)], fill=SLATE)
    # Plus at 22..34, minus at 72..84, both 100..112; a lens between them.
    for x0, sign in ((22, "+"), (72, "-")):
        d.rectangle([x0, 100, x0 + 12, 112], fill=(206, 208, 212), outline=DARK)
        bevel(d, (x0 + 1, 101, x0 + 11, 111))
        d.line([(x0 + 3, 106), (x0 + 9, 106)], fill=INK, width=2)
        if sign == "+":
            d.line([(x0 + 6, 103), (x0 + 6, 109)], fill=INK, width=2)
    lens = supersampled(16, 12, lambda dd, s: (
        dd.ellipse([3 * s, 1 * s, 10 * s, 8 * s], outline=INK, width=s + s // 2),
        dd.line([(9 * s, 7 * s), (13 * s, 11 * s)], fill=INK, width=2 * s)))
    img.paste(lens, (45, 100), lens)
    return img


# ---------------------------------------------------------------- backdrops


def screw(d, x, y):
    d.ellipse([x, y, x + 4, y + 4], fill=(170, 172, 176), outline=SHADOW)
    d.line([(x + 1, y + 3), (x + 3, y + 1)], fill=DARK)


def well(d, box):
    """A shallow recess a panel sits in (seen when the panel rolls up)."""
    x0, y0, x1, y1 = box
    d.rectangle(box, fill=WELL)
    bevel(d, box, raised=False)


def banner():
    w, h = 453, 107
    img = metal(w, h, seed=3)
    d = ImageDraw.Draw(img)
    bevel(d, (0, 0, w - 1, h - 1))
    # The rail of the five command buttons (at 49, 122, 195, 269, 344; y 4).
    d.rectangle([45, 2, 394, 27], fill=(172, 174, 178))
    bevel(d, (45, 2, 394, 27), raised=False)
    # Wells of the zoom panel (41, 54) and the information panel (212, 54).
    well(d, (40, 53, 208, 96))
    well(d, (211, 53, 378, 106))
    # The name plate.
    d.text((216, 41), "Kerfa", font=font(17, bold=True), fill=(70, 72, 78), anchor="lm")
    d.text((270, 44), "image slicer", font=font(10), fill=(90, 92, 98), anchor="lm")
    # Vents at the right end.
    for y in range(36, 96, 6):
        d.line([(404, y), (440, y)], fill=SHADOW)
        d.line([(404, y + 1), (440, y + 1)], fill=LIGHT)
    for x, y in ((4, 4), (4, 97), (444, 4), (444, 97), (400, 10), (22, 60)):
        screw(d, x, y)
    return img


# Bank button positions in the left panel: top of each button, relative to
# the panel (which sits at -1, 113), and its height.
BANKS = {1: (8, 14), 2: (33, 13), 3: (55, 13), 4: (80, 11), 5: (103, 10),
         6: (126, 11), 7: (149, 11), 8: (173, 10), 9: (196, 9), 0: (220, 10)}


def left_panel():
    w, h = 82, 312
    img = metal(w, h, seed=5)
    d = ImageDraw.Draw(img)
    bevel(d, (0, 0, w - 1, h - 1))
    # The rail of the bank buttons (x 4..31) and a tick to each.
    d.rectangle([2, 5, 34, 233], fill=(172, 174, 178))
    bevel(d, (2, 5, 34, 233), raised=False)
    for top, hgt in BANKS.values():
        y = top + hgt // 2
        d.line([(35, y), (42, y)], fill=SHADOW)
        d.line([(35, y + 1), (42, y + 1)], fill=LIGHT)
    # The title, written upwards along the rail.
    title = Image.new("RGBA", (140, 16), (0, 0, 0, 0))
    td = ImageDraw.Draw(title)
    f = font(11, bold=True)
    td.text((71, 9), "GRID BANKS", font=f, fill=ENGRAVE, anchor="mm")
    td.text((70, 8), "GRID BANKS", font=f, fill=(70, 72, 78), anchor="mm")
    title = title.rotate(90, expand=True)
    img.paste(title, (50, 50), title)
    # How the banks are used, and the button that empties them all (6, 263).
    f = font(9)
    d.text((5, 238), "Left: store", font=f, fill=INK)
    d.text((5, 249), "Right: recall", font=f, fill=INK)
    d.rectangle([4, 261, 51, 284], fill=(172, 174, 178))
    bevel(d, (4, 261, 51, 284), raised=False)
    d.text((5, 288), "all banks", font=f, fill=INK)
    screw(d, 70, 290)
    screw(d, 70, 6)
    return img


# ---------------------------------------------------------------- icon


# The application icon, one drawing on a 64-unit grid for the window's icon,
# the icon theme's sizes and its scalable SVG. Outlines are drawn inside
# their shape, as Pillow draws them; strokes never get thinner than one
# pixel of the size drawn, so the grid stays visible at 16 pixels.
APP_ID = "org.nolvik.Kerfa"
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
PLATE = (196, 198, 202)
SKY = (120, 170, 220)
HILLS = (70, 120, 70)
SUN = (250, 220, 90)
HILL_POINTS = [(10, 54), (24, 30), (34, 42), (40, 36), (54, 50), (54, 54)]
PICKED_BOX = (27, 12, 37, 29)  # the box picked out in amber
PICKED_TINT = (26, 11, 38, 30)
TINT_ALPHA = 96
GRID_COLUMNS = (25, 39)
GRID_ROWS = (31, 44)


def icon_art(size):
    """The icon at size x size pixels, transparent around the plate."""
    scale = max(2, 512 // size)
    u = scale * size / 64

    def r(x0, y0, x1, y1):
        return [x0 * u, y0 * u, x1 * u, y1 * u]

    def stroke(units):
        return max(scale, int(units * u))

    big = Image.new("RGBA", (size * scale, size * scale), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)
    d.rounded_rectangle(r(2, 2, 62, 62), radius=8 * u, fill=PLATE,
                        outline=DARK, width=stroke(2))
    d.rectangle(r(10, 10, 54, 54), fill=SKY)
    d.polygon([(x * u, y * u) for x, y in HILL_POINTS], fill=HILLS)
    d.ellipse(r(40, 14, 48, 22), fill=SUN)
    d.rectangle(r(*PICKED_BOX), outline=ACCENT, width=stroke(2))
    for v in GRID_COLUMNS:
        d.line([(v * u, 6 * u), (v * u, 58 * u)], fill=INK, width=stroke(1.5))
    for v in GRID_ROWS:
        d.line([(6 * u, v * u), (58 * u, v * u)], fill=INK, width=stroke(1.5))
    d.rectangle(r(10, 10, 54, 54), outline=INK, width=stroke(1.5))
    tint = Image.new("RGBA", big.size, (0, 0, 0, 0))
    ImageDraw.Draw(tint).rectangle(r(*PICKED_TINT), fill=ACCENT + (TINT_ALPHA,))
    big = Image.alpha_composite(big, tint)
    return big.resize((size, size), Image.LANCZOS)


def app_icon():
    """The window's icon: the 256-pixel drawing on the window's grey."""
    art = icon_art(256)
    out = Image.new("RGB", art.size, (METAL, METAL, METAL))
    out.paste(art, (0, 0), art)
    return out


def icon_svg():
    """The same drawing as SVG, for the icon theme's scalable size."""
    def hexc(c):
        return "#%02x%02x%02x" % c[:3]

    def inset_rect(box, width, **attrs):
        x0, y0, x1, y1 = box
        h = width / 2
        extra = "".join(f' {k.replace("_", "-")}="{v}"' for k, v in attrs.items())
        return (f'  <rect x="{x0 + h:g}" y="{y0 + h:g}" width="{x1 - x0 - width:g}" '
                f'height="{y1 - y0 - width:g}" fill="none" stroke-width="{width:g}"{extra}/>\n')

    out = ['<?xml version="1.0" encoding="UTF-8"?>\n',
           '<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">\n',
           f'  <rect x="2" y="2" width="60" height="60" rx="8" fill="{hexc(PLATE)}"/>\n',
           inset_rect((2, 2, 62, 62), 2, rx=7, stroke=hexc(DARK)),
           f'  <rect x="10" y="10" width="44" height="44" fill="{hexc(SKY)}"/>\n',
           '  <polygon points="%s" fill="%s"/>\n'
           % (" ".join(f"{x},{y}" for x, y in HILL_POINTS), hexc(HILLS)),
           f'  <circle cx="44" cy="18" r="4" fill="{hexc(SUN)}"/>\n',
           inset_rect(PICKED_BOX, 2, stroke=hexc(ACCENT))]
    for v in GRID_COLUMNS:
        out.append(f'  <line x1="{v}" y1="6" x2="{v}" y2="58" stroke="{hexc(INK)}" stroke-width="1.5"/>\n')
    for v in GRID_ROWS:
        out.append(f'  <line x1="6" y1="{v}" x2="58" y2="{v}" stroke="{hexc(INK)}" stroke-width="1.5"/>\n')
    out.append(inset_rect((10, 10, 54, 54), 1.5, stroke=hexc(INK)))
    x0, y0, x1, y1 = PICKED_TINT
    out.append(f'  <rect x="{x0}" y="{y0}" width="{x1 - x0}" height="{y1 - y0}" '
               f'fill="{hexc(ACCENT)}" fill-opacity="{TINT_ALPHA / 255:.3f}"/>\n')
    out.append("</svg>\n")
    return "".join(out)


def write_icons(folder):
    """The icon theme's files under folder: hicolor/<size>/apps/<id>.png."""
    for size in ICON_SIZES:
        apps = os.path.join(folder, "hicolor", f"{size}x{size}", "apps")
        os.makedirs(apps, exist_ok=True)
        icon_art(size).save(os.path.join(apps, APP_ID + ".png"), "PNG", optimize=True)
    apps = os.path.join(folder, "hicolor", "scalable", "apps")
    os.makedirs(apps, exist_ok=True)
    with open(os.path.join(apps, APP_ID + ".svg"), "w", encoding="utf-8") as f:
        f.write(icon_svg())


# ---------------------------------------------------------------- all


def skins():
    out = {
        "Image1.Picture": banner(),
        "Image2.Picture": left_panel(),
        "KerfaLookUp1.Bitmap": magnifier(),
        "KerfaInfoPanel1.Picture": info_panel(),
        "KerfaInfoPanel2.Picture": zoom_panel(),
        "KerfaCounter1.Picture": counter_strip(),
        "KerfaZoomer1.ArrowsPicture": strip([zoom_arrow("left"), zoom_arrow("right")]),
        "KerfaZoomer1.BarPicture": zoom_track(),
        "KerfaZoomer1.ScrollPicture": zoom_thumb(),
        "KerfaBar1.ArrowsBitmap": strip([arrow_cell(22, 18, "left"),
                                         arrow_cell(22, 18, "right")]),
        "KerfaBar1.BarBitmap": track(10, 18, vertical=False),
        "KerfaBar1.ScrollBitmap": thumb(10, 18, vertical=False),
        "KerfaBar2.ArrowsBitmap": strip([arrow_cell(16, 20, "up"),
                                         arrow_cell(16, 20, "down")]),
        "KerfaBar2.BarBitmap": track(16, 10, vertical=True),
        "KerfaBar2.ScrollBitmap": thumb(16, 10, vertical=True),
        "dbLock.Picture": strip([lock_glyph(False), lock_glyph(True)]),
        "dbClearGrid.Picture": strip([label_button(43, 19, ["Clear"], lit)
                                      for lit in (False, True)]),
        "Application.Icon": app_icon(),
    }
    icons = {1: ("Target", icon_target, 56),
             2: ("Picture", icon_picture, 56),
             3: ("Save grid", lambda d, s, lit: grid_icon(d, s, lit, up=False), 58),
             4: ("Load grid", lambda d, s, lit: grid_icon(d, s, lit, up=True), 58)}
    for n, (caption, icon, h) in icons.items():
        out[f"KerfaButton{n}.Picture"] = strip(
            [icon_button(56, h, caption, icon, lit) for lit in (False, True)])
    labels = {5: ["Cut"], 6: ["Clear", "grid"], 7: ["Clear", "selected"],
              8: ["Options"], 9: ["Help"]}
    for n, lines in labels.items():
        out[f"KerfaButton{n}.Picture"] = strip(
            [label_button(46, 21, lines, lit) for lit in (False, True)])
    for n, (_, h) in BANKS.items():
        out[f"dbMemory{n}.Picture"] = strip(
            [bank_button(h, str(n), checked) for checked in (False, True)])
    return out


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else here
    icons = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "..", "icons")
    for name, img in sorted(skins().items()):
        img.convert("RGB").save(os.path.join(folder, name + ".bmp"), "BMP")
    write_icons(icons)


if __name__ == "__main__":
    main()
