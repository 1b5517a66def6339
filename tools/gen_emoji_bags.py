#!/usr/bin/python3
"""Generates the bag files of the emoji library, resources/Emojis_Emojis.bundle/jsons/bags/,
from Unicode's emoji-test.txt.

Bags, one JSON file each (<code>.json):
- one per group of fully-qualified rows, the Component group left out;
- one per subgroup of SUBGROUPS;
- the hand-picked bags of PICKED: ordered sequences (moon phases, clock faces), the bags the
  grid savers always ask for ("_background", "_foreground", "signature", "colored_*").

Codes are the Unicode names in lower-case ASCII with "_" (animal-mammal gives animal_mammal).
An emoji that has skin-tone forms is listed once, in the MEDIUM tone, and its bag randomizes
the tones; an emoji whose toned forms carry two modifiers is listed without tone. Every
hand-picked emoji must be a fully-qualified row of the input, so a typo stops the generator.

Usage: gen_emoji_bags.py [emoji-test.txt] [output-folder]
       gen_emoji_bags.py --strings [emoji-test.txt]   (the "Bag_" lines of the string table)
"""

import json
import os
import re
import sys

DEFAULT_INPUT = "/usr/share/unicode/emoji/emoji-test.txt"
DEFAULT_OUTPUT = "resources/Emojis_Emojis.bundle/jsons/bags"

MODIFIERS = {0x1F3FB, 0x1F3FC, 0x1F3FD, 0x1F3FE, 0x1F3FF}
MEDIUM = 0x1F3FD
SELECTORS = {0xFE0E, 0xFE0F}

# Subgroups that read well as a choice in the settings, with their English names.
SUBGROUPS = [
    ("face-smiling", "Smiling faces"),
    ("face-affection", "Affectionate faces"),
    ("face-concerned", "Worried faces"),
    ("face-costume", "Costume faces"),
    ("cat-face", "Cat faces"),
    ("monkey-face", "Monkey faces"),
    ("heart", "Hearts"),
    ("hand-fingers-open", "Open hands"),
    ("hands", "Hands"),
    ("person-fantasy", "Fantasy people"),
    ("person-sport", "People doing sport"),
    ("animal-mammal", "Mammals"),
    ("animal-bird", "Birds"),
    ("animal-marine", "Sea animals"),
    ("animal-bug", "Bugs"),
    ("plant-flower", "Flowers"),
    ("plant-other", "Plants"),
    ("food-fruit", "Fruit"),
    ("food-vegetable", "Vegetables"),
    ("food-sweet", "Sweets"),
    ("drink", "Drinks"),
    ("sky & weather", "Sky and weather"),
    ("transport-ground", "Land transport"),
    ("transport-water", "Boats"),
    ("transport-air", "Aircraft"),
    ("event", "Celebrations"),
    ("sport", "Sport"),
    ("game", "Games"),
    ("musical-instrument", "Musical instruments"),
    ("clothing", "Clothing"),
    ("geometric", "Shapes"),
    ("country-flag", "Country flags"),
]

# Hand-picked bags: code, English name (None: not shown to users), ordered, emojis as
# hexadecimal scalar values.
PICKED = [
    ("moon_phases", "Moon phases", True,
     "1F311 1F312 1F313 1F314 1F315 1F316 1F317 1F318"),
    ("clock_faces", "Clock faces", True,
     "1F55B 1F567 1F550 1F55C 1F551 1F55D 1F552 1F55E 1F553 1F55F 1F554 1F560 "
     "1F555 1F561 1F556 1F562 1F557 1F563 1F558 1F564 1F559 1F565 1F55A 1F566"),
    # Calm cells that words are written over: dark and plain squares, the night sky.
    ("_background", None, False,
     "2B1B 25FC-FE0F 1F532 1F533 1F7EB 1F7EA 1F311 1F30C 1F303 1F309"),
    # Bright emojis: hearts, stars, smileys.
    ("_foreground", None, False,
     "2764-FE0F 1F9E1 1F49B 1F49A 1F499 1F49C 1F496 2B50 1F31F 2728 1F31E 1F308 1F389 "
     "1F600 1F603 1F604 1F60D 1F970 1F60E 1F929"),
    # The 21 emojis of the built-in bag, in its order.
    ("signature", "Signature", False,
     "26BD 1F30E 1F31F 1F33C 1F381 1F389 1F41E 1F43C 1F913 1F469-1F3FD-200D-1F680 1F47B "
     "1F496 1F4A0 1F680 1F912 1F981 1F984 1FA85 1F9A4 2604-FE0F 1FAE3"),
    ("colored_blue", "Blue", False,
     "1F7E6 1F499 1FA75 1F535 1F537 1F539 1F433 1F40B 1F41F 1F98B 1FAD0 1F9CA 1F30A 1F300 "
     "1F48E 1F9FF 1F456 1F976"),
    ("colored_green", "Green", False,
     "1F7E9 1F49A 1F7E2 1F340 1F332 1F333 1F335 1F33F 1F96C 1F966 1F952 1F34F 1F95D 1F422 "
     "1F438 1F98E 1F40D 1F40A 1F996 2705"),
    ("colored_yellow", "Yellow", False,
     "1F7E8 1F49B 1F7E1 2B50 1F31F 1F31E 1F315 26A1 1F506 1F34B 1F34C 1F33D 1F9C0 1F33B "
     "1F425 1F424 1F41D 1F3C6 1F4D2"),
    ("colored_red", "Red", False,
     "1F7E5 2764-FE0F 1F534 1F34E 1F353 1F352 1F345 1F336-FE0F 1F339 1F980 1F99E 1F41E 1F692 "
     "1F388 1F9E7 1F3EE 1F4D5 26D4 1F6D1 1F975"),
]


class Row:
    def __init__(self, values, group, subgroup):
        self.values = values
        self.group = group
        self.subgroup = subgroup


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
                status = rest.split("#", 1)[0].strip()
                if status != "fully-qualified" or group == "Component":
                    continue
                rows.append(Row([int(c, 16) for c in codes.split()], group, subgroup))
    return version, rows


def code_of(name):
    return re.sub(r"[^a-z0-9]+", "_", name.lower()).strip("_")


def untoned_key(values):
    return tuple(v for v in values if v not in MODIFIERS and v not in SELECTORS)


def text(values):
    return "".join(chr(v) for v in values)


class Catalogue:
    def __init__(self, rows):
        self.rows = rows
        self.qualified = {tuple(r.values) for r in rows}
        # The single-modifier form in the medium tone of every emoji that has one.
        self.medium = {}
        for r in rows:
            modifiers = [v for v in r.values if v in MODIFIERS]
            if modifiers == [MEDIUM]:
                self.medium.setdefault(untoned_key(r.values), r.values)

    def listed(self, selected):
        """The untoned rows of the selection, each in its medium tone where it has one."""
        emojis = []
        for r in selected:
            if any(v in MODIFIERS for v in r.values):
                continue
            emojis.append(self.medium.get(untoned_key(r.values), r.values))
        return emojis


def bag(code, emojis, ordered=False):
    record = {"code": code, "emojis": ",".join(text(e) for e in emojis)}
    if any(v in MODIFIERS for e in emojis for v in e):
        record["skinToneHandling"] = "randomize"
    if ordered:
        record["ordered"] = True
    return record


def picked_emojis(catalogue, code, hex_text):
    emojis = []
    for item in hex_text.split():
        values = [int(v, 16) for v in item.split("-")]
        if tuple(values) not in catalogue.qualified:
            sys.exit("gen_emoji_bags: %s of bag %s is no fully-qualified emoji" % (item, code))
        emojis.append(values)
    return emojis


def make_bags(rows):
    """(code, English name or None, record) of every bag, in a fixed order."""
    catalogue = Catalogue(rows)
    bags = []
    groups = []
    for r in rows:
        if r.group not in groups:
            groups.append(r.group)
    for group in groups:
        selected = [r for r in rows if r.group == group]
        bags.append((code_of(group), group, bag(code_of(group), catalogue.listed(selected))))
    known = {r.subgroup for r in rows}
    for subgroup, name in SUBGROUPS:
        if subgroup not in known:
            sys.exit("gen_emoji_bags: no subgroup %s in the input" % subgroup)
        selected = [r for r in rows if r.subgroup == subgroup]
        bags.append((code_of(subgroup), name, bag(code_of(subgroup), catalogue.listed(selected))))
    for code, name, ordered, hex_text in PICKED:
        emojis = picked_emojis(catalogue, code, hex_text)
        record = bag(code, emojis, ordered)
        if code == "signature":
            # Shown as the brand shows them, like the built-in bag.
            record.pop("skinToneHandling", None)
        bags.append((code, name, record))
    codes = [code for code, _, _ in bags]
    if len(codes) != len(set(codes)):
        sys.exit("gen_emoji_bags: two bags have one code")
    return bags


def main(argv):
    strings = len(argv) > 1 and argv[1] == "--strings"
    args = argv[2:] if strings else argv[1:]
    source = args[0] if len(args) > 0 else DEFAULT_INPUT
    version, rows = read_rows(source)
    if not rows:
        sys.exit("gen_emoji_bags: no rows in %s" % source)
    bags = make_bags(rows)
    if strings:
        for code, name, _ in sorted(bags):
            if name is not None:
                print('"Bag_%s" = "%s";' % (code, name.replace('"', '\\"')))
        return
    output = args[1] if len(args) > 1 else DEFAULT_OUTPUT
    os.makedirs(output, exist_ok=True)
    for code, _, record in bags:
        with open(os.path.join(output, code + ".json"), "w", encoding="utf-8",
                  newline="\n") as f:
            f.write(json.dumps(record, ensure_ascii=False, indent=2) + "\n")
    print("gen_emoji_bags: %d bags from Unicode %s into %s" % (len(bags), version, output))


if __name__ == "__main__":
    main(sys.argv)
