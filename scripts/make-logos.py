#!/usr/bin/env python3
"""Draws the game's three 512 x 512 RGBA logo pictures (maker, technology, partner) and writes
them as PNG bytes into a C++ source (the LogoImages arrays), so the program carries them without
any file. The build runs it again whenever this script changes:
    python3 scripts/make-logos.py <output LogoImages.cpp>
Plain Python: zlib for the PNG encoding."""
import math
import os
import struct
import sys
import zlib

SIZE = 512


def png(pixels):
    rows = b"".join(b"\x00" + bytes(row) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def draw(shade):
    pixels = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            row.extend(shade((x + 0.5) / SIZE * 2 - 1, (y + 0.5) / SIZE * 2 - 1))
        pixels.append(row)
    return pixels


def edge(distance, width=0.01):
    """Coverage of a shape at a signed distance (negative inside), softened over width."""
    return max(0.0, min(1.0, 0.5 - distance / width))


def maker(x, y):
    # A ring around a four-pointed star, in warm gold.
    r = math.hypot(x, y)
    ring = edge(abs(r - 0.78) - 0.06)
    star = edge(abs(x) ** 0.5 + abs(y) ** 0.5 - 0.75)
    a = max(ring, star)
    return [255, int(190 + 40 * star), int(60 + 60 * ring), int(255 * a)]


def technology(x, y):
    # Three stacked bars over a square frame, in cool blue.
    frame = edge(abs(max(abs(x), abs(y)) - 0.8) - 0.04)
    bars = 0.0
    for i, top in enumerate((-0.45, -0.05, 0.35)):
        bars = max(bars, edge(max(abs(x) - (0.6 - 0.15 * i), abs(y - top - 0.1) - 0.1)))
    a = max(frame, bars)
    return [80, 170, 255, int(255 * a)]


def partner(x, y):
    # Two interlocking circles, green and white.
    left = edge(abs(math.hypot(x + 0.25, y) - 0.5) - 0.07)
    right = edge(abs(math.hypot(x - 0.25, y) - 0.5) - 0.07)
    a = max(left, right)
    return [int(120 + 135 * right), 230, int(120 + 135 * right), int(255 * a)]


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make-logos.py <output LogoImages.cpp>")
    target = sys.argv[1]
    lines = ["// Written by scripts/make-logos.py: the three 512 x 512 RGBA logo pictures as PNG bytes.",
             '#include "GameEngine/Managers/Subsystems/LogoImages.h"', "", "namespace LogoImages", "{"]
    for name, shade in (("maker", maker), ("technology", technology), ("partner", partner)):
        data = png(draw(shade))
        lines.append("const unsigned char %sLogo[] = {" % name)
        for start in range(0, len(data), 24):
            lines.append("    " + ", ".join(str(b) for b in data[start:start + 24]) + ",")
        lines.append("};")
        lines.append("const unsigned int %sLogoSize = %d;" % (name, len(data)))
        lines.append("")
    lines.append("}")
    # Written beside the target and renamed over it, so an interrupted build leaves no torn source.
    os.makedirs(os.path.dirname(os.path.abspath(target)), exist_ok=True)
    partial = target + ".part"
    with open(partial, "w") as out:
        out.write("\n".join(lines) + "\n")
    os.replace(partial, target)


if __name__ == "__main__":
    main()
