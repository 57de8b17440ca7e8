#!/usr/bin/env python3
"""Renders the system's icons (service/icons/*.px, the text pixel art described in
tools/rc/pixel_art.h) as PNG pictures under docs/icons/, and prints the Markdown table of
docs/console.md that shows them by resource number. Each icon is drawn at twice its size, its
transparent pixels kept transparent. Run from the repository: scripts/render-icons.py"""
import re
import struct
import sys
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SCALE = 2


def parse_pixel_art(path):
    """The images of a pixel-art file: (width, height, rows of (r, g, b, a))."""
    palette = {}
    images = []
    lines = [line.rstrip("\n") for line in path.read_text().splitlines()]
    i = 0
    in_palette = False
    while i < len(lines):
        line = lines[i]
        i += 1
        if not line.strip() or line.startswith("#"):
            continue
        if line == "palette":
            in_palette = True
            continue
        match = re.fullmatch(r"image (\d+) (\d+)", line)
        if match:
            in_palette = False
            width, height = int(match.group(1)), int(match.group(2))
            rows = []
            while len(rows) < height:
                row = lines[i]
                i += 1
                if not row.strip() or row.startswith("#"):
                    continue
                if len(row) != width:
                    sys.exit(f"{path}:{i}: a row of {len(row)} characters, not {width}")
                rows.append([palette[c] for c in row])
            images.append((width, height, rows))
            continue
        if in_palette:
            char, colour = line.split()
            palette[char] = (0, 0, 0, 0) if colour == "none" else (
                int(colour[0:2], 16), int(colour[2:4], 16), int(colour[4:6], 16), 255)
            continue
        sys.exit(f"{path}:{i}: unexpected line: {line}")
    return images


def write_png(path, width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b""
    for row in rows:
        line = b"".join(bytes(pixel) * 1 for pixel in row for _ in range(SCALE))
        raw += (b"\0" + line) * SCALE
    header = struct.pack(">IIBBBBB", width * SCALE, height * SCALE, 8, 6, 0, 0, 0)
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
                     chunk(b"IEND", b""))


def main():
    numbers = {}
    for match in re.finditer(r"#define (IDI_\w+|IDB_\w+) (\d+)", (ROOT / "service/resource.h").read_text()):
        numbers[match.group(1)] = int(match.group(2))
    entries = []
    for match in re.finditer(r"^(IDI_\w+|IDB_\w+) (ICON|BITMAP) \"(icons/[\w.]+)\"",
                             (ROOT / "service/norvplus.rc").read_text(), re.M):
        name, kind, file = match.groups()
        entries.append((numbers[name], name, kind, ROOT / "service" / file))
    out = ROOT / "docs/icons"
    out.mkdir(exist_ok=True)
    print("| Resource | Name | Picture | File |")
    print("|---|---|---|---|")
    for number, name, kind, source in sorted(entries):
        width, height, rows = parse_pixel_art(source)[0]
        target = out / (source.stem + ".png")
        write_png(target, width, height, rows)
        kind_text = "" if kind == "ICON" else " (bitmap)"
        print(f"| {number} | `{name}`{kind_text} | ![{name}](icons/{target.name}) | `service/icons/{source.name}` |")


if __name__ == "__main__":
    main()
