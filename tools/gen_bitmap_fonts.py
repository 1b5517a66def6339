#!/usr/bin/python3
"""Writes the emoji library's pixel fonts and artworks from xfonts-base's misc-fixed fonts
(public domain), into resources/Emojis_Emojis.bundle/jsons/fonts/ and .../artworks/.

Fonts (one JSON file each, the library's bitmap font format):
- every letter U+0020-U+007E, U+00A0-U+00FF and U+2010 the font has, at the font's cell width
  (monospaced, so letterSpacing is 0; lineSpacing 1 is the reader's default and left out);
- the replacement letter 0x001a: the font's default glyph, or a hollow box of capital height
  when that glyph is blank;
- height: the cell's rows less the top and bottom rows that no chosen letter lights.
Lit cells are "F", unlit ones a space.

Artworks (the stored-grid format, rows "line000", "line001", ...): the product name in
capitals from a larger bold misc-fixed font, and two hearts. Lit cells are "X", the others a
space (every non-empty cell is painted, so "_" would show like "X").

PCF is read directly (gzip from the standard library): the metrics, bitmaps, encodings and
accelerator tables. Run with Debian's interpreter:
    /usr/bin/python3 tools/gen_bitmap_fonts.py [--fonts-dir DIR] [--out JSONS_DIR]
"""

import argparse
import gzip
import json
import pathlib
import struct
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
DEFAULT_FONTS_DIR = pathlib.Path("/usr/share/fonts/X11/misc")
DEFAULT_OUT = ROOT / "resources/Emojis_Emojis.bundle/jsons"

# (name, source file); the first is the grid savers' lettering font.
FONTS = [
    ("BaseFontBold", "6x13B.pcf.gz"),
    ("BaseFont", "6x13.pcf.gz"),
    ("SmallFont", "5x8.pcf.gz"),
]
LETTERS = list(range(0x20, 0x7F)) + list(range(0xA0, 0x100)) + [0x2010]
REPLACEMENT = 0x1A

PRODUCT_NAME = ("Floxwyn", "FLOXWYN", "9x18B.pcf.gz")

# The small heart is drawn by hand; the large one is sampled from the curve
# (x^2 + y^2 - 1)^3 - x^2 y^3 <= 0.
HEART_SMALL = [
    " XX   XX ",
    "XXXX XXXX",
    "XXXXXXXXX",
    "XXXXXXXXX",
    " XXXXXXX ",
    "  XXXXX  ",
    "   XXX   ",
    "    X    ",
]
HEART_COLUMNS = 17
HEART_ROWS = 15

# PCF table types and format bits.
PCF_ACCELERATORS = 1 << 1
PCF_METRICS = 1 << 2
PCF_BITMAPS = 1 << 3
PCF_BDF_ENCODINGS = 1 << 5
PCF_BDF_ACCELERATORS = 1 << 8
PCF_COMPRESSED_METRICS = 0x100
PCF_BYTE_MSB = 1 << 2
PCF_BIT_MSB = 1 << 3


class PcfFont:
    """The glyphs of a PCF font as cell-sized grids of booleans."""

    def __init__(self, path):
        data = gzip.decompress(path.read_bytes())
        if data[:4] != b"\x01fcp":
            raise ValueError(f"{path}: not a PCF font")
        (count,) = struct.unpack_from("<i", data, 4)
        self.tables = {}
        for i in range(count):
            kind, fmt, size, offset = struct.unpack_from("<iiii", data, 8 + 16 * i)
            self.tables[kind] = (fmt, offset, size)
        self.data = data
        self.metrics = self._read_metrics()
        self.bitmaps = self._read_bitmaps()
        self.encoding, self.default_char = self._read_encodings()
        accel = PCF_BDF_ACCELERATORS if PCF_BDF_ACCELERATORS in self.tables else PCF_ACCELERATORS
        self.ascent, self.descent = self._read_accelerators(accel)
        self.cell_width = max(m[2] for m in self.metrics)
        self.cell_height = self.ascent + self.descent

    def _table(self, kind):
        fmt, offset, _ = self.tables[kind]
        (inner,) = struct.unpack_from("<i", self.data, offset)
        if inner != fmt:
            raise ValueError("PCF table format mismatch")
        order = ">" if fmt & PCF_BYTE_MSB else "<"
        return fmt, offset + 4, order

    def _read_metrics(self):
        fmt, pos, order = self._table(PCF_METRICS)
        metrics = []
        if fmt & PCF_COMPRESSED_METRICS:
            (count,) = struct.unpack_from(order + "h", self.data, pos)
            pos += 2
            for i in range(count):
                values = struct.unpack_from("5B", self.data, pos + 5 * i)
                metrics.append(tuple(v - 0x80 for v in values))
        else:
            (count,) = struct.unpack_from(order + "i", self.data, pos)
            pos += 4
            for i in range(count):
                metrics.append(struct.unpack_from(order + "5h", self.data, pos + 12 * i))
        # (left bearing, right bearing, width, ascent, descent)
        return metrics

    def _read_bitmaps(self):
        fmt, pos, order = self._table(PCF_BITMAPS)
        (count,) = struct.unpack_from(order + "i", self.data, pos)
        pos += 4
        offsets = struct.unpack_from(order + f"{count}i", self.data, pos)
        pos += 4 * count + 16
        pad = 1 << (fmt & 3)
        msb_bits = bool(fmt & PCF_BIT_MSB)
        unit = 1 << ((fmt >> 4) & 3)
        if unit != 1 and bool(fmt & PCF_BYTE_MSB) != msb_bits:
            raise ValueError("PCF scan units with swapped bytes are not handled")
        glyphs = []
        for index, (left, right, _, ascent, descent) in enumerate(self.metrics):
            columns = right - left
            rows = ascent + descent
            stride = ((columns + 7) // 8 + pad - 1) // pad * pad
            start = pos + offsets[index]
            grid = []
            for y in range(rows):
                line = self.data[start + y * stride : start + (y + 1) * stride]
                row = []
                for x in range(columns):
                    byte = line[x // 8]
                    bit = (byte >> (7 - x % 8)) & 1 if msb_bits else (byte >> (x % 8)) & 1
                    row.append(bool(bit))
                grid.append(row)
            glyphs.append(grid)
        return glyphs

    def _read_encodings(self):
        _, pos, order = self._table(PCF_BDF_ENCODINGS)
        min2, max2, min1, max1, default = struct.unpack_from(order + "5h", self.data, pos)
        pos += 10
        per_row = max2 - min2 + 1
        count = per_row * (max1 - min1 + 1)
        indexes = struct.unpack_from(order + f"{count}H", self.data, pos)
        encoding = {}
        for i, glyph in enumerate(indexes):
            if glyph != 0xFFFF:
                encoding[(min1 + i // per_row) << 8 | (min2 + i % per_row)] = glyph
        return encoding, default & 0xFFFF

    def _read_accelerators(self, kind):
        _, pos, order = self._table(kind)
        # Eight flag bytes, then font ascent and descent.
        return struct.unpack_from(order + "ii", self.data, pos + 8)

    def cell(self, code):
        """The glyph of a code point in a cell_width x cell_height grid; None when absent."""
        glyph = self.encoding.get(code)
        if glyph is None:
            return None
        left, _, _, ascent, _ = self.metrics[glyph]
        grid = [[False] * self.cell_width for _ in range(self.cell_height)]
        for y, row in enumerate(self.bitmaps[glyph]):
            for x, lit in enumerate(row):
                cx, cy = left + x, self.ascent - ascent + y
                if lit and 0 <= cx < self.cell_width and 0 <= cy < self.cell_height:
                    grid[cy][cx] = True
        return grid


def lit_rows(grid):
    return [y for y, row in enumerate(grid) if any(row)]


def lit_columns(grid):
    return [x for x in range(len(grid[0])) if any(row[x] for row in grid)] if grid else []


def hollow_box(font):
    """A box over the lit extent of "H", the capital height."""
    h = font.cell(ord("H"))
    top, bottom = lit_rows(h)[0], lit_rows(h)[-1]
    first, last = lit_columns(h)[0], lit_columns(h)[-1]
    grid = [[False] * font.cell_width for _ in range(font.cell_height)]
    for y in range(top, bottom + 1):
        for x in range(first, last + 1):
            grid[y][x] = y in (top, bottom) or x in (first, last)
    return grid


def font_json(name, font):
    letters = {}
    for code in LETTERS:
        grid = font.cell(code)
        if grid is not None:
            letters[code] = grid
    replacement = font.cell(font.default_char)
    if replacement is None or not lit_rows(replacement):
        replacement = hollow_box(font)
    letters[REPLACEMENT] = replacement
    used = sorted({y for grid in letters.values() for y in lit_rows(grid)})
    top, bottom = used[0], used[-1]
    out_letters = {}
    for code in sorted(letters):
        rows = letters[code][top : bottom + 1]
        entry = {"char": chr(code) if 32 <= code <= 126 or code == 0x2010 else f"0x{code:x}"}
        for r, row in enumerate(rows):
            entry[f"line{r + 1}"] = "".join("F" if lit else " " for lit in row)
        out_letters[f"0x{code:04x}"] = entry
    return {
        "name": name,
        "height": bottom - top + 1,
        "hasLowercaseLetters": True,
        "letterSpacing": 0,
        "letters": out_letters,
    }


def cropped(grid):
    rows, columns = lit_rows(grid), lit_columns(grid)
    return [row[columns[0] : columns[-1] + 1] for row in grid[rows[0] : rows[-1] + 1]]


def word_grid(font, word):
    cells = [font.cell(ord(c)) for c in word]
    if any(c is None for c in cells):
        raise ValueError(f"the font lacks a letter of {word}")
    return cropped([[lit for cell in cells for lit in cell[y]] for y in range(font.cell_height)])


def heart_grid():
    grid = []
    for r in range(HEART_ROWS):
        # y from 1.25 at the top to -1.05 at the bottom, x symmetric in -1.2 ... 1.2.
        y = 1.25 - (r + 0.5) * 2.3 / HEART_ROWS
        row = []
        for c in range(HEART_COLUMNS):
            x = -1.2 + (c + 0.5) * 2.4 / HEART_COLUMNS
            a = x * x + y * y - 1
            row.append(a * a * a - x * x * y * y * y <= 0)
        grid.append(row)
    return cropped(grid)


def artwork_json(grid):
    return {
        f"line{r:03d}": "".join("X" if lit else " " for lit in row) for r, row in enumerate(grid)
    }


def write_json(path, value):
    text = json.dumps(value, indent=2, ensure_ascii=False) + "\n"
    path.write_text(text, encoding="utf-8")


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--fonts-dir", type=pathlib.Path, default=DEFAULT_FONTS_DIR)
    parser.add_argument("--out", type=pathlib.Path, default=DEFAULT_OUT)
    args = parser.parse_args()

    fonts_out = args.out / "fonts"
    artworks_out = args.out / "artworks"
    fonts_out.mkdir(parents=True, exist_ok=True)
    artworks_out.mkdir(parents=True, exist_ok=True)

    for name, source in FONTS:
        write_json(fonts_out / f"{name}.json", font_json(name, PcfFont(args.fonts_dir / source)))

    name, word, source = PRODUCT_NAME
    product = word_grid(PcfFont(args.fonts_dir / source), word)
    write_json(artworks_out / f"{name}.json", artwork_json(product))
    small = [[c == "X" for c in row] for row in HEART_SMALL]
    write_json(artworks_out / "HeartSmall.json", artwork_json(small))
    write_json(artworks_out / "Heart.json", artwork_json(heart_grid()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
