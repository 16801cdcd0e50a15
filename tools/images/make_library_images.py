#!/usr/bin/env python3
"""Draws the pictures of the settings dialog and of the library window's
shelf (boards, plain covers, cover buttons, check box) into
resources/root/resources/img. Run it again after changing a drawing; the
pictures are kept in the repository."""
import math, os, struct, zlib

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "root", "resources", "img")

def png(name, w, h, pixel):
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
    with open(os.path.join(root, name), "wb") as f:
        f.write(data)

CLEAR = (0, 0, 0, 0)

def separator(x, y):
    return (180, 180, 180, 255) if x == 0 else (250, 250, 250, 255)

def tray_picture(x, y):
    # A task bar with the program's round icon at its right end.
    if y >= 4 and y <= 27:
        d = math.hypot(x - 50.5, y - 15.5)
        if d <= 8:
            return (53, 171, 210, 255)
        return (70, 80, 95, 255)
    return CLEAR

def checkbox(checked):
    def pixel(x, y):
        if y < 1 or y > 11:
            return CLEAR
        if x in (0, 10) or y in (1, 11):
            return (110, 110, 110, 255)
        if checked and (abs((x - 2) - (y - 5)) <= 0 and 2 <= x <= 4 or abs((x - 4) + (y - 8)) <= 0 and 4 <= x <= 8):
            return (40, 120, 40, 255)
        if checked and ((x, y) in ((3, 7), (4, 7), (5, 7), (5, 6), (6, 5), (7, 4), (3, 6), (4, 8))):
            return (40, 120, 40, 255)
        return (255, 255, 255, 255)
    return pixel

def shadow(x, y):
    edge = min(x, 85 - x)
    alpha = int(90 * (1 - y / 5.0) * min(1.0, edge / 10.0))
    return (0, 0, 0, max(0, alpha))

def cover(enabled):
    base = (196, 72, 55) if enabled else (170, 170, 170)
    spine = (150, 50, 40) if enabled else (135, 135, 135)
    label = (246, 236, 214) if enabled else (226, 226, 226)
    def pixel(x, y):
        if x == 0 or x == 83 or y == 0 or y == 122:
            return (90, 60, 50, 255) if enabled else (110, 110, 110, 255)
        if x < 6:
            return spine + (255,)
        # The light label the name is written on.
        if 8 <= x <= 80 and 8 <= y <= 84:
            return label + (255,)
        return base + (255,)
    return pixel

def rounded_button(w, h, glyph):
    def pixel(x, y):
        r = 5
        cx = min(max(x, r), w - 1 - r)
        cy = min(max(y, r + 2), h - 3 - r)
        d = math.hypot(x - cx, y - cy)
        if d > r + 0.5 or y < 2 or y > h - 3:
            return CLEAR
        if glyph(x, y):
            return (255, 255, 255, 255)
        return (80, 80, 80, 220)
    return pixel

def dots(x, y):
    return 11 <= y <= 13 and any(abs(x - c) <= 1 for c in (15, 22, 29))

def arrow(x, y):
    # A left-pointing arrow.
    if 13 <= y <= 13 and 9 <= x <= 21:
        return True
    return 9 <= x <= 15 and abs(y - 12.5) <= (x - 8) * 0.8 and abs(y - 12.5) >= (x - 8) * 0.8 - 1.2

def shelf(gray, part, width):
    height = 206 if gray else 154
    wall = (224, 224, 224) if gray else (244, 236, 222)
    board = (160, 160, 160) if gray else (168, 118, 72)
    edge = (120, 120, 120) if gray else (122, 82, 46)
    side = (140, 140, 140) if gray else (140, 96, 56)
    top = height - 24
    def pixel(x, y):
        if part == "left" and x < 8 or part == "right" and x >= width - 8:
            return side + (255,)
        if y >= top:
            if y in (top, height - 1):
                return edge + (255,)
            return board + (255,)
        if y >= top - 4:
            # The board's shadow on the wall.
            return tuple(int(c * 0.9) for c in wall) + (255,)
        return wall + (255,)
    return width, height, pixel

png("settings_separator.png", 2, 264, separator)
png("system_tray.png", 64, 32, tray_picture)
png("checkbox_library_unchecked.png", 11, 13, checkbox(False))
png("checkbox_library_checked.png", 11, 13, checkbox(True))
png("dictionary_shadow.png", 86, 5, shadow)
png("content_front_enabled.png", 84, 123, cover(True))
png("content_front_disabled.png", 84, 123, cover(False))
png("more_info_button.png", 44, 25, rounded_button(44, 25, dots))
png("back_button.png", 30, 25, rounded_button(30, 25, arrow))
for gray in (False, True):
    for part, width in (("left", 24), ("middle", 48), ("right", 24)):
        w, h, pixel = shelf(gray, part, width)
        png("shelf_%s%s.png" % (part, "_gray" if gray else ""), w, h, pixel)
