#!/usr/bin/env python3
"""Writes the hazard textures under content/textures/hazards (standard library only).

Arc.png: four frames side by side, each a glowing electric streak whose brightness flickers
along its length (u) and falls off across it (v); the arc steps through the frames.
Brick.png: two courses of red bricks in pale mortar, each brick a little lighter at its top edge
and its own shade, 2:1 so that the brick's front face (1 m x 0.5 m) shows it unstretched.
Stone.png: grey rock in soft lighter and darker blotches with fine grains, for the rocks and
stone blocks (a rock's outline spans it once).
"""
import math
import os
import random
import struct
import zlib


def write_png(path, width, height, pixels):
    raw = b"".join(b"\x00" + bytes(pixels[y * width * 4:(y + 1) * width * 4]) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def arc(path, frames=4, frame_w=64, height=32):
    rng = random.Random(7)
    width = frames * frame_w
    px = [0] * (width * height * 4)
    for f in range(frames):
        # A wandering centre line and a flicker, both smooth along u.
        knots = [rng.uniform(-0.18, 0.18) for _ in range(9)]
        flick = [rng.uniform(0.55, 1.0) for _ in range(9)]
        for x in range(frame_w):
            t = x / (frame_w - 1) * 8
            i = min(int(t), 7)
            s = t - i
            s = s * s * (3 - 2 * s)
            centre = 0.5 + knots[i] * (1 - s) + knots[i + 1] * s
            bright = flick[i] * (1 - s) + flick[i + 1] * s
            for y in range(height):
                v = (y + 0.5) / height
                d = abs(v - centre)
                core = math.exp(-(d / 0.06) ** 2)
                glow = math.exp(-(d / 0.22) ** 2) * 0.55
                a = min(1.0, (core + glow) * bright)
                # White at the core, electric blue in the glow.
                r = 0.55 + 0.45 * core
                g = 0.8 + 0.2 * core
                b = 1.0
                o = (y * width + f * frame_w + x) * 4
                px[o:o + 4] = [int(r * 255), int(g * 255), int(b * 255), int(a * 255)]
    write_png(path, width, height, px)


def brick(path, width=128, height=64):
    rng = random.Random(11)
    px = [0] * (width * height * 4)
    course = height // 2
    mortar = (236, 224, 206)
    shades = {}
    for y in range(height):
        row = y // course
        ry = y % course
        offset = (width // 4) if row % 2 else 0
        for x in range(width):
            bx = (x + offset) % width
            col = bx // (width // 2)
            rx = bx % (width // 2)
            o = (y * width + x) * 4
            if ry < 3 or rx < 3:
                px[o:o + 4] = [*mortar, 255]
                continue
            key = (row, col)
            if key not in shades:
                shades[key] = rng.uniform(0.88, 1.06)
            k = shades[key] * (1.08 if ry < 7 else 1.0) * (0.97 + 0.06 * rng.random())
            r, g, b = 206 * k, 92 * k, 62 * k
            px[o:o + 4] = [min(255, int(r)), min(255, int(g)), min(255, int(b)), 255]
    write_png(path, width, height, px)


def stone(path, size=128):
    """Grey stone: soft blotches of lighter and darker rock (a tiling value noise in two
    octaves) sprinkled with fine dark and light grains."""
    rng = random.Random(5)

    def lattice(n):
        return [[rng.random() for _ in range(n)] for _ in range(n)]

    def sample(grid, u, v):
        n = len(grid)
        x, y = u * n, v * n
        i, j = int(x) % n, int(y) % n
        fx, fy = x - int(x), y - int(y)
        fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
        a = grid[j][i] * (1 - fx) + grid[j][(i + 1) % n] * fx
        b = grid[(j + 1) % n][i] * (1 - fx) + grid[(j + 1) % n][(i + 1) % n] * fx
        return a * (1 - fy) + b * fy

    coarse, fine = lattice(4), lattice(12)
    px = [0] * (size * size * 4)
    for y in range(size):
        for x in range(size):
            u, v = x / size, y / size
            k = 0.86 + 0.18 * sample(coarse, u, v) + 0.08 * sample(fine, u, v)
            grain = rng.random()
            if grain < 0.05:
                k *= 0.82
            elif grain > 0.97:
                k *= 1.1
            r, g, b = 150 * k, 145 * k, 140 * k
            o = (y * size + x) * 4
            px[o:o + 4] = [min(255, int(r)), min(255, int(g)), min(255, int(b)), 255]
    write_png(path, size, size, px)


if __name__ == "__main__":
    out = os.path.join(os.path.dirname(__file__), "..", "content", "textures", "hazards")
    os.makedirs(out, exist_ok=True)
    arc(os.path.join(out, "Arc.png"))
    brick(os.path.join(out, "Brick.png"))
    stone(os.path.join(out, "Stone.png"))
