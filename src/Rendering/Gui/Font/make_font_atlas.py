#!/usr/bin/env python3
"""Draws the overlay font: a 256 x 256 PNG atlas of 16 x 16 cells (character c in column c % 16, row c // 16,
light glyphs on black in the top-left 12 x 12 of each cell) and its CSV description with CR LF line ends.

The glyphs come from DejaVu Sans Mono (Debian's fonts-dejavu-core), under the Bitstream Vera Fonts licence with the
DejaVu changes in the public domain; the licence allows embedding and redistributing the rendered glyphs.

    make_font_atlas.py FONT.ttf OUT.png OUT.csv
"""
import sys

from PIL import Image, ImageDraw, ImageFont

IMAGE = 256
CELL = 16
FONT_HEIGHT = 12
BASE_WIDTH = 7
PIXEL_SIZE = 11
BASELINE = 9  # the row of the baseline inside a cell, leaving room for descenders within the font height


def printable(code):
    return 32 < code < 127 or 160 < code < 256


def draw_atlas(font_path, png_path):
    font = ImageFont.truetype(font_path, PIXEL_SIZE)
    image = Image.new("RGB", (IMAGE, IMAGE), (0, 0, 0))
    for code in range(256):
        if not printable(code):
            continue
        glyph = Image.new("L", (FONT_HEIGHT, FONT_HEIGHT), 0)
        ImageDraw.Draw(glyph).text((0, BASELINE), chr(code), fill=255, font=font, anchor="ls")
        cell = Image.merge("RGB", (glyph, glyph, glyph))
        image.paste(cell, ((code % 16) * CELL, (code // 16) * CELL))
    image.save(png_path, optimize=True)


def write_description(csv_path):
    lines = [
        "Font Name,DejaVu Sans Mono",
        f"Image Width,{IMAGE}",
        f"Image Height,{IMAGE}",
        f"Cell Width,{CELL}",
        f"Cell Height,{CELL}",
        "Start Char,0",
        f"Font Height,{FONT_HEIGHT}",
        f"Font Width,{BASE_WIDTH}",
        "Global Width Offset,0",
        "Global X Offset,0",
        "Global Y Offset,0",
    ]
    for code in range(256):
        lines += [
            f"Char {code} Base Width,{BASE_WIDTH}",
            f"Char {code} Width Offset,0",
            f"Char {code} X Offset,0",
            f"Char {code} Y Offset,0",
        ]
    with open(csv_path, "wb") as out:
        out.write("".join(line + "\r\n" for line in lines).encode("ascii"))


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    draw_atlas(sys.argv[1], sys.argv[2])
    write_description(sys.argv[3])


if __name__ == "__main__":
    main()
