#!/usr/bin/env python3
"""Draws corvane's own artwork: the splash picture (picture.bmp) and the program icon (corvane.ico),
and on request the icon as one PNG of any size (for the desktop's icon theme).

The emblem is a stylised ROM chip lying on a disc; the picture adds the word "Corvane" in a
stroke font of our own. Everything is drawn from signed distances, so edges are smooth at any
size. Standard library only, deterministic: running it again gives the same bytes.

    python3 resources/artwork.py [output folder]     (default: the folder of this script)
    python3 resources/artwork.py --png <size> <output.png>
"""

import math
import os
import struct
import sys
import zlib

PICTURE_SIZE = (256, 184)
PICTURE_COLOURS = 255
# (size, bits per pixel) of the icon's images, in the order they are stored.
ICON_IMAGES = [(16, 32), (32, 24), (48, 32), (64, 32)]


# ---- small colour helpers; colours are (r, g, b) floats in 0..1, pixels (r, g, b, a) ----

def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def over(dst, colour, alpha):
    """Paints `colour` with coverage `alpha` over the premultiplied-free pixel `dst`."""
    if alpha <= 0.0:
        return dst
    r, g, b, a = dst
    out_a = alpha + a * (1.0 - alpha)
    if out_a <= 0.0:
        return (0.0, 0.0, 0.0, 0.0)
    k = a * (1.0 - alpha)
    return (
        (colour[0] * alpha + r * k) / out_a,
        (colour[1] * alpha + g * k) / out_a,
        (colour[2] * alpha + b * k) / out_a,
        out_a,
    )


def coverage(distance, pixel):
    """Coverage of a shape at a pixel whose centre is `distance` inside it (negative: outside)."""
    return min(1.0, max(0.0, 0.5 + distance / pixel))


def hsv(h, s, v):
    i = int(h * 6.0) % 6
    f = h * 6.0 - math.floor(h * 6.0)
    p, q, t = v * (1 - s), v * (1 - s * f), v * (1 - s * (1 - f))
    return [(v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q)][i]


# ---- signed distances (positive inside) ----

def box_distance(x, y, cx, cy, hw, hh, radius=0.0):
    dx = abs(x - cx) - (hw - radius)
    dy = abs(y - cy) - (hh - radius)
    outside = math.hypot(max(dx, 0.0), max(dy, 0.0))
    inside = min(max(dx, dy), 0.0)
    return -(outside + inside - radius)


def segment_distance(x, y, ax, ay, bx, by):
    vx, vy = bx - ax, by - ay
    wx, wy = x - ax, y - ay
    length2 = vx * vx + vy * vy
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, (wx * vx + wy * vy) / length2))
    return math.hypot(wx - vx * t, wy - vy * t)


# ---- the emblem: a chip on a disc, in units where the disc has radius 1 ----

def emblem(pixel_in_units, pins_per_side):
    """A function (u, v) -> list of (colour, coverage) layers, back to front; v grows downwards."""
    px = pixel_in_units
    chip = 0.46
    pin_length, pin_width = 0.13, 0.34 / pins_per_side

    def layers(u, v):
        out = []
        r = math.hypot(u, v)
        # Disc: silver with a faint rainbow sheen that turns with the angle, grooves by radius.
        disc = coverage(1.0 - r, px)
        if disc > 0.0:
            angle = math.atan2(v, u)
            sheen = 0.5 + 0.5 * math.cos(2.0 * angle - 0.6)
            grooves = 0.04 * math.sin(r * 60.0) if px < 0.05 else 0.0
            base = mix((0.55, 0.62, 0.72), (0.90, 0.93, 0.97), sheen * 0.8 + grooves)
            tint = hsv((angle / (2 * math.pi) + 0.5) % 1.0, 0.35, 1.0)
            colour = mix(base, tint, 0.25 * sheen * min(1.0, r * 1.4))
            out.append((colour, disc))
            # A darker rim.
            rim = coverage(1.0 - r, px) * (1.0 - coverage(0.93 - r, px))
            out.append(((0.20, 0.28, 0.42), rim * 0.9))
        # Pins of the chip on all four sides.
        pitch = 2.0 * chip / pins_per_side
        for k in range(pins_per_side):
            offset = -chip + pitch * (k + 0.5)
            for (cx, cy, hw, hh) in (
                (offset, -chip - pin_length / 2, pin_width / 2, pin_length / 2),
                (offset, chip + pin_length / 2, pin_width / 2, pin_length / 2),
                (-chip - pin_length / 2, offset, pin_length / 2, pin_width / 2),
                (chip + pin_length / 2, offset, pin_length / 2, pin_width / 2),
            ):
                d = box_distance(u, v, cx, cy, hw, hh, min(hw, hh) * 0.4)
                c = coverage(d, px)
                if c > 0.0:
                    out.append((mix((0.98, 0.80, 0.30), (0.75, 0.52, 0.10), (v + 1) / 2), c))
        # Chip body with a lighter bevel and a gold die outline.
        body = coverage(box_distance(u, v, 0, 0, chip, chip, 0.06), px)
        if body > 0.0:
            shade = (u + v + 2.0) / 4.0
            out.append((mix((0.22, 0.25, 0.32), (0.08, 0.09, 0.13), shade), body))
            bevel = body * (1.0 - coverage(box_distance(u, v, 0, 0, chip - 0.05, chip - 0.05, 0.04), px))
            out.append(((0.42, 0.47, 0.58), bevel * 0.8))
            die = box_distance(u, v, 0, 0, 0.26, 0.26, 0.03)
            ring = coverage(0.025 - abs(die), max(px, 0.02))
            out.append(((0.95, 0.76, 0.28), ring))
            # Pin-one mark.
            dot = coverage(0.05 - math.hypot(u + chip - 0.13, v + chip - 0.13), px)
            out.append(((0.80, 0.85, 0.92), dot))
            # A glow in the die: teal, brighter to the top left.
            glow = coverage(die - 0.02, px) * (0.55 - 0.35 * (u + v) / 0.52)
            out.append(((0.15, 0.85, 0.80), max(0.0, min(1.0, glow))))
        return out

    return layers


# ---- the word "Corvane" in a stroke font; x-height 1, baseline 0, y grows upwards ----

def arc(cx, cy, rx, ry, start, end, steps=18):
    points = []
    for k in range(steps + 1):
        a = math.radians(start + (end - start) * k / steps)
        points.append((cx + rx * math.cos(a), cy + ry * math.sin(a)))
    return points


GLYPHS = {
    # name: (advance width, list of polylines)
    "C": (1.15, [arc(0.62, 0.70, 0.62, 0.70, 50, 310, 28)]),
    "o": (1.0, [arc(0.5, 0.5, 0.5, 0.5, 0, 360, 28)]),
    "r": (0.62, [[(0.0, 0.0), (0.0, 1.0)], arc(0.62, 0.38, 0.62, 0.62, 180, 90, 12)]),
    "v": (0.92, [[(0.0, 1.0), (0.46, 0.0), (0.92, 1.0)]]),
    "a": (0.95, [arc(0.47, 0.5, 0.47, 0.5, 0, 360, 28), [(0.95, 1.0), (0.95, 0.0)]]),
    "n": (0.92, [[(0.0, 0.0), (0.0, 1.0)], arc(0.46, 0.52, 0.46, 0.48, 180, 0, 16) + [(0.92, 0.0)]]),
    "e": (1.0, [[(0.02, 0.5), (1.0, 0.5)] + arc(0.5, 0.5, 0.5, 0.5, 0, 325, 28)]),
}
LETTER_GAP = 0.28
STROKE = 0.19


def word_segments(word, x0, baseline, scale):
    """Segments in pixels of `word` starting at x0 with the given baseline and x-height."""
    segments = []
    x = x0
    for letter in word:
        width, lines = GLYPHS[letter]
        for line in lines:
            for (ax, ay), (bx, by) in zip(line, line[1:]):
                segments.append((x + ax * scale, baseline - ay * scale, x + bx * scale, baseline - by * scale))
        x += (width + LETTER_GAP) * scale
    return segments


def word_width(word):
    return sum(GLYPHS[c][0] for c in word) + LETTER_GAP * (len(word) - 1)


# ---- the splash picture ----

def draw_picture():
    width, height = PICTURE_SIZE
    centre_x, centre_y, radius = 128.0, 74.0, 60.0
    layers = emblem(1.0 / radius, pins_per_side=5)
    scale = 21.0
    text_width = (word_width("Corvane") + STROKE) * scale
    text_x = (width - text_width) / 2 + STROKE * scale / 2
    baseline = 168.0
    segments = word_segments("Corvane", text_x, baseline, scale)
    half_stroke = STROKE * scale / 2
    text_top, text_bottom = baseline - 1.45 * scale - 3, baseline + 6

    # Faint circuit traces in the background: fixed lines with round pads at their ends.
    traces = [
        (0, 30, 48, 30), (48, 30, 60, 42), (0, 118, 40, 118), (40, 118, 52, 106),
        (256, 24, 206, 24), (206, 24, 194, 36), (256, 112, 214, 112), (214, 112, 202, 100),
        (18, 0, 18, 14), (238, 0, 238, 12), (24, 60, 58, 60), (232, 70, 198, 70),
    ]
    pads = [(60, 42), (52, 106), (194, 36), (202, 100), (18, 14), (238, 12), (24, 60), (232, 70)]

    pixels = []
    for y in range(height):
        row = []
        for x in range(width):
            fx, fy = x + 0.5, y + 0.5
            t = fy / height
            pixel = mix((0.05, 0.11, 0.25), (0.01, 0.03, 0.08), t) + (1.0,)
            # A soft light behind the emblem.
            glow = max(0.0, 1.0 - math.hypot(fx - centre_x, fy - centre_y) / 120.0)
            pixel = over(pixel, (0.10, 0.35, 0.55), 0.5 * glow * glow)
            for (ax, ay, bx, by) in traces:
                c = coverage(1.0 - segment_distance(fx, fy, ax, ay, bx, by), 1.0)
                pixel = over(pixel, (0.10, 0.55, 0.60), 0.45 * c)
            for (px_, py_) in pads:
                c = coverage(2.6 - math.hypot(fx - px_, fy - py_), 1.0)
                pixel = over(pixel, (0.20, 0.75, 0.75), 0.6 * c)
            # Shadow of the disc, then the emblem.
            shadow = coverage(radius - math.hypot(fx - centre_x - 3, fy - centre_y - 4), 6.0)
            pixel = over(pixel, (0.0, 0.0, 0.02), 0.55 * shadow)
            if abs(fx - centre_x) <= radius + 2 and abs(fy - centre_y) <= radius + 2:
                for colour, c in layers((fx - centre_x) / radius, (fy - centre_y) / radius):
                    pixel = over(pixel, colour, c)
            # The word, with a dark offset shadow under light strokes.
            if text_top <= fy <= text_bottom:
                d = min(segment_distance(fx, fy, *s) for s in segments)
                ds = min(segment_distance(fx - 1.5, fy - 1.5, *s) for s in segments)
                pixel = over(pixel, (0.0, 0.0, 0.0), 0.7 * coverage(half_stroke - ds, 1.4))
                top = (fy - text_top) / (text_bottom - text_top)
                pixel = over(pixel, mix((1.0, 1.0, 1.0), (0.55, 0.90, 0.95), top), coverage(half_stroke - d, 1.0))
            row.append(pixel[:3])
        pixels.append(row)
    return pixels


def to_bytes(colour):
    return tuple(max(0, min(255, int(round(c * 255.0)))) for c in colour)


def median_cut(pixels, count):
    """A palette of exactly `count` colours for the pixels and each pixel's index into it."""
    histogram = {}
    for row in pixels:
        for p in row:
            histogram[p] = histogram.get(p, 0) + 1
    boxes = [sorted(histogram.items())]
    while len(boxes) < count:
        # Split the box with the widest channel range (weighted by its pixel count).
        best, best_score, best_channel = None, -1, 0
        for i, box in enumerate(boxes):
            if len(box) < 2:
                continue
            for ch in range(3):
                values = [c[ch] for c, _ in box]
                score = (max(values) - min(values)) * math.sqrt(sum(n for _, n in box))
                if score > best_score:
                    best, best_score, best_channel = i, score, ch
        if best is None:
            break
        box = sorted(boxes[best], key=lambda item: (item[0][best_channel], item[0]))
        total = sum(n for _, n in box)
        running, cut = 0, 1
        for k, (_, n) in enumerate(box):
            running += n
            if running * 2 >= total:
                cut = min(max(k + 1, 1), len(box) - 1)
                break
        boxes[best:best + 1] = [box[:cut], box[cut:]]
    palette, lookup = [], {}
    for box in boxes:
        total = sum(n for _, n in box)
        palette.append(tuple(int(round(sum(c[ch] * n for c, n in box) / total)) for ch in range(3)))
        for c, _ in box:
            lookup[c] = len(palette) - 1
    while len(palette) < count:  # fewer colours than asked: pad with black
        palette.append((0, 0, 0))
    return palette, [[lookup[p] for p in row] for row in pixels]


def write_picture(path):
    pixels = [[to_bytes(p) for p in row] for row in draw_picture()]
    palette, indexes = median_cut(pixels, PICTURE_COLOURS)
    width, height = PICTURE_SIZE
    stride = (width + 3) & ~3
    image = bytearray()
    for row in reversed(indexes):  # bottom-up
        image += bytes(row) + b"\0" * (stride - width)
    colour_table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    offset = 14 + 40 + len(colour_table)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(image), 2835, 2835,
                       PICTURE_COLOURS, PICTURE_COLOURS)
    header = struct.pack("<2sIHHI", b"BM", offset + len(image), 0, 0, offset)
    with open(path, "wb") as out:
        out.write(header + info + colour_table + image)


# ---- the icon ----

def draw_icon(size):
    """RGBA rows of the emblem at `size` pixels, on a transparent background."""
    margin = 0.5 if size <= 16 else size / 32.0
    radius = size / 2.0 - margin
    layers = emblem(1.0 / radius, pins_per_side=3 if size <= 16 else 4 if size <= 32 else 5)
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            u = (x + 0.5 - size / 2.0) / radius
            v = (y + 0.5 - size / 2.0) / radius
            pixel = (0.0, 0.0, 0.0, 0.0)
            for colour, c in layers(u, v):
                pixel = over(pixel, colour, c)
            row.append(pixel)
        rows.append(row)
    return rows


def icon_image(size, bits):
    rows = draw_icon(size)
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bits, 0, 0, 0, 0, 0, 0)
    colour = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for r, g, b, a in row:
            if bits == 32:
                line += bytes(to_bytes((b, g, r))) + bytes([max(0, min(255, int(round(a * 255))))])
            else:
                # No alpha channel: colour where the mask shows the pixel, black elsewhere.
                line += bytes(to_bytes((b, g, r))) if a >= 0.5 else b"\0\0\0"
        line += b"\0" * ((-len(line)) % 4)
        colour += line
    mask = bytearray()
    for row in reversed(rows):
        bits_row = 0
        line = bytearray()
        for x, (_, _, _, a) in enumerate(row):
            bits_row = (bits_row << 1) | (1 if a < 0.5 else 0)  # 1: transparent
            if x % 8 == 7:
                line.append(bits_row)
                bits_row = 0
        if size % 8:
            line.append(bits_row << (8 - size % 8))
        line += b"\0" * ((-len(line)) % 4)
        mask += line
    return info + colour + mask


def write_icon(path):
    images = [icon_image(size, bits) for size, bits in ICON_IMAGES]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for (size, bits), data in zip(ICON_IMAGES, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, bits, len(data), offset)
        offset += len(data)
    with open(path, "wb") as f:
        f.write(out + b"".join(images))


def write_png(path, size):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = bytearray()
    for row in draw_icon(size):
        raw.append(0)  # no filter
        for r, g, b, a in row:
            raw += bytes(to_bytes((r, g, b))) + bytes([max(0, min(255, int(round(a * 255))))])
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--png":
        write_png(sys.argv[3], int(sys.argv[2]))
        return
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    write_picture(os.path.join(folder, "picture.bmp"))
    write_icon(os.path.join(folder, "corvane.ico"))


if __name__ == "__main__":
    main()
