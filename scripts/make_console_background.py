#!/usr/bin/env python3
"""Draws the console's background picture.

Usage: make_console_background.py OUTPUT.png

A dark slate, nearly opaque, with faint scan lines and a bright rim along
its lower edge (the edge that slides down over the game). 256 x 256 RGBA;
the game stretches it over the screen.
"""
import struct
import sys
import zlib

SIZE = 256


def pixel(x, y):
    shade = 24 + (y * 16) // SIZE - (6 if y % 4 == 0 else 0)
    if y >= SIZE - 3:
        return (120, 150, 190, 255)
    return (shade, shade + 6, shade + 14, 224)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    rows = b"".join(b"\0" + bytes(c for x in range(SIZE) for c in pixel(x, y)) for y in range(SIZE))
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 9))
    png += chunk(b"IEND", b"")
    with open(sys.argv[1], "wb") as out:
        out.write(png)


if __name__ == "__main__":
    main()
