#!/usr/bin/python3
"""Draws the two delete cursors: the split cursor of a line with a red cross.

Run from this folder: /usr/bin/python3 make_cursors.py
"""
from PIL import Image, ImageDraw

SIZE = 32
C = SIZE // 2


def cursor(vertical_line: bool) -> Image.Image:
    img = Image.new("RGBA", (SIZE, SIZE), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    black, white, red = (0, 0, 0, 255), (255, 255, 255, 255), (220, 0, 0, 255)
    if vertical_line:
        # Two bars with arrows left and right: a vertical line to delete.
        for x in (C - 2, C + 1):
            d.rectangle([x, 6, x, 25], fill=black)
        d.polygon([(2, C), (8, C - 5), (8, C + 5)], fill=black, outline=white)
        d.polygon([(29, C), (23, C - 5), (23, C + 5)], fill=black, outline=white)
        d.line([(8, C), (C - 3, C)], fill=black, width=2)
        d.line([(C + 2, C), (23, C)], fill=black, width=2)
    else:
        for y in (C - 2, C + 1):
            d.rectangle([6, y, 25, y], fill=black)
        d.polygon([(C, 2), (C - 5, 8), (C + 5, 8)], fill=black, outline=white)
        d.polygon([(C, 29), (C - 5, 23), (C + 5, 23)], fill=black, outline=white)
        d.line([(C, 8), (C, C - 3)], fill=black, width=2)
        d.line([(C, C + 2), (C, 23)], fill=black, width=2)
    # The red cross in the lower right corner says "delete".
    d.line([(21, 21), (30, 30)], fill=red, width=3)
    d.line([(30, 21), (21, 30)], fill=red, width=3)
    return img


cursor(True).save("vlinedelete.png")
cursor(False).save("hlinedelete.png")
