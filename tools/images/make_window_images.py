#!/usr/bin/env python3
"""Draws the small pictures of the main window's search bar, title buttons,
tray and waiting overlay into resources/root/resources. Run it again after
changing a drawing; the pictures are kept in the repository."""
import math, os, struct, sys, zlib

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "root", "resources")

def png(path, w, h, pixel):
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        for x in range(w):
            raw.extend(pixel(x, y))
    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(os.path.join(root, path), "wb") as f:
        f.write(data)

def clear(x, y):
    return (0, 0, 0, 0)

def magnifier(colour):
    def pixel(x, y):
        d = math.hypot(x - 6.5, y - 6.5)
        if 3.5 <= d <= 5.5:
            return colour + (255,)
        if x >= 9 and y >= 9 and abs((x - y)) <= 1 and x <= 14:
            return colour + (255,)
        return clear(x, y)
    return pixel

def menu(x, y):
    if 2 <= x <= 13 and y in (3, 4, 7, 8, 11, 12):
        return (80, 80, 80, 255)
    return clear(x, y)

def cross(colour):
    def pixel(x, y):
        if 3 <= x <= 12 and 3 <= y <= 12 and (abs(x - y) <= 1 or abs(x + y - 15) <= 1):
            return colour + (255,)
        return clear(x, y)
    return pixel

def dash(colour):
    def pixel(x, y):
        if 3 <= x <= 12 and 11 <= y <= 12:
            return colour + (255,)
        return clear(x, y)
    return pixel

def tab_selector(x, y):
    return (53, 171, 210, 255) if abs(x - 7) <= y else clear(x, y)

def search_bar(x, y):
    if x in (0, 501) or y in (0, 25):
        return (170, 170, 170, 255)
    return (228, 228, 228, 255)

def tray(x, y):
    d = math.hypot(x - 15.5, y - 15.5)
    if d <= 15:
        if 9 <= x <= 22 and (9 <= y <= 11 or 20 <= y <= 22 or abs((x - 9) - (22 - y)) <= 1):
            return (255, 255, 255, 255)
        return (53, 171, 210, 255)
    return clear(x, y)

def gif(path, size, frames):
    """A looping animated GIF of `frames` frames; each pixel an index of a
    four-colour palette. LZW data is written with a clear code every few
    codes, so every code stays 3 bits wide."""
    palette = [(255, 255, 255), (53, 171, 210), (180, 220, 235), (255, 255, 255)]
    out = bytearray(b"GIF89a" + struct.pack("<HHBBB", size, size, 0xF1, 0, 0))
    for r, g, b in palette:
        out += bytes((r, g, b))
    out += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
    for f in range(frames):
        # Index 0 is transparent and each frame is cleared before the next,
        # so that the wheel turns over the page without a square of its own.
        out += b"\x21\xF9\x04\x09" + struct.pack("<H", 8) + b"\x00\x00"
        out += b"\x2C" + struct.pack("<HHHHB", 0, 0, size, size, 0)
        pixels = []
        c = (size - 1) / 2
        for y in range(size):
            for x in range(size):
                d = math.hypot(x - c, y - c)
                index = 0
                if size * 0.28 <= d <= size * 0.4:
                    angle = (math.degrees(math.atan2(y - c, x - c)) + 360 - f * 360 / frames) % 360
                    index = 1 if angle < 90 else 2
                pixels.append(index)
        min_code = 2
        clear_code, end_code = 4, 5
        bits = []
        def put(code):
            for i in range(3):
                bits.append((code >> i) & 1)
        for i, p in enumerate(pixels):
            if i % 2 == 0:
                put(clear_code)
            put(p)
        put(end_code)
        data = bytearray()
        for i in range(0, len(bits), 8):
            byte = 0
            for j, bit in enumerate(bits[i:i + 8]):
                byte |= bit << j
            data.append(byte)
        out.append(min_code)
        for i in range(0, len(data), 255):
            block = data[i:i + 255]
            out.append(len(block))
            out += block
        out.append(0)
    out.append(0x3B)
    with open(os.path.join(root, path), "wb") as f:
        f.write(out)

png("img/lupa-small.png", 16, 16, magnifier((70, 70, 70)))
png("img/lupa-small-disabled.png", 16, 16, magnifier((180, 180, 180)))
png("img/menu-small.png", 16, 16, menu)
png("img/tab-selector.png", 15, 6, tab_selector)
png("img/zelto-search-bar-disabled-502px.png", 502, 26, search_bar)
png("zelto_32.png", 32, 32, tray)
for name, colour in (("close", (90, 90, 90)), ("close_hover", (210, 60, 60)), ("close_clicked", (150, 30, 30))):
    png(name + ".png", 16, 16, cross(colour))
for name, colour in (("minimize", (90, 90, 90)), ("minimize_hover", (53, 171, 210)), ("minimize_clicked", (30, 110, 140))):
    png(name + ".png", 16, 16, dash(colour))
gif("img/loading.gif", 64, 8)
