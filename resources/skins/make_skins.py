#!/usr/bin/python3
"""Draws every skin bitmap of the main window and the application icon.

One flat theme in two variants, light and dark: plain faces with a hairline
border, dark slate read-outs with light text, and one amber accent for
everything that is lit (a hovered button, a checked bank, the locked lock).
Every caption keeps a contrast of at least 4.5:1 against its face.

Each skin is drawn three times: at its own size in pixels (1x) and for
screens that show 1.5 and 2 device pixels per pixel. The geometry is that of
the 1x picture; the finer sets draw the same shapes with their detail (text,
curves, anti-aliasing) in device pixels. Logical pixel v covers the device
pixels from floor(v * ratio) up to floor((v + 1) * ratio), as the program
maps them.

Files: <Control>.<Property>.bmp, the light 1x set, a 24-bit uncompressed BMP
at exactly the size its control cuts it by; 1.5x/ and 2x/ hold the finer
light sets, dark/, dark/1.5x/ and dark/2x/ the dark ones, as PNG. Output is
deterministic: the same fonts and Pillow give the same bytes.

It also draws the application icon for the desktop's icon theme, at every
size the theme looks for and as SVG, from the drawing of the window's icon.

Run: /usr/bin/python3 resources/skins/make_skins.py [skins folder [icons folder]]
(the skins folder defaults to this script's own folder, the icons folder to
resources/icons).
"""
import contextlib
import os
import sys

from PIL import Image, ImageDraw, ImageFont

FONT_DIR = "/usr/share/fonts/truetype/liberation2"

# The icon's colours (the window's icon keeps its own drawing).
METAL = 192  # the window's own colour
DARK = (64, 66, 70)
INK = (28, 28, 30)
ACCENT = (244, 160, 32)

# The two variants. face: the banner and the left panel; rail: the recess
# the buttons sit in; plate and hover: button faces; edge: their hairline
# border; ink: captions on plates; muted: texts on the face; slate: the
# read-outs (panels, counter, magnifier view) in both variants.
THEMES = {
    "light": {
        "face": (222, 224, 228), "rail": (204, 207, 213), "well": (196, 199, 205),
        "edge": (138, 143, 152), "plate": (246, 247, 249), "hover": (255, 255, 255),
        "ink": (24, 26, 30), "muted": (66, 70, 78), "accent": (232, 140, 20),
        "accent_ink": (24, 26, 30), "lamp_off": (150, 154, 162),
        "lamp_on": (255, 248, 220), "glyph": (56, 60, 68),
        "slate": (52, 56, 64), "slate_light": (78, 83, 93), "slate_dark": (30, 32, 37),
        "label": (200, 206, 216), "digit": (240, 243, 247), "knob": (220, 223, 228),
        "view": (30, 32, 37), "sky": (120, 170, 220), "hills": (70, 120, 70),
        "sun": (250, 220, 90), "target": (200, 40, 30), "arrow": (40, 110, 190),
        "paper": (250, 250, 252),
    },
    "dark": {
        "face": (38, 40, 45), "rail": (28, 30, 34), "well": (24, 25, 29),
        "edge": (16, 17, 20), "plate": (58, 61, 68), "hover": (74, 78, 87),
        "ink": (238, 240, 244), "muted": (176, 181, 191), "accent": (240, 150, 30),
        "accent_ink": (20, 21, 24), "lamp_off": (90, 94, 102),
        "lamp_on": (255, 248, 220), "glyph": (200, 204, 212),
        "slate": (26, 28, 32), "slate_light": (46, 49, 55), "slate_dark": (12, 13, 15),
        "label": (178, 184, 195), "digit": (236, 239, 243), "knob": (150, 155, 165),
        "view": (16, 17, 20), "sky": (90, 140, 196), "hills": (64, 110, 64),
        "sun": (240, 208, 80), "target": (214, 64, 52), "arrow": (92, 156, 230),
        "paper": (214, 218, 226),
    },
}
RATIOS = {"": (1, 1), "1.5x": (3, 2), "2x": (2, 1)}

T = THEMES["light"]  # the variant being drawn
NUM, DEN = 1, 1  # device pixels per pixel, as a fraction
ORIGIN = (0, 0)  # where the picture being drawn lies in its skin


def dev(v):
    """The first device pixel of logical pixel v."""
    return (v * NUM) // DEN


@contextlib.contextmanager
def origin(x, y):
    """Pictures made inside lie at (x, y) of the skin: their pixel blocks
    fall where the skin's own do."""
    global ORIGIN
    old = ORIGIN
    ORIGIN = (old[0] + x, old[1] + y)
    try:
        yield
    finally:
        ORIGIN = old


def new(w, h, fill=(0, 0, 0), mode="RGB"):
    """A picture of w x h logical pixels at ORIGIN."""
    ox, oy = ORIGIN
    size = (dev(ox + w) - dev(ox), dev(oy + h) - dev(oy))
    return Image.new(mode, size, fill)


def font(size, bold=False):
    name = "LiberationSans-Bold.ttf" if bold else "LiberationSans-Regular.ttf"
    return ImageFont.truetype(os.path.join(FONT_DIR, name),
                              max(1, round(size * NUM / DEN)))


class Draw:
    """ImageDraw in logical pixels: boxes and points cover whole pixel
    blocks, curves and text are drawn in device pixels."""

    def __init__(self, img, at=None):
        self.d = ImageDraw.Draw(img)
        self.ox, self.oy = ORIGIN if at is None else at

    def x(self, v):
        return dev(self.ox + v) - dev(self.ox)

    def y(self, v):
        return dev(self.oy + v) - dev(self.oy)

    def cx(self, v):
        """Device coordinate of a logical position (pixel centres at .5)."""
        return (self.ox + v + 0.5) * NUM / DEN - 0.5 - dev(self.ox)

    def cy(self, v):
        return (self.oy + v + 0.5) * NUM / DEN - 0.5 - dev(self.oy)

    def box(self, b):
        x0, y0, x1, y1 = b
        return [self.x(x0), self.y(y0), self.x(x1 + 1) - 1, self.y(y1 + 1) - 1]

    def w(self, width):
        return max(1, round(width * NUM / DEN))

    def thick(self, width):
        """Device pixels of a hairline of width pixels: the same on every
        side, however the blocks fall."""
        return max(1, width * NUM // DEN)

    def rectangle(self, b, fill=None, outline=None, width=1):
        if fill is not None:
            self.d.rectangle(self.box(b), fill=fill)
        if outline is not None:
            x0, y0, x1, y1 = self.box(b)
            t = self.thick(width)
            for e in ((x0, y0, x1, y0 + t - 1), (x0, y1 - t + 1, x1, y1),
                      (x0, y0, x0 + t - 1, y1), (x1 - t + 1, y0, x1, y1)):
                self.d.rectangle(e, fill=outline)

    def point(self, p, fill):
        self.rectangle((p[0], p[1], p[0], p[1]), fill=fill)

    def line(self, pts, fill, width=1):
        for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
            if x0 == x1 or y0 == y1:
                # Along whole blocks, across as thick as the hairline gives,
                # from the first device pixel of the line's first row.
                lo = (width - 1) // 2
                t = self.thick(width)
                if y0 == y1:
                    bx0, by0, bx1, _ = self.box((min(x0, x1), y0 - lo, max(x0, x1), y0 - lo))
                    self.d.rectangle([bx0, by0, bx1, by0 + t - 1], fill=fill)
                else:
                    bx0, by0, _, by1 = self.box((x0 - lo, min(y0, y1), x0 - lo, max(y0, y1)))
                    self.d.rectangle([bx0, by0, bx0 + t - 1, by1], fill=fill)
            else:
                self.d.line([(self.cx(x0), self.cy(y0)), (self.cx(x1), self.cy(y1))],
                            fill=fill, width=self.w(width))

    def polygon(self, pts, fill):
        self.d.polygon([(self.cx(x), self.cy(y)) for x, y in pts], fill=fill)

    def ellipse(self, b, fill=None, outline=None, width=1):
        self.d.ellipse(self.box(b), fill=fill, outline=outline, width=self.w(width))

    def rounded_rectangle(self, b, radius, fill=None, outline=None, width=1):
        self.d.rounded_rectangle(self.box(b), radius=radius * NUM / DEN, fill=fill,
                                 outline=outline, width=self.w(width) if outline else 0)

    def text(self, p, s, size, bold=False, fill=None, anchor="la"):
        """Text at a logical position; anchors as Pillow's, taken in device
        pixels so that centred text stays centred."""
        x, y = p
        self.d.text(((self.ox + x) * NUM / DEN - dev(self.ox),
                     (self.oy + y) * NUM / DEN - dev(self.oy)), s,
                    font=font(size, bold), fill=fill, anchor=anchor)


def supersampled(w, h, draw, scale=4):
    """An RGBA picture drawn at scale device pixels per pixel, then reduced
    to the device size; draw gets the scale as its unit."""
    unit = scale * NUM // DEN if (scale * NUM) % DEN == 0 else scale * NUM / DEN
    target = new(w, h, (0, 0, 0, 0), "RGBA")
    big = Image.new("RGBA", (round(w * scale * NUM / DEN), round(h * scale * NUM / DEN)),
                    (0, 0, 0, 0))
    draw(ImageDraw.Draw(big), unit)
    return big.resize(target.size, Image.LANCZOS)


def paste(img, part, x, y):
    """part, made with origin(x, y) inside img's own origin, onto img."""
    ox, oy = ORIGIN
    px, py = dev(ox + x) - dev(ox), dev(oy + y) - dev(oy)
    if part.mode == "RGBA":
        img.paste(part, (px, py), part)
    else:
        img.paste(part, (px, py))


def strip(makers, w, h):
    """Glyphs of w x h side by side, each drawn where it lies in the strip."""
    out = new(w * len(makers), h)
    for i, make in enumerate(makers):
        with origin(i * w, 0):
            g = make()
        paste(out, g, i * w, 0)
    return out


# Pixel digits (5 x 7) for the bank buttons at 1x, crisp at their heights
# of 9 to 14 pixels; the finer sets write the digits in the caption font.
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
    if NUM == DEN:
        for row, bits in enumerate(DIGITS[ch]):
            for col, bit in enumerate(bits):
                if bit == "1":
                    d.point((x + col, y + row), fill=fill)
    else:
        d.text((x + 2.5, y + 3.5), ch, 10, bold=True, fill=fill, anchor="mm")


# ---------------------------------------------------------------- buttons


def plate(w, h, lit=False):
    """A flat button face with a hairline border; lit = the hovered look,
    brighter with an amber rim."""
    img = new(w, h, T["hover"] if lit else T["plate"])
    d = Draw(img)
    d.rectangle((0, 0, w - 1, h - 1), outline=T["edge"])
    if lit:
        d.rectangle((1, 1, w - 2, h - 2), outline=T["accent"], width=2 if min(w, h) > 16 else 1)
    return img


def label_button(w, h, lines, lit):
    img = plate(w, h, lit)
    d = Draw(img)
    if len(lines) == 1:
        d.text((w / 2, h / 2), lines[0], 10, bold=True, fill=T["ink"], anchor="mm")
    else:
        d.text((w / 2, 1), lines[0], 9, bold=True, fill=T["ink"], anchor="ma")
        d.text((w / 2, 9), lines[1], 9, bold=True, fill=T["ink"], anchor="ma")
    return img


def icon_button(w, h, caption, icon, lit):
    img = plate(w, h, lit)
    d = Draw(img)
    with origin((w - 36) // 2, 5):
        art = supersampled(36, 30, lambda dd, s: icon(dd, s, lit))
    paste(img, art, (w - 36) // 2, 5)
    d.text((w / 2, h - 10.5), caption, 10, bold=True, fill=T["ink"], anchor="mm")
    return img


def icon_target(d, s, lit):
    cx, cy = 18 * s, 15 * s
    for r, c in ((13, T["glyph"]), (10, T["paper"]), (7, T["glyph"]),
                 (4, T["accent"] if lit else T["target"])):
        d.ellipse([cx - r * s, cy - r * s, cx + r * s, cy + r * s], fill=c)
    d.line([(cx, cy - 15 * s), (cx, cy + 15 * s)], fill=T["glyph"], width=round(s))
    d.line([(cx - 17 * s, cy), (cx + 17 * s, cy)], fill=T["glyph"], width=round(s))


def icon_picture(d, s, lit):
    d.rounded_rectangle([3 * s, 3 * s, 33 * s, 27 * s], radius=2 * s, fill=T["glyph"])
    d.rectangle([5 * s, 5 * s, 31 * s, 25 * s], fill=T["sky"])
    d.polygon([(5 * s, 25 * s), (15 * s, 12 * s), (22 * s, 20 * s),
               (26 * s, 16 * s), (31 * s, 22 * s), (31 * s, 25 * s)], fill=T["hills"])
    d.ellipse([23 * s, 7 * s, 28 * s, 12 * s], fill=T["accent"] if lit else T["sun"])


def grid_icon(d, s, lit, up):
    colour = T["accent"] if lit else T["glyph"]
    w = round(s)
    d.rectangle([2 * s, 2 * s, 20 * s, 20 * s], fill=T["paper"], outline=colour, width=w)
    for v in (8, 14):
        d.line([(v * s, 2 * s), (v * s, 20 * s)], fill=colour, width=w)
        d.line([(2 * s, v * s), (20 * s, v * s)], fill=colour, width=w)
    # The arrow: into the tray (save) or out of it (load).
    arrow = T["accent"] if lit else T["arrow"]
    x = 28 * s
    if up:
        d.polygon([(x - 6 * s, 10 * s), (x + 6 * s, 10 * s), (x, 3 * s)], fill=arrow)
        d.rectangle([x - 2 * s, 10 * s, x + 2 * s, 20 * s], fill=arrow)
    else:
        d.rectangle([x - 2 * s, 3 * s, x + 2 * s, 13 * s], fill=arrow)
        d.polygon([(x - 6 * s, 13 * s), (x + 6 * s, 13 * s), (x, 20 * s)], fill=arrow)
    d.line([(2 * s, 26 * s), (34 * s, 26 * s)], fill=colour, width=2 * w)
    d.line([(2 * s, 22 * s), (2 * s, 26 * s)], fill=colour, width=2 * w)
    d.line([(34 * s, 22 * s), (34 * s, 26 * s)], fill=colour, width=2 * w)


def bank_button(h, digit, checked):
    w = 28
    img = new(w, h, T["accent"] if checked else T["plate"])
    d = Draw(img)
    d.rectangle((0, 0, w - 1, h - 1), outline=T["edge"])
    # The bank's lamp at the left, and its digit.
    lamp_y = h // 2 - 1
    d.rectangle((4, lamp_y, 6, lamp_y + 2), fill=T["lamp_on"] if checked else T["lamp_off"])
    pixel_glyph(d, 14, (h - 7) // 2, digit, T["accent_ink"] if checked else T["ink"])
    return img


def lock_glyph(locked):
    def draw(d, s):
        ink = T["glyph"]
        body = T["accent"] if locked else T["paper"]
        # The shackle: down in the body, or raised with its left leg free.
        lift = 0 if locked else 2
        d.arc([4.5 * s, (3 - lift) * s, 12.5 * s, (11 - lift) * s], 180, 360,
              fill=ink, width=round(2 * s))
        d.line([(5.5 * s, (7 - lift) * s), (5.5 * s, (12 if locked else 8) * s)],
               fill=ink, width=round(2 * s))
        d.line([(11.5 * s, (7 - lift) * s), (11.5 * s, 12 * s)], fill=ink, width=round(2 * s))
        d.rounded_rectangle([2 * s, 12 * s, 15 * s, 20 * s], radius=s,
                            fill=body, outline=ink, width=round(s))
        d.rectangle([8 * s, 15 * s, 9 * s, 17 * s], fill=ink)

    img = plate(17, 22, lit=False)
    art = supersampled(17, 22, draw)
    paste(img, art, 0, 0)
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
    d = Draw(img)
    cx, cy = (w - 1) // 2, (h - 1) // 2
    if direction in ("left", "right"):
        box = (cx - 2, cy - 4, cx + 2, cy + 4)
    else:
        box = (cx - 4, cy - 2, cx + 4, cy + 2)
    triangle(d, box, direction, T["glyph"])
    return img


def track(w, h, vertical):
    """A flat groove that stays the same when stretched along the bar."""
    img = new(w, h, T["rail"])
    d = Draw(img)
    if vertical:
        d.line([(0, 0), (0, h - 1)], fill=T["edge"])
        d.line([(w - 1, 0), (w - 1, h - 1)], fill=T["edge"])
    else:
        d.line([(0, 0), (w - 1, 0)], fill=T["edge"])
        d.line([(0, h - 1), (w - 1, h - 1)], fill=T["edge"])
    return img


def thumb(w, h, vertical):
    img = plate(w, h)
    d = Draw(img)
    # Three grip lines across the thumb.
    if vertical:
        for y in (h // 2 - 2, h // 2, h // 2 + 2):
            d.line([(4, y), (w - 5, y)], fill=T["edge"])
    else:
        for x in (w // 2 - 3, w // 2 - 1, w // 2 + 1):
            d.line([(x, 4), (x, h - 5)], fill=T["edge"])
    return img


# ---------------------------------------------------------------- slider


def zoom_arrow(direction):
    img = new(15, 12, T["slate"])
    d = Draw(img)
    d.rounded_rectangle((1, 1, 13, 10), radius=2, fill=T["knob"])
    triangle(d, (5, 3, 9, 8), direction, T["slate_dark"])
    return img


def zoom_track():
    img = new(9, 12, T["slate"])
    d = Draw(img)
    d.line([(0, 5), (8, 5)], fill=T["slate_light"], width=2)
    return img


def zoom_thumb():
    img = new(9, 12, T["slate"])
    d = Draw(img)
    d.rounded_rectangle((0, 0, 8, 11), radius=2, fill=T["knob"])
    d.line([(4, 3), (4, 8)], fill=T["accent_ink"] if T is THEMES["light"] else T["accent"])
    return img


def counter_strip():
    img = new(103, 11, T["slate_dark"])
    d = Draw(img)
    for i, ch in enumerate("0123456789"):
        d.text((i * 9 + 4.5, 10), ch, 11, bold=True, fill=T["digit"], anchor="ms")
    d.text((90 + 6.5, 10), "%", 11, bold=True, fill=T["accent"], anchor="ms")
    return img


# ---------------------------------------------------------------- panels


def roll_glyph(d, x, y, up):
    """A 12 x 12 button with an arrow: up rolls the panel up, down rolls it down."""
    d.rounded_rectangle((x, y, x + 11, y + 11), radius=2, fill=T["knob"])
    triangle(d, (x + 3, y + 4, x + 8, y + 7), "up" if up else "down", T["slate_dark"])


def slate_panel(w, h):
    img = new(w, h, T["slate"])
    d = Draw(img)
    d.rectangle((0, 0, w - 1, h - 1), outline=T["slate_dark"])
    return img, d


def up_strip(w, title):
    img, d = slate_panel(w, 13)
    d.text((6, 1), title, 9, bold=True, fill=T["label"])
    roll_glyph(d, w - 15, 0, up=False)
    return img


def with_up_strip(down_h, make_down, title, w):
    """The whole panel skin: the down image, the rolled-up strip under it."""
    out = new(w, down_h + 13)
    paste(out, make_down(), 0, 0)
    with origin(0, down_h):
        strip_img = up_strip(w, title)
    paste(out, strip_img, 0, down_h)
    return out


def info_panel():
    w = 166

    def down():
        img, d = slate_panel(w, 58)
        for s, y in (("X:", 0), ("Left:", 18), ("Width:", 30), ("Name:", 42)):
            d.text((43, y), s, 9, fill=T["label"], anchor="ra")
        for s, y in (("Y:", 0), ("Top:", 18), ("Height:", 30)):
            d.text((119, y), s, 9, fill=T["label"], anchor="ra")
        # Pointer above the separator, the box under it.
        d.line([(4, 14), (w - 5, 14)], fill=T["slate_light"])
        roll_glyph(d, 151, 45, up=True)
        return img

    return with_up_strip(58, down, "Info", w)


def zoom_panel():
    w = 167

    def down():
        img, d = slate_panel(w, 42)
        d.text((6, 6), "Zoom", 9, bold=True, fill=T["label"])
        # Scale marks under the slider (at 18, 20 in this panel; 130 wide
        # with 15-pixel arrows and a 9-pixel thumb): 10 %, 100 % and 500 %.
        for x, s in ((37, "10"), (82, "100"), (128, "500")):
            d.text((x + 0.5, 31), s, 8, fill=T["label"], anchor="ma")
        roll_glyph(d, 151, 28, up=True)
        return img

    return with_up_strip(42, down, "Zoom", w)


def magnifier():
    img = new(102, 113, T["face"])
    d = Draw(img)
    d.rectangle((0, 0, 101, 112), outline=T["edge"])
    # The view (10, 11, 83 x 83) in a hairline frame.
    d.rectangle((9, 10, 93, 94), outline=T["edge"])
    d.rectangle((10, 11, 92, 93), fill=T["view"])
    d.line([(51, 13), (51, 91)], fill=T["slate_light"])
    d.line([(12, 52), (90, 52)], fill=T["slate_light"])
    # Plus at 22..34, minus at 72..84, both 100..112; a lens between them.
    for x0, sign in ((22, "+"), (72, "-")):
        d.rectangle((x0, 100, x0 + 12, 112), fill=T["plate"], outline=T["edge"])
        d.line([(x0 + 3, 106), (x0 + 9, 106)], fill=T["ink"], width=2)
        if sign == "+":
            d.line([(x0 + 6, 103), (x0 + 6, 109)], fill=T["ink"], width=2)
    with origin(45, 100):
        lens = supersampled(16, 12, lambda dd, s: (
            dd.ellipse([3 * s, 1 * s, 10 * s, 8 * s], outline=T["muted"], width=round(1.5 * s)),
            dd.line([(9 * s, 7 * s), (13 * s, 11 * s)], fill=T["muted"], width=round(2 * s))))
    paste(img, lens, 45, 100)
    return img


# ---------------------------------------------------------------- backdrops


def well(d, box):
    """A shallow recess a panel sits in (seen when the panel rolls up)."""
    d.rectangle(box, fill=T["well"], outline=T["edge"])


def banner():
    w, h = 453, 107
    img = new(w, h, T["face"])
    d = Draw(img)
    d.rectangle((0, 0, w - 1, h - 1), outline=T["edge"])
    # The rail of the six command buttons (at 49, 122, 195, 269, 344, 398;
    # y 4).
    d.rectangle((45, 2, 448, 27), fill=T["rail"])
    # Wells of the zoom panel (41, 54) and the information panel (212, 54).
    well(d, (40, 53, 208, 96))
    well(d, (211, 53, 378, 106))
    # The name plate.
    d.text((216, 41), "Kerfa", 17, bold=True, fill=T["ink"], anchor="lm")
    d.text((270, 44), "image slicer", 10, fill=T["muted"], anchor="lm")
    d.rectangle((404, 36, 440, 95), fill=T["rail"])
    return img


# Bank button positions in the left panel: top of each button, relative to
# the panel (which sits at -1, 113), and its height.
BANKS = {1: (8, 14), 2: (33, 13), 3: (55, 13), 4: (80, 11), 5: (103, 10),
         6: (126, 11), 7: (149, 11), 8: (173, 10), 9: (196, 9), 0: (220, 10)}


def left_panel():
    w, h = 82, 312
    img = new(w, h, T["face"])
    d = Draw(img)
    d.rectangle((0, 0, w - 1, h - 1), outline=T["edge"])
    # The rail of the bank buttons (x 4..31) and a tick to each.
    d.rectangle((2, 5, 34, 233), fill=T["rail"])
    for top, hgt in BANKS.values():
        y = top + hgt // 2
        d.line([(35, y), (42, y)], fill=T["edge"])
    # The title, written upwards along the rail.
    with origin(50, 50):
        title = new(16, 140, (0, 0, 0, 0), "RGBA")
    tw, th = title.size
    flat = Image.new("RGBA", (th, tw), (0, 0, 0, 0))
    ImageDraw.Draw(flat).text((th / 2, tw / 2), "GRID BANKS", font=font(11, True),
                              fill=T["muted"], anchor="mm")
    title = flat.rotate(90, expand=True)
    paste(img, title, 50, 50)
    # How the banks are used, and the button that empties them all (6, 263).
    d.text((5, 238), "Left: store", 9, fill=T["muted"])
    d.text((5, 249), "Right: recall", 9, fill=T["muted"])
    d.rectangle((4, 261, 51, 284), fill=T["rail"])
    d.text((5, 288), "all banks", 9, fill=T["muted"])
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
    """Every skin of the variant and ratio set in T, NUM and DEN."""
    out = {
        "Image1.Picture": banner(),
        "Image2.Picture": left_panel(),
        "KerfaLookUp1.Bitmap": magnifier(),
        "KerfaInfoPanel1.Picture": info_panel(),
        "KerfaInfoPanel2.Picture": zoom_panel(),
        "KerfaCounter1.Picture": counter_strip(),
        "KerfaZoomer1.ArrowsPicture": strip([lambda: zoom_arrow("left"),
                                             lambda: zoom_arrow("right")], 15, 12),
        "KerfaZoomer1.BarPicture": zoom_track(),
        "KerfaZoomer1.ScrollPicture": zoom_thumb(),
        "KerfaBar1.ArrowsBitmap": strip([lambda: arrow_cell(22, 18, "left"),
                                         lambda: arrow_cell(22, 18, "right")], 22, 18),
        "KerfaBar1.BarBitmap": track(10, 18, vertical=False),
        "KerfaBar1.ScrollBitmap": thumb(10, 18, vertical=False),
        "KerfaBar2.ArrowsBitmap": strip([lambda: arrow_cell(16, 20, "up"),
                                         lambda: arrow_cell(16, 20, "down")], 16, 20),
        "KerfaBar2.BarBitmap": track(16, 10, vertical=True),
        "KerfaBar2.ScrollBitmap": thumb(16, 10, vertical=True),
        "dbLock.Picture": strip([lambda: lock_glyph(False), lambda: lock_glyph(True)], 17, 22),
        "dbClearGrid.Picture": strip([lambda lit=lit: label_button(43, 19, ["Clear"], lit)
                                      for lit in (False, True)], 43, 19),
    }
    icons = {1: ("Target", icon_target, 56),
             2: ("Picture", icon_picture, 56),
             3: ("Save grid", lambda d, s, lit: grid_icon(d, s, lit, up=False), 58),
             4: ("Load grid", lambda d, s, lit: grid_icon(d, s, lit, up=True), 58)}
    for n, (caption, icon, h) in icons.items():
        out[f"KerfaButton{n}.Picture"] = strip(
            [lambda lit=lit, caption=caption, icon=icon, h=h: icon_button(56, h, caption, icon, lit)
             for lit in (False, True)], 56, h)
    labels = {5: ["Cut"], 6: ["Clear", "grid"], 7: ["Clear", "selected"],
              8: ["Options"], 9: ["Help"], 12: ["Grid", "maker"]}
    for n, lines in labels.items():
        out[f"KerfaButton{n}.Picture"] = strip(
            [lambda lit=lit, lines=lines: label_button(46, 21, lines, lit)
             for lit in (False, True)], 46, 21)
    for n, (_, h) in BANKS.items():
        out[f"dbMemory{n}.Picture"] = strip(
            [lambda checked=checked, n=n, h=h: bank_button(h, str(n), checked)
             for checked in (False, True)], 28, h)
    return out


def draw_set(variant, ratio):
    global T, NUM, DEN
    T = THEMES[variant]
    NUM, DEN = RATIOS[ratio]
    try:
        return skins()
    finally:
        T, (NUM, DEN) = THEMES["light"], RATIOS[""]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else here
    icons = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "..", "icons")
    for variant in ("light", "dark"):
        for ratio in RATIOS:
            sub = os.path.join(folder, "" if variant == "light" else variant, ratio)
            os.makedirs(sub, exist_ok=True)
            for name, img in sorted(draw_set(variant, ratio).items()):
                if variant == "light" and ratio == "":
                    img.convert("RGB").save(os.path.join(sub, name + ".bmp"), "BMP")
                else:
                    img.convert("RGB").save(os.path.join(sub, name + ".png"), "PNG")
    app_icon().save(os.path.join(folder, "Application.Icon.bmp"), "BMP")
    write_icons(icons)


if __name__ == "__main__":
    main()
