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

def lzw(indices, min_size):
    """GIF's variable-width LZW data of a list of palette indices."""
    clear_code, end_code = 1 << min_size, (1 << min_size) + 1
    out, acc, nbits = bytearray(), 0, 0
    def put(code, width):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += width
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8
    def reset():
        return {}, end_code + 1, min_size + 1
    table, next_code, width = reset()
    put(clear_code, width)
    prefix = indices[0]
    for p in indices[1:]:
        key = (prefix, p)
        if key in table:
            prefix = table[key]
            continue
        put(prefix, width)
        if next_code >= 4095:
            # A full table starts again, so no code grows past 12 bits.
            put(clear_code, width)
            table, next_code, width = reset()
        else:
            table[key] = next_code
            if next_code == 1 << width:
                width += 1
            next_code += 1
        prefix = p
    put(prefix, width)
    put(end_code, width)
    if nbits:
        out.append(acc & 0xFF)
    return bytes(out)

def gif(path, size, frames, delay):
    """A looping animated GIF of the waiting wheel: a pale ring on which a
    dark head turns clockwise, trailing a tail that fades into the ring.
    Drawn at the size the waiting overlay shows it, and dark enough to
    stand out through the overlay's blue at 40 % opacity; pale enough that
    the ring still shows on a white page."""
    track, head = (214, 232, 240), (0, 58, 88)
    levels = 32
    palette = [(255, 255, 255)]
    for i in range(levels):
        t = i / (levels - 1)
        palette.append(tuple(round(a + (b - a) * t) for a, b in zip(track, head)))
    palette += [(255, 255, 255)] * (64 - len(palette))
    out = bytearray(b"GIF89a" + struct.pack("<HHBBB", size, size, 0xF5, 0, 0))
    for r, g, b in palette:
        out += bytes((r, g, b))
    out += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
    c = (size - 1) / 2
    inner, outer = size * 0.29, size * 0.40
    solid, tail = 50.0, 150.0  # degrees of the head, then of its fading tail
    samples = [(i + 0.5) / 4 - 0.5 for i in range(4)]
    for f in range(frames):
        at = f * 360 / frames
        # Index 0 is transparent and each frame is cleared before the next,
        # so that the wheel turns over the page without a square of its own.
        out += b"\x21\xF9\x04\x09" + struct.pack("<H", delay) + b"\x00\x00"
        out += b"\x2C" + struct.pack("<HHHHB", 0, 0, size, size, 0)
        pixels = []
        for y in range(size):
            for x in range(size):
                if abs(math.hypot(x - c, y - c) - (inner + outer) / 2) > (outer - inner) / 2 + 1:
                    pixels.append(0)
                    continue
                covered, shade = 0, 0.0
                for sy in samples:
                    for sx in samples:
                        d = math.hypot(x + sx - c, y + sy - c)
                        if not inner <= d <= outer:
                            continue
                        covered += 1
                        behind = (at - math.degrees(math.atan2(y + sy - c, x + sx - c))) % 360
                        if behind < solid:
                            shade += 1
                        elif behind < solid + tail:
                            shade += (1 - (behind - solid) / tail) ** 1.5
                # No partial transparency in a GIF: a pixel is either clear or whole.
                if covered < 8:
                    pixels.append(0)
                else:
                    pixels.append(1 + round(shade / covered * (levels - 1)))
        out.append(6)
        data = lzw(pixels, 6)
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
gif("img/loading.gif", 256, 16, 6)
