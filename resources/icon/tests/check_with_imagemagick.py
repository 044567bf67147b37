#!/usr/bin/python3
"""ImageMagick must read the icon and the PNGs as the drawing: one 32 x 32 image in the .ico,
the PNGs enlarged from it, with the same colours and transparency; the page's app icons the
drawing enlarged and centred, the maskable one on an opaque white plate with the whole
drawing inside the circle that a launcher's mask keeps.

The drawing and the palette are read here on their own, not through the generator's code."""

import argparse
import math
import subprocess
import sys


def read_palette(path):
    colours = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.split("#", 1)[0].split()
            if fields:
                colours.append(bytes.fromhex(fields[1]))
    assert len(colours) == 256, f"{path}: {len(colours)} entries"
    return colours


def read_drawing(path, palette):
    """The drawing as rows of RGBA pixels, transparent ones all zero."""
    legend, rows = {}, []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\r\n")
            if not line or line.startswith("#"):
                continue
            if line.startswith("key "):
                fields = line.split()
                legend[fields[1]] = (bytes(4) if fields[2] == "transparent"
                                     else palette[int(fields[2])] + b"\xff")
            else:
                rows.append([legend[key] for key in line])
    assert len(rows) == 32 and all(len(row) == 32 for row in rows), path
    return rows


def rgba_of(convert, path, size):
    """The picture as ImageMagick writes it to a PNG, then unpacked to RGBA."""
    as_png = subprocess.run([convert, path, "png:-"], check=True, capture_output=True).stdout
    pixels = subprocess.run([convert, "png:-", "-depth", "8", "rgba:-"], input=as_png,
                            check=True, capture_output=True).stdout
    assert len(pixels) == size * size * 4, f"{path}: {len(pixels)} bytes of RGBA"
    # The colour under a transparent pixel does not show, whatever it is.
    return [pixels[i:i + 4] if pixels[i + 3] else bytes(4) for i in range(0, len(pixels), 4)]


def main():
    parser = argparse.ArgumentParser()
    for option in ("--convert", "--identify", "--art", "--palette", "--ico", "--png-dir",
                   "--web-dir"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()

    drawing = read_drawing(args.art, read_palette(args.palette))
    failures = []

    described = subprocess.run([args.identify, args.ico], check=True, capture_output=True,
                               text=True).stdout.splitlines()
    if len(described) != 1 or " ICO 32x32 " not in described[0]:
        failures.append(f"identify: {described}")

    white = b"\xff\xff\xff\xff"
    # path, side, how many pixels a point of the drawing, the plate under it (None: clear)
    pictures = ([(args.ico, 32, 1, None)] +
                [(f"{args.png_dir}/memory-types-{32 * s}.png", 32 * s, s, None)
                 for s in (1, 2, 4, 8)] +
                [(f"{args.web_dir}/icon-192.png", 192, 6, None),
                 (f"{args.web_dir}/icon-512.png", 512, 16, None),
                 (f"{args.web_dir}/icon-maskable-512.png", 512, 10, white)])
    for path, size, scale, plate in pictures:
        offset = (size - 32 * scale) // 2
        seen = rgba_of(args.convert, path, size)
        expected = []
        for y in range(size):
            for x in range(size):
                inside = offset <= x < offset + 32 * scale and offset <= y < offset + 32 * scale
                pixel = drawing[(y - offset) // scale][(x - offset) // scale] if inside else bytes(4)
                expected.append(plate if plate and pixel[3] == 0 else pixel)
        wrong = [i for i in range(len(seen)) if seen[i] != expected[i]]
        if wrong:
            i = wrong[0]
            failures.append(f"{path}: {len(wrong)} pixels differ, first at {i % size},{i // size}:"
                            f" {seen[i].hex()} instead of {expected[i].hex()}")
        else:
            print(f"{path}: {size}x{size}, same as the drawing")
        if plate:
            # Each drawn pixel's farthest corner from the middle.
            far = max(math.hypot(x + (x >= size / 2) - size / 2, y + (y >= size / 2) - size / 2)
                      for y in range(size) for x in range(size)
                      if seen[y * size + x] != plate)
            if far > 0.4 * size:
                failures.append(f"{path}: drawn out to {far:.0f} pixels from the middle, "
                                f"beyond the mask's {0.4 * size:.0f}")

    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
