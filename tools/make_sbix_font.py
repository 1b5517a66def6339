#!/usr/bin/python3
"""Writes the bitmap-emoji test fonts into a folder: complete TrueType fonts with an sbix table
(glyf/loca, cmap, hhea/hmtx, OS/2, name, post 2.0, maxp, head, sbix) that FreeType and fontconfig
accept, a two-face collection, a font of every emoji of the Unicode emoji list, and damaged
variants patched after fontTools wrote them (among them a small font whose sbix table lists one
strike thousands of times).

Every bitmap is a small PNG of one opaque colour: red = ppem * 2 (mod 256), green = glyph number
(mod 256), blue = 0x55; its side is ppem / 10 pixels. So a test tells strikes and glyphs apart by
colour alone.

Usage: make_sbix_font.py OUTPUT_FOLDER [EMOJI_TEST_TXT]
Run with Debian's /usr/bin/python3 and python3-fonttools.
"""

import struct
import sys
import zlib
from pathlib import Path

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTCollection, TTFont, newTable
from fontTools.ttLib.tables.DefaultTable import DefaultTable
from fontTools.ttLib.tables.sbixGlyph import Glyph as SbixGlyph
from fontTools.ttLib.tables.sbixStrike import Strike as SbixStrike

FAMILY = "Apple Color Emoji"
STRIKES = (20, 40, 64)

# The glyphs of the main fixture, in glyph order: name and the strikes holding a bitmap of it.
ALL = STRIKES
MAIN_GLYPHS = [
    (".notdef", ()),
    ("space", ALL),  # a standard name: never among the stored names
    ("u1F600", ALL),
    ("uni1F600", ALL),  # the same identifier as u1F600, later in the table
    ("u1F44B.3", ALL),
    ("u1F44B.1.2", ALL),
    ("u1F44B.0", ALL),
    ("u1F3C3.4.W", ALL),
    ("u1F9D1_u1F91D_u1F9D1.25", ALL),
    ("u1F46A.MWGB", ALL),
    ("u1F1FA_u1F1F8", ALL),  # flag US: what flag UM shows
    ("u1F1F8_u1F1ED", ALL),  # flag SH: what flags AC and TA show
    ("u1F3C2", ALL),  # snowboarder: what the toned snowboarders show
    ("u1F3C2.1", ALL),  # a toned snowboarder of its own, mapped to the untoned one all the same
    ("u1F469_u1F91D_u1F468.11", ALL),  # what U+1F46B U+1F3FB shows
    ("hiddenglyph", ALL),  # ignored names
    ("silhouette.ML", ALL),
    ("u1F468.1.L", ALL),
    ("u1F46A.MBG", ALL),
    ("u1F44B.L", ALL),  # rejected names
    ("u1F4ZZ", ALL),
    ("uni", ALL),
    ("U1F600", ALL),
    ("1.u1F44B", ALL),
    ("u1F600..1", ALL),
    ("u2764", (20, 40)),  # missing from the last strike
    ("u1F34E", (40, 64)),  # missing from the first strike
    ("u1F9E1", ()),  # no bitmap at all
]

# The first face of the collection: one strike, two glyphs.
ZERO_GLYPHS = [(".notdef", ()), ("u1F600", (16,)), ("u1F34F", (16,))]


def png(side, rgb):
    """A side x side 8-bit RGB PNG of one colour."""

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    row = b"\x00" + bytes(rgb) * side
    header = struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(row * side))
            + chunk(b"IEND", b""))


def colour(ppem, glyph_number):
    return ((ppem * 2) & 0xFF, glyph_number & 0xFF, 0x55)


def build_face(family, glyphs, strikes, *, with_sbix=True, post_format=2):
    names = [name for name, _ in glyphs]
    builder = FontBuilder(1000, isTTF=True)
    builder.font.recalcTimestamp = False
    builder.setupGlyphOrder(names)
    cmap = {0x20: "space"} if "space" in names else {}
    for name in names:
        if name.startswith("u") and not name.startswith("uni"):
            try:
                cmap.setdefault(int(name[1:], 16), name)
            except ValueError:
                pass
    builder.setupCharacterMap(cmap)
    empty = TTGlyphPen(None).glyph()
    builder.setupGlyf({name: empty for name in names})
    builder.setupHorizontalMetrics({name: (1000, 0) for name in names})
    builder.setupHorizontalHeader(ascent=800, descent=-200)
    builder.setupNameTable({
        "copyright": "© Floxwyn test fonts",
        "familyName": family,
        "styleName": "Regular",
        "uniqueFontIdentifier": "Floxwyn; " + family + "; 2001-01-01",
        "fullName": family,
        "version": "Version 1.000",
        "psName": family.replace(" ", ""),
        "designer": ".Floxwyn",
        "description": "Glyph bitmaps in solid colours",
    })
    builder.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
    builder.setupPost(keepGlyphNames=post_format == 2)
    font = builder.font
    name_table = font["name"]
    # A Unicode-platform record of language 0, and one whose name ID is taken by a later Mac one.
    name_table.setName("Floxwyn trademark", 7, 0, 3, 0)
    name_table.setName("Unicode manufacturer", 8, 0, 3, 0)
    name_table.setName("Floxwyn", 8, 1, 0, 0)
    if with_sbix:
        sbix = newTable("sbix")
        sbix.version = 1
        sbix.flags = 1
        for ppem in strikes:
            strike = SbixStrike(ppem=ppem, resolution=72)
            for number, (name, present) in enumerate(glyphs):
                if ppem in present:
                    strike.glyphs[name] = SbixGlyph(glyphName=name, graphicType="png ",
                                                    imageData=png(max(1, ppem // 10),
                                                                  colour(ppem, number)))
            sbix.strikes[ppem] = strike
        font["sbix"] = sbix
    return font


def tables(data, base=0):
    """The table records of the face whose offset table starts at base: tag -> (offset, length)."""
    count = struct.unpack_from(">H", data, base + 4)[0]
    result = {}
    for i in range(count):
        tag, _, offset, length = struct.unpack_from(">4sIII", data, base + 12 + 16 * i)
        result[tag.decode("ascii")] = (offset, length)
    return result


def patched(source, patch):
    data = bytearray(source.read_bytes())
    patch(data, tables(data))
    return bytes(data)


def with_dates(created, modified):
    """A patch writing the head table's created and modified times (seconds since 1904)."""

    def patch(data, t):
        struct.pack_into(">qq", data, t["head"][0] + 20, created, modified)

    return patch


def post_last_name_length_byte(data, post):
    """The position of the length byte of the last stored name of a format 2.0 post table."""
    offset, length = post
    glyph_count = struct.unpack_from(">H", data, offset + 32)[0]
    position = offset + 34 + 2 * glyph_count
    last = None
    while position < offset + length:
        size = data[position]
        if size == 0:
            break
        last = position
        position += 1 + size
    return last


def strike_offsets(data, sbix):
    offset, _ = sbix
    count = struct.unpack_from(">I", data, offset + 4)[0]
    return [offset + struct.unpack_from(">I", data, offset + 8 + 4 * i)[0] for i in range(count)]


def glyph_number(name):
    return [n for n, _ in MAIN_GLYPHS].index(name)


def set_glyph_offset(data, sbix, strike, number, value):
    start = strike_offsets(data, sbix)[strike]
    struct.pack_into(">I", data, start + 4 + 4 * number, value)


def get_glyph_offset(data, sbix, strike, number):
    start = strike_offsets(data, sbix)[strike]
    return struct.unpack_from(">I", data, start + 4 + 4 * number)[0]


def damaged_variants(main):
    def bad_head(data, t):
        struct.pack_into(">I", data, t["head"][0] + 12, 0x12345678)

    def strike_count(data, t):
        struct.pack_into(">I", data, t["sbix"][0] + 4, 0xFFFFFFFF)

    def strike_past_end(data, t):
        struct.pack_into(">I", data, t["sbix"][0] + 8 + 4, t["sbix"][1] + 100)

    def decreasing(data, t):
        # u1F44B.3 ends before it starts in the first strike.
        number = glyph_number("u1F44B.3")
        start = get_glyph_offset(data, t["sbix"], 0, number)
        set_glyph_offset(data, t["sbix"], 0, number + 1, start - 4)

    def four_byte_record(data, t):
        # u1F3C3.4.W is 4 bytes long in the first strike.
        number = glyph_number("u1F3C3.4.W")
        start = get_glyph_offset(data, t["sbix"], 0, number)
        set_glyph_offset(data, t["sbix"], 0, number + 1, start + 4)

    def record_past_end(data, t):
        # u1F46A.MWGB runs past the table's end in the last strike.
        number = glyph_number("u1F46A.MWGB")
        strike = len(STRIKES) - 1
        start = strike_offsets(data, t["sbix"])[strike]
        set_glyph_offset(data, t["sbix"], strike, number + 1,
                         t["sbix"][0] + t["sbix"][1] - start + 50)

    def same_ppem(data, t):
        second = strike_offsets(data, t["sbix"])[1]
        struct.pack_into(">H", data, second, STRIKES[0])

    def overlapping_strikes(data, t):
        # The second strike starts 4 bytes into the first one's glyph offsets.
        first = struct.unpack_from(">I", data, t["sbix"][0] + 8)[0]
        struct.pack_into(">I", data, t["sbix"][0] + 8 + 4, first + 4)

    def post_names_past_end(data, t):
        data[post_last_name_length_byte(data, t["post"])] = 0xFF

    def name_record_outside(data, t):
        offset, _ = t["name"]
        count = struct.unpack_from(">H", data, offset + 2)[0]
        # The family name of the first Mac record of name ID 1.
        for i in range(count):
            record = offset + 6 + 12 * i
            platform, _, language, name_id = struct.unpack_from(">HHHH", data, record)
            if platform == 1 and language == 0 and name_id == 1:
                struct.pack_into(">H", data, record + 10, 0xFFF0)
                return
        raise SystemExit("make_sbix_font: no Mac family name record")

    return {
        "bad-head-magic.ttf": bad_head,
        "sbix-strike-count.ttf": strike_count,
        "sbix-strike-past-end.ttf": strike_past_end,
        "sbix-decreasing-offsets.ttf": decreasing,
        "sbix-four-byte-record.ttf": four_byte_record,
        "sbix-record-past-end.ttf": record_past_end,
        "sbix-same-ppem.ttf": same_ppem,
        "sbix-overlapping-strikes.ttf": overlapping_strikes,
        "post-names-past-end.ttf": post_names_past_end,
        "name-record-outside.ttf": name_record_outside,
    }


AMPLIFIED_GLYPHS = 2000
AMPLIFIED_STRIKES = 16000


def amplified(path):
    """A small font whose sbix table lists one strike of AMPLIFIED_GLYPHS glyphs
    AMPLIFIED_STRIKES times: a reader that makes every listed strike anew needs about 32 bytes
    a glyph a strike, 1 GB for a file of about 100 KB."""
    glyphs = ([(".notdef", ()), ("u1F600", (20,))]
              + [("g%d" % i, ()) for i in range(AMPLIFIED_GLYPHS - 2)])
    build_face(FAMILY, glyphs, (20,)).save(path)
    data = path.read_bytes()
    offset, length = tables(data)["sbix"]
    first = struct.unpack_from(">I", data, offset + 8)[0]
    strike = data[offset + first:offset + length]
    header = 8 + 4 * AMPLIFIED_STRIKES
    font = TTFont(path)
    sbix = DefaultTable("sbix")
    sbix.data = (struct.pack(">HHI", 1, 1, AMPLIFIED_STRIKES)
                 + struct.pack(">I", header) * AMPLIFIED_STRIKES + strike)
    font["sbix"] = sbix
    font.save(path)


def emoji_identifiers(emoji_test):
    """Every fully-qualified emoji of emoji-test.txt, as scalar lists without U+FE0F and
    U+200D, each once, in file order."""
    seen = []
    known = set()
    for line in Path(emoji_test).read_text(encoding="utf-8").splitlines():
        if line.startswith("#") or ";" not in line or "fully-qualified" not in line:
            continue
        values = tuple(int(v, 16) for v in line.split(";")[0].split()
                       if int(v, 16) not in (0xFE0F, 0x200D))
        if values not in known:
            known.add(values)
            seen.append(values)
    return seen


def main():
    if len(sys.argv) not in (2, 3):
        raise SystemExit(__doc__)
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)

    # fontTools takes small head times for Unix times, so the dates are written afterwards.
    main_file = out / "fixture.ttf"
    build_face(FAMILY, MAIN_GLYPHS, STRIKES).save(main_file)
    main_file.write_bytes(patched(main_file, with_dates(created=0, modified=3061152000)))
    (out / "dates-swapped.ttf").write_bytes(
        patched(main_file, with_dates(created=3061152000, modified=0)))
    build_face(FAMILY, MAIN_GLYPHS, STRIKES, with_sbix=False).save(out / "no-sbix.ttf")
    build_face(FAMILY, MAIN_GLYPHS, STRIKES, post_format=3).save(out / "post-format-3.ttf")
    build_face("Apple Color Emoji Plus", MAIN_GLYPHS, STRIKES).save(out / "other-family.ttf")

    collection = TTCollection()
    collection.fonts = [build_face("Floxwyn Zero", ZERO_GLYPHS, (16,)),
                        build_face(FAMILY, MAIN_GLYPHS, STRIKES)]
    collection.save(out / "collection.ttc")

    for name, patch in damaged_variants(main_file).items():
        (out / name).write_bytes(patched(main_file, patch))

    amplified(out / "sbix-amplified.ttf")

    ttc = bytearray((out / "collection.ttc").read_bytes())
    struct.pack_into(">I", ttc, 12 + 4, len(ttc) + 1000)
    (out / "collection-face-past-end.ttc").write_bytes(bytes(ttc))

    if len(sys.argv) == 3:
        identifiers = emoji_identifiers(sys.argv[2])
        glyphs = [(".notdef", ())] + [("_".join("u%04X" % v for v in values), (40, 160))
                                      for values in identifiers]
        build_face("Floxwyn Every Emoji", glyphs, (40, 160)).save(out / "every-emoji.ttf")


if __name__ == "__main__":
    main()
