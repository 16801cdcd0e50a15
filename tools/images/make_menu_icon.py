#!/usr/bin/env python3
"""Draws the program's menu icon for the hicolor icon theme: a scalable SVG
and PNG pictures at the theme's usual sizes, into resources/icons/hicolor.
The same shapes make both: a teal rounded square with a white "Z". Run it
again after changing the drawing; the pictures are kept in the repository."""
import os, struct, zlib

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "icons", "hicolor")
SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
TEAL = (27, 127, 142)
WHITE = (255, 255, 255)

# In a unit square: the background's edges and corner radius, and the "Z"
# as three polygons (top bar, diagonal, bottom bar).
BOX = (0.04, 0.96, 0.18)
Z = [
    [(0.28, 0.24), (0.72, 0.24), (0.72, 0.36), (0.28, 0.36)],
    [(0.58, 0.36), (0.72, 0.36), (0.42, 0.64), (0.28, 0.64)],
    [(0.28, 0.64), (0.72, 0.64), (0.72, 0.76), (0.28, 0.76)],
]


def in_box(x, y):
    low, high, r = BOX
    if not (low <= x <= high and low <= y <= high):
        return False
    cx = min(max(x, low + r), high - r)
    cy = min(max(y, low + r), high - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def in_polygon(x, y, points):
    inside = False
    j = len(points) - 1
    for i in range(len(points)):
        xi, yi = points[i]
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def pixel(size, px, py, samples=4):
    """Colour of one pixel, averaged over samples x samples points."""
    box = letter = 0
    for sy in range(samples):
        for sx in range(samples):
            x = (px + (sx + 0.5) / samples) / size
            y = (py + (sy + 0.5) / samples) / size
            if in_box(x, y):
                box += 1
                if any(in_polygon(x, y, p) for p in Z):
                    letter += 1
    if box == 0:
        return (0, 0, 0, 0)
    # Colours are mixed over the covered part; the coverage is the alpha.
    t = letter / box
    colour = tuple(round(TEAL[c] * (1 - t) + WHITE[c] * t) for c in range(3))
    return colour + (round(255 * box / (samples * samples)),)


def png(path, size):
    raw = bytearray()
    for y in range(size):
        raw.append(0)
        for x in range(size):
            raw.extend(pixel(size, x, y))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def svg(path):
    unit = 256
    low, high, r = BOX
    def n(v):
        return f"{v * unit:g}"
    shapes = [f'  <rect x="{n(low)}" y="{n(low)}" width="{n(high - low)}" height="{n(high - low)}" '
              f'rx="{n(r)}" fill="#{TEAL[0]:02x}{TEAL[1]:02x}{TEAL[2]:02x}"/>']
    for polygon in Z:
        points = " ".join(f"{n(x)},{n(y)}" for x, y in polygon)
        shapes.append(f'  <polygon points="{points}" fill="#ffffff"/>')
    text = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{unit}" height="{unit}" viewBox="0 0 {unit} {unit}">\n'
            + "\n".join(shapes) + "\n</svg>\n")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


for size in SIZES:
    png(os.path.join(root, f"{size}x{size}", "apps", "zelto.png"), size)
svg(os.path.join(root, "scalable", "apps", "zelto.svg"))
