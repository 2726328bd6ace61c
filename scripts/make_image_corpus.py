#!/usr/bin/env python3
"""Writes the tiny image files of fuzz/corpus/image (png, bmp, tga of
several pixel formats); the jpg beside them came from stb_image_write."""
import os
import struct
import sys
import zlib

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "fuzz", "corpus", "image")
os.makedirs(out, exist_ok=True)


def png(name, width, height, colour_type, channels, palette=None, trns=None):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    rows = b"".join(b"\0" + bytes((x * 40 + y * 90 + c * 60) & 0xFF for x in range(width) for c in range(channels))
                    for y in range(height))
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0))
    if palette:
        data += chunk(b"PLTE", palette)
    if trns:
        data += chunk(b"tRNS", trns)
    data += chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")
    open(os.path.join(out, name), "wb").write(data)


def bmp(name, width, height, bits):
    row = bytes((x * 50 + b) & 0xFF for x in range(width) for b in range(bits // 8))
    row += b"\0" * ((4 - len(row) % 4) % 4)
    pixels = row * height
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(pixels), 2835, 2835, 0, 0)
    data = b"BM" + struct.pack("<IHHI", 14 + len(header) + len(pixels), 0, 0, 14 + len(header)) + header + pixels
    open(os.path.join(out, name), "wb").write(data)


def tga(name, width, height, bits, image_type=2, descriptor=0):
    pixels = bytes((i * 37) & 0xFF for i in range(width * height * (bits // 8)))
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, image_type, 0, 0, 0, 0, 0, width, height, bits, descriptor)
    open(os.path.join(out, name), "wb").write(header + pixels)


png("rgba.png", 3, 2, 6, 4)
png("rgb.png", 5, 3, 2, 3)
png("grey.png", 4, 4, 0, 1)
png("grey_alpha.png", 2, 2, 4, 2)
png("palette.png", 2, 2, 3, 1, palette=bytes(range(12)), trns=b"\x80")
bmp("rgb24.bmp", 3, 2, 24)
bmp("rgb32.bmp", 2, 2, 32)
tga("rgba32.tga", 2, 2, 32, descriptor=8 | 0x20)
tga("rgb24.tga", 3, 1, 24)
tga("a1r5g5b5.tga", 2, 1, 16, descriptor=1)
tga("grey.tga", 2, 2, 8, image_type=3)
