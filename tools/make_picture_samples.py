#!/usr/bin/python3
"""Writes tests/pictures: one drawing of an L in the formats other programs
save, for the picture reader's tests. Made with Pillow (python3-pil) and, for
the BMP layouts Pillow does not write, byte by byte here. Run again only to
change the samples: the tests read the files as they are kept."""

import io
import os
import struct
import sys

from PIL import Image, ImageDraw

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "pictures")


def ell(size=30):
    picture = Image.new("RGB", (size, size), "white")
    draw = ImageDraw.Draw(picture)
    k = size // 30
    draw.rectangle([5 * k, 3 * k, 10 * k - 1, 27 * k - 1], fill="black")
    draw.rectangle([5 * k, 22 * k, 23 * k - 1, 27 * k - 1], fill="black")
    return picture


def bmp(width, height, bits, pixels, header=40, top_down=False, compression=0,
        palette=b"", masks=b""):
    """A BMP of any layout: `pixels` are the stored rows, already padded."""
    info = struct.pack("<IiiHHIIiiII", header, width, -height if top_down else height, 1, bits,
                       compression, len(pixels), 2835, 2835, len(palette) // 4, 0)
    info += masks
    info += b"\0" * (header - len(info))
    offset = 14 + len(info) + len(palette)
    return (b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + info + palette +
            pixels)


def rows(picture, top_down, pack):
    lines = range(picture.height) if top_down else reversed(range(picture.height))
    out = b""
    for y in lines:
        line = pack([picture.getpixel((x, y)) for x in range(picture.width)])
        out += line + b"\0" * (-len(line) % 4)
    return out


def rle8(picture):
    """Bottom row first, each row as runs of one index, then end of line."""
    grey = picture.convert("L")
    out = b""
    for y in reversed(range(grey.height)):
        x = 0
        while x < grey.width:
            value = grey.getpixel((x, y))
            run = 1
            while x + run < grey.width and grey.getpixel((x + run, y)) == value and run < 255:
                run += 1
            out += bytes([run, 0 if value < 128 else 1])
            x += run
        out += b"\0\0"
    return out + b"\0\1"


def main():
    os.makedirs(OUT, exist_ok=True)
    drawing = ell()
    saves = {
        "ell.png": lambda f: drawing.save(f, "PNG"),
        "ell-palette.png": lambda f: drawing.convert("P").save(f, "PNG"),
        "ell-grey16.png": lambda f: drawing.convert("L").convert("I").point(lambda v: v * 257).save(f, "PNG"),
        "ell.jpg": lambda f: drawing.save(f, "JPEG", quality=75),
        "ell.gif": lambda f: drawing.save(f, "GIF"),
        "ell-1bit.bmp": lambda f: drawing.convert("1").save(f, "BMP"),
        "ell-8bit.bmp": lambda f: drawing.convert("P").save(f, "BMP"),
        "ell-32bit.bmp": lambda f: drawing.convert("RGBA").save(f, "BMP"),
        "ell.pbm": lambda f: drawing.convert("1").save(f, "PPM"),
        "ell.pgm": lambda f: drawing.convert("L").save(f, "PPM"),
        "ell.ppm": lambda f: drawing.save(f, "PPM"),
        "ell-60x60.png": lambda f: ell(60).save(f, "PNG"),
        "ell-300x300.jpg": lambda f: ell(300).save(f, "JPEG", quality=90),
    }
    for name, save in saves.items():
        data = io.BytesIO()
        save(data)
        write(name, data.getvalue())

    # Ink only where it is opaque: the rest is transparent black.
    clear = Image.new("RGBA", (30, 30), (0, 0, 0, 0))
    clear.paste((0, 0, 0, 255), mask=drawing.convert("L").point(lambda v: 255 - v))
    data = io.BytesIO()
    clear.save(data, "PNG")
    write("ell-transparent.png", data.getvalue())

    bgr = lambda line: b"".join(bytes([b, g, r]) for r, g, b in line)
    write("ell-top-down.bmp", bmp(30, 30, 24, rows(drawing, True, bgr), top_down=True))
    # What paint programs write today: a 124-byte header, 32 bits with masks.
    bgra = lambda line: b"".join(bytes([b, g, r, 255]) for r, g, b in line)
    masks = struct.pack("<IIII", 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000) + b"sRGB"
    write("ell-v5.bmp", bmp(30, 30, 32, rows(drawing, False, bgra), header=124, compression=3,
                            masks=masks))
    two = b"\0\0\0\0" + b"\xff\xff\xff\0"
    nibbles = lambda line: bytes((0 if line[i][0] < 128 else 1) << 4 |
                                 (0 if line[i + 1][0] < 128 else 1) for i in range(0, 30, 2))
    write("ell-4bit.bmp", bmp(30, 30, 4, rows(drawing, False, nibbles), palette=two))
    write("ell-rle8.bmp", bmp(30, 30, 8, rle8(drawing), compression=1, palette=two))
    return 0


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as out:
        out.write(data)


if __name__ == "__main__":
    sys.exit(main())
