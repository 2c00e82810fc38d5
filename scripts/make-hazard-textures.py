#!/usr/bin/env python3
"""Writes the hazard textures under content/textures/hazards (standard library only).

Arc.png: four frames side by side, each a glowing electric streak whose brightness flickers
along its length (u) and falls off across it (v); the arc steps through the frames.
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


if __name__ == "__main__":
    out = os.path.join(os.path.dirname(__file__), "..", "content", "textures", "hazards")
    os.makedirs(out, exist_ok=True)
    arc(os.path.join(out, "Arc.png"))
