#!/usr/bin/env python3
"""Draws the head-mounted-display runtime's health-and-safety warning picture and writes it as a
run-length-encoded 32-bit TGA (1024 x 512, rows bottom-up, 8 alpha bits, TGA 2.0 footer) into a
C++ source, so the runtime carries it without any file. The build runs it again whenever this
script changes:
    python3 scripts/make-warning-picture.py <output WarningPicture.cpp>
Plain Python: the letters come from a 5 x 7 pixel font of our own below."""
import os
import struct
import sys

WIDTH, HEIGHT = 1024, 512
PANEL = (38, 40, 46, 179)      # dark grey, about 70 % opaque
FRAME = (120, 124, 132, 179)
TEXT = (235, 235, 235, 255)
HEADING = (255, 214, 64, 255)
RED = (214, 40, 36, 255)

FONT = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    "C": ["01110", "10001", "10000", "10000", "10000", "10001", "01110"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "F": ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    "G": ["01110", "10001", "10000", "10111", "10001", "10001", "01111"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "I": ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    "J": ["00111", "00010", "00010", "00010", "00010", "10010", "01100"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "Q": ["01110", "10001", "10001", "10001", "10101", "10010", "01101"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    "W": ["10001", "10001", "10001", "10101", "10101", "10101", "01010"],
    "X": ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
    "Y": ["10001", "10001", "01010", "00100", "00100", "00100", "00100"],
    "Z": ["11111", "00001", "00010", "00100", "01000", "10000", "11111"],
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "3": ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    "&": ["01100", "10010", "10100", "01000", "10101", "10010", "01101"],
    ".": ["00000", "00000", "00000", "00000", "00000", "01100", "01100"],
    ",": ["00000", "00000", "00000", "00000", "01100", "00100", "01000"],
    ":": ["00000", "01100", "01100", "00000", "01100", "01100", "00000"],
    "/": ["00001", "00010", "00010", "00100", "01000", "01000", "10000"],
    "-": ["00000", "00000", "00000", "11111", "00000", "00000", "00000"],
    "'": ["00100", "00100", "01000", "00000", "00000", "00000", "00000"],
    "!": ["00100", "00100", "00100", "00100", "00100", "00000", "00100"],
    " ": ["00000"] * 7,
}

LINES = [
    ("READ AND FOLLOW ALL WARNINGS AND INSTRUCTIONS", 3),
    ("INCLUDED WITH THE HEADSET BEFORE USE.", 3),
    ("THE HEADSET SHOULD BE CALIBRATED FOR EACH USER.", 3),
    ("NOT FOR USE BY CHILDREN UNDER 13.", 3),
    ("STOP USE AT ANY DISCOMFORT OR HEALTH REACTION.", 3),
    ("SEE THE HEADSET MAKER'S WEB PAGE OF WARNINGS.", 3),
]


def make_canvas():
    return [[PANEL] * WIDTH for _ in range(HEIGHT)]


def put(canvas, x, y, colour):
    if 0 <= x < WIDTH and 0 <= y < HEIGHT:
        canvas[y][x] = colour


def fill_rect(canvas, x0, y0, x1, y1, colour):
    for y in range(max(y0, 0), min(y1, HEIGHT)):
        row = canvas[y]
        for x in range(max(x0, 0), min(x1, WIDTH)):
            row[x] = colour


def text_width(text, scale):
    return len(text) * 6 * scale - scale


def draw_text(canvas, text, top, scale, colour):
    """Draws a line centred horizontally; top is measured from the picture's top edge."""
    x = (WIDTH - text_width(text, scale)) // 2
    for character in text:
        glyph = FONT[character]
        for gy, bits in enumerate(glyph):
            for gx, bit in enumerate(bits):
                if bit == "1":
                    fill_rect(canvas, x + gx * scale, top + gy * scale, x + (gx + 1) * scale, top + (gy + 1) * scale,
                              colour)
        x += 6 * scale


def draw_triangle(canvas, centre_x, top, size):
    for row in range(size):
        half = row * 0.577  # an equilateral triangle's half width per row
        y = top + row
        for x in range(int(centre_x - half), int(centre_x + half) + 1):
            put(canvas, x, y, RED)
    # The exclamation mark inside, in the panel's colour.
    fill_rect(canvas, centre_x - 3, top + size // 3, centre_x + 4, top + size * 3 // 4 - 4, PANEL)
    fill_rect(canvas, centre_x - 3, top + size * 3 // 4 + 2, centre_x + 4, top + size * 3 // 4 + 9, PANEL)


def draw_picture():
    canvas = make_canvas()
    for thickness in range(4):
        fill_rect(canvas, thickness, thickness, WIDTH - thickness, thickness + 1, FRAME)
        fill_rect(canvas, thickness, HEIGHT - thickness - 1, WIDTH - thickness, HEIGHT - thickness, FRAME)
        fill_rect(canvas, thickness, thickness, thickness + 1, HEIGHT - thickness, FRAME)
        fill_rect(canvas, WIDTH - thickness - 1, thickness, WIDTH - thickness, HEIGHT - thickness, FRAME)
    draw_triangle(canvas, WIDTH // 2, 28, 64)
    draw_text(canvas, "HEALTH & SAFETY WARNING", 110, 5, HEADING)
    top = 180
    for text, scale in LINES:
        draw_text(canvas, text, top, scale, TEXT)
        top += 36
    draw_text(canvas, "PRESS ANY KEY TO ACKNOWLEDGE", 440, 4, HEADING)
    return canvas


def encode_row(row):
    """Run-length packets of one row; no packet crosses the row's end."""
    out = bytearray()
    i = 0
    while i < len(row):
        run = 1
        while i + run < len(row) and run < 128 and row[i + run] == row[i]:
            run += 1
        if run > 1:
            r, g, b, a = row[i]
            out += bytes((0x80 | (run - 1), b, g, r, a))
            i += run
            continue
        start = i
        while i < len(row) and i - start < 128 and (i + 1 >= len(row) or row[i + 1] != row[i]):
            i += 1
        if i == start:
            i += 1
        out.append(i - start - 1)
        for r, g, b, a in row[start:i]:
            out += bytes((b, g, r, a))
    return out


def tga(canvas):
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 10, 0, 0, 0, 0, 0, WIDTH, HEIGHT, 32, 0x08)
    body = bytearray()
    for y in range(HEIGHT - 1, -1, -1):  # first row in the file is the bottom one
        body += encode_row(canvas[y])
    footer = struct.pack("<II", 0, 0) + b"TRUEVISION-XFILE.\x00"
    return header + bytes(body) + footer


def main():
    data = tga(draw_picture())
    lines = [
        "// Generated by scripts/make-warning-picture.py: the health-and-safety warning picture (TGA).",
        '#include "HeadMountedDisplay/Rendering/HSWDisplay.h"',
        "",
        "namespace {",
        "const unsigned char warningPictureData[%d] = {" % len(data),
    ]
    for start in range(0, len(data), 24):
        lines.append("    " + ", ".join(str(b) for b in data[start:start + 24]) + ",")
    lines += [
        "};",
        "}  // namespace",
        "",
        "const unsigned char* CVR::CAPI::HSWDisplay::warningPicture(int* size)",
        "{",
        "    if (size)",
        "        *size = static_cast<int>(sizeof warningPictureData);",
        "    return warningPictureData;",
        "}",
        "",
    ]
    os.makedirs(os.path.dirname(os.path.abspath(sys.argv[1])), exist_ok=True)
    with open(sys.argv[1], "w") as output:
        output.write("\n".join(lines))


if __name__ == "__main__":
    main()
