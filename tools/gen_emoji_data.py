#!/usr/bin/python3
"""Generates src/emoji_data/EmojiDataText.cpp, the built-in emoji database, from Unicode's
emoji-test.txt.

Rows: the fully-qualified sequences outside the Component group with at most one skin-tone
modifier. A sequence without modifier that is directly followed by its five single-toned forms
is a neutral row (tone "neutral") and the five forms follow it with sort indexes +1 ... +5;
every other row has no tone. Sort index = position of the base row x 100 + tone offset.

The rows are written as one QuibEmojiInfos3Array message (protocol buffers wire format, made by
hand here: fields in number order, defaults left out, repeated numbers packed), in base64 lines
of 150 characters.

Usage: gen_emoji_data.py [emoji-test.txt] [output.cpp]   (output "-" writes to standard output)
"""

import base64
import sys

DEFAULT_INPUT = "/usr/share/unicode/emoji/emoji-test.txt"
DEFAULT_OUTPUT = "src/emoji_data/EmojiDataText.cpp"
LINE_LENGTH = 150

MODIFIERS = [0x1F3FB, 0x1F3FC, 0x1F3FD, 0x1F3FE, 0x1F3FF]
SHORT_NAMES = ["Light", "MediumLight", "Medium", "MediumDark", "Dark"]
BANNED = {0xFE0E, 0xFE0F, 0x200D}
# QuibSkinTone numbers: neutral 1, type12 ... type6 2 ... 6.
TONE_NEUTRAL = 1


class Row:
    def __init__(self, values, name, group, subgroup):
        self.values = values
        self.name = name
        self.group = group
        self.subgroup = subgroup
        self.tones = []
        self.sort_index = 0


def modifier_count(values):
    return sum(1 for v in values if v in MODIFIERS)


def identifier(values):
    return [v for v in values if v not in BANNED]


def title_case(name):
    # Every word starts with a capital; the rest of a word stays as Unicode wrote it.
    return " ".join(w[:1].upper() + w[1:] for w in name.split(" "))


def read_rows(path):
    rows = []
    group = subgroup = ""
    version = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("# Version:"):
                version = line.split(":", 1)[1].strip()
            elif line.startswith("# group:"):
                group = line.split(":", 1)[1].strip()
            elif line.startswith("# subgroup:"):
                subgroup = line.split(":", 1)[1].strip()
            elif line and not line.startswith("#"):
                codes, rest = line.split(";", 1)
                status, comment = rest.split("#", 1)
                if status.strip() != "fully-qualified" or group == "Component":
                    continue
                values = [int(c, 16) for c in codes.split()]
                if modifier_count(values) > 1:
                    continue
                # comment: " <emoji> E<version> <name>"
                name = comment.strip().split(" ", 2)[2]
                rows.append(Row(values, name, group, subgroup))
    return version, rows


def is_toned_form(base_id, values, k):
    eid = identifier(values)
    return eid[1:2] == [MODIFIERS[k]] and eid[:1] + eid[2:] == base_id


def assign_tones(rows):
    out = []
    i = 0
    while i < len(rows):
        row = rows[i]
        base_id = identifier(row.values)
        toned = rows[i + 1 : i + 6]
        if (
            modifier_count(row.values) == 0
            and len(toned) == 5
            and all(is_toned_form(base_id, t.values, k) for k, t in enumerate(toned))
        ):
            base_name = title_case(row.name)
            row.tones = [TONE_NEUTRAL]
            row.name = base_name + " - Neutral"
            out.append(row)
            for k, t in enumerate(toned):
                t.tones = [TONE_NEUTRAL + 1 + k]
                t.name = base_name + " - " + SHORT_NAMES[k]
                out.append(t)
            i += 6
            continue
        if modifier_count(row.values) != 0:
            raise SystemExit("toned row without its neutral form: %s" % row.name)
        row.name = title_case(row.name)
        out.append(row)
        i += 1
    position = -1
    for row in out:
        if not row.tones or row.tones[0] == TONE_NEUTRAL:
            position += 1
            row.sort_index = position * 100
        else:
            row.sort_index = position * 100 + row.tones[0] - TONE_NEUTRAL
    return out


def varint(n):
    if n < 0:
        n += 1 << 64  # int32 negatives take ten bytes on the wire
    out = bytearray()
    while True:
        byte = n & 0x7F
        n >>= 7
        if n:
            out.append(byte | 0x80)
        else:
            out.append(byte)
            return bytes(out)


def field(number, wire_type, payload):
    key = varint((number << 3) | wire_type)
    if wire_type == 2:
        return key + varint(len(payload)) + payload
    return key + payload


def encode_row(row):
    out = bytearray()
    if row.values:
        out += field(1, 2, b"".join(varint(v) for v in row.values))
    # field 2 (status) is 0 for every row, fully qualified, and so left out
    if row.name:
        out += field(3, 2, row.name.encode("utf-8"))
    if row.sort_index:
        out += field(4, 0, varint(row.sort_index))
    if row.group:
        out += field(5, 2, row.group.encode("utf-8"))
    if row.subgroup:
        out += field(6, 2, row.subgroup.encode("utf-8"))
    if row.tones:
        out += field(8, 2, b"".join(varint(t) for t in row.tones))
    return bytes(out)


def encode_array(rows):
    return b"".join(field(1, 2, encode_row(r)) for r in rows)


def render_source(text, rows, version, byte_count):
    lines = [text[i : i + LINE_LENGTH] for i in range(0, len(text), LINE_LENGTH)]
    out = [
        "// Generated by tools/gen_emoji_data.py from emoji-test.txt (Unicode %s); do not edit."
        % version,
        "// %d rows, %d bytes." % (len(rows), byte_count),
        "",
        '#include "emoji_data/EmojiData.hpp"',
        "",
        "namespace EmojiData {",
        "",
        "// clang-format off",
        "const std::string_view base64EmojiProtoBuff =",
    ]
    for k, line in enumerate(lines):
        end = "\\n" if k + 1 < len(lines) else ""
        out.append('    "%s%s"' % (line, end))
    out[-1] += ";"
    out += ["// clang-format on", "", "} // namespace EmojiData", ""]
    return "\n".join(out)


def generate(path):
    version, rows = read_rows(path)
    rows = assign_tones(rows)
    data = encode_array(rows)
    text = base64.b64encode(data).decode("ascii")
    return render_source(text, rows, version, len(data))


def main(argv):
    src = argv[1] if len(argv) > 1 else DEFAULT_INPUT
    dst = argv[2] if len(argv) > 2 else DEFAULT_OUTPUT
    source = generate(src)
    if dst == "-":
        sys.stdout.write(source)
    else:
        with open(dst, "w", encoding="utf-8") as f:
            f.write(source)


if __name__ == "__main__":
    main(sys.argv)
