#!/usr/bin/env python3
"""Draws the sample data's map textures: the floor, ceiling, wall, door and
banner of the sample maps, a switch's off and on pictures, water, a lamp
with its bloom map, a glowing strip, the wall's normal and bump maps, and
the six images of the "Dusk" sky box, each marked with its side's letter so
that its orientation shows.

Usage: make_maptextures.py [DATA_MAPTEXTURES_FOLDER]   (default: data/maptextures)

Writes 8-bit RGB PNG files into textures/ with the standard library only. The
same script always writes the same files.
"""
import math
import os
import struct
import sys
import zlib


def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b), each 0..255."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # no filter
        for x in range(width):
            r, g, b = pixel(x, y)
            rows += bytes((max(0, min(255, int(r))), max(0, min(255, int(g))), max(0, min(255, int(b)))))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


def noise(x, y, seed):
    h = (x * 374761393 + y * 668265263 + seed * 2246822519) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0


def floor(x, y):
    # Stone tiles with dark grout.
    grout = x % 32 in (0, 31) or y % 32 in (0, 31)
    base = 70 if grout else 128 + 24 * noise(x // 32, y // 32, 1)
    grain = (noise(x, y, 2) - 0.5) * 20
    return base + grain, base * 0.95 + grain, base * 0.85 + grain


def ceiling(x, y):
    panel = x % 64 in (0, 1) or y % 64 in (0, 1)
    base = 60 if panel else 96 + (noise(x, y, 3) - 0.5) * 12
    return base * 0.9, base * 0.95, base


def wall(x, y):
    # Bricks of 32 by 16, every other row shifted by half a brick.
    shift = 16 if (y // 16) % 2 else 0
    mortar = (x + shift) % 32 in (0, 31) or y % 16 in (0, 15)
    if mortar:
        return 150, 145, 135
    tone = 0.8 + 0.2 * noise((x + shift) // 32, y // 16, 4)
    grain = (noise(x, y, 5) - 0.5) * 18
    return 150 * tone + grain, 72 * tone + grain, 52 * tone + grain


def door(x, y):
    # Metal plates with rivets and a hazard band at the bottom.
    if y >= 112:
        return (220, 180, 20) if ((x + y) // 8) % 2 else (30, 30, 30)
    rivet = (x % 32 - 4) ** 2 + (y % 32 - 4) ** 2 <= 4
    base = 180 if rivet else 110 + 20 * noise(x // 32, y // 32, 6) + (noise(x, y, 7) - 0.5) * 10
    return base * 0.9, base * 0.95, base


def banner(x, y):
    # A red banner with a gold chevron that scrolls along the wall.
    gold = abs((x % 64) - 32) + 16 > y % 64 > abs((x % 64) - 32)
    if gold:
        return 230, 190, 60
    return 150 + (noise(x, y, 8) - 0.5) * 16, 24, 30


def switch(on):
    def pixel(x, y):
        frame = x < 4 or y < 4 or x >= 60 or y >= 60
        if frame:
            return 90, 90, 96
        lamp = (x - 32) ** 2 + (y - 32) ** 2 <= 14 ** 2
        if lamp:
            return (40, 230, 60) if on else (200, 30, 30)
        return 50, 52, 58
    return pixel


def water(x, y):
    # Blue-green water with light ripples.
    ripple = math.sin(x * 0.2 + math.sin(y * 0.15) * 2.0) * 0.5 + 0.5
    return 20 + 40 * ripple, 90 + 50 * ripple, 130 + 60 * ripple


def lamp(glow):
    # A lamp panel: a bright pane in a dark frame. Its bloom map keeps only
    # the pane, so that only the pane glows.
    def pixel(x, y):
        pane = 8 <= x < 56 and 8 <= y < 56
        if pane:
            return 255, 236, 180
        return (0, 0, 0) if glow else (60, 58, 64)
    return pixel


def glowstrip(x, y):
    # A bright cyan strip of light.
    edge = y < 4 or y >= 60
    return (20, 90, 100) if edge else (120, 240, 255)


def brick_height(x, y):
    # The wall's relief: bricks 1, mortar 0.
    shift = 16 if (y // 16) % 2 else 0
    mortar = (x + shift) % 32 in (0, 31) or y % 16 in (0, 15)
    return 0.0 if mortar else 1.0


def wall_bump(x, y):
    v = 255 * brick_height(x, y)
    return v, v, v


def wall_normal(x, y):
    # The normal of the relief in tangent space (x right, y down the
    # picture, z out of the wall), from the height's slope.
    dx = brick_height((x + 1) % 128, y) - brick_height((x - 1) % 128, y)
    dy = brick_height(x, (y + 1) % 128) - brick_height(x, (y - 1) % 128)
    nx, ny, nz = -dx * 0.5, -dy * 0.5, 1.0
    length = math.sqrt(nx * nx + ny * ny + nz * nz)
    return tuple(127.5 + 127.5 * c / length for c in (nx, ny, nz))


# 5 x 7 letters that mark the sky's sides.
LETTERS = {
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "W": ["10001", "10001", "10001", "10101", "10101", "11011", "10001"],
}


def sky_mark(side, x, y):
    # The side's letter, four texels a dot, near the top middle.
    letter = LETTERS[side[0].upper()]
    gx, gy = (x - 54) // 4, (y - 8) // 4
    return 0 <= gx < 5 and 0 <= gy < 7 and x >= 54 and y >= 8 and letter[gy][gx] == "1"


def sky(side):
    # A dusk gradient: deep blue above, orange at the horizon, dark below.
    def pixel(x, y):
        if side == "top":
            t = 0.0
        elif side == "bottom":
            t = 1.0
        else:
            t = y / 127.0
        if t < 0.6:
            k = t / 0.6
            r, g, b = 30 + 190 * k * k, 30 + 80 * k * k, 80 - 20 * k
        else:
            k = (t - 0.6) / 0.4
            r, g, b = 220 - 190 * k, 110 - 90 * k, 60 - 40 * k
        if side in ("north", "east", "south", "west") and t < 0.55 and noise(x, y, 9 + len(side)) > 0.995:
            r = g = b = 230  # a few stars
        if side == "west" and 0.45 < t < 0.6:
            d = math.hypot(x - 64, y - 70)
            if d < 10:
                r, g, b = 255, 200, 120  # the setting sun
        if sky_mark(side, x, y):
            r, g, b = 250, 250, 120
        return r, g, b
    return pixel


TEXTURES = {
    "floor.png": (128, 128, floor),
    "ceiling.png": (128, 128, ceiling),
    "wall.png": (128, 128, wall),
    "door.png": (128, 128, door),
    "banner.png": (128, 128, banner),
    "switch_off.png": (64, 64, switch(False)),
    "switch_on.png": (64, 64, switch(True)),
    "water.png": (128, 128, water),
    "lamp.png": (64, 64, lamp(False)),
    "lamp_bloom.png": (64, 64, lamp(True)),
    "glowstrip.png": (64, 64, glowstrip),
    "wall_normal.png": (128, 128, wall_normal),
    "wall_bump.png": (128, 128, wall_bump),
}
for side in ("top", "bottom", "north", "south", "east", "west"):
    TEXTURES["sky_dusk_%s.png" % side] = (128, 128, sky(side))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data",
                                                                 "maptextures")
    target = os.path.join(folder, "textures")
    os.makedirs(target, exist_ok=True)
    for name, (width, height, pixel) in sorted(TEXTURES.items()):
        write_png(os.path.join(target, name), width, height, pixel)


if __name__ == "__main__":
    main()
