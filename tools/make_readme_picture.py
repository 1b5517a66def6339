#!/usr/bin/python3
"""Makes the README's picture, docs/savers.png, from the release program's headless frames.

A few savers, each run headless on settings of its own, one late frame of each side by side
with the name the settings sheet shows. Run from the top folder after `scripts/run` has built
the release flavour:

    /usr/bin/python3 tools/make_readme_picture.py

Debian's Python with python3-pil (scripts/setup installs both). The savers draw at random, so
every run gives another picture; `--keep` leaves the frames in the work folder to choose from.
"""

import argparse
import os
import pathlib
import shutil
import subprocess
import sys

from PIL import Image, ImageDraw, ImageFont

# (code to store, name the sheet shows, frames to run), in the picture's order; the bucket
# takes longer to fill.
SAVERS = [
    ("PatternsInTheRain", "Patterns in the Rain", 300),
    ("Speckle", "Speckle", 300),
    ("FlyingCubes", "Flying cubes", 300),
    ("BucketParty", "Bucket Party", 1200),
    ("UnicodeSubcategories", "Unicode Subcategories", 300),
    ("SlowFlip", "Slow Flip", 300),
]

SETTINGS = """<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
  <key>buildNumber</key>
  <integer>48</integer>
  <key>repertoryCode</key>
  <string>{code}</string>
</dict>
</plist>
"""

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def run_saver(program, bundle, work, code, size, frames):
    """The last frame the program wrote for the saver, or None."""
    config = work / f"config-{code}"
    preferences = config / "floxwyn" / "preferences"
    preferences.mkdir(parents=True, exist_ok=True)
    (preferences / "com.floxwyn.Nimb.plist").write_text(SETTINGS.format(code=code))
    out = work / f"frames-{code}"
    shutil.rmtree(out, ignore_errors=True)
    env = dict(os.environ)
    env.update(XDG_CONFIG_HOME=str(config), XDG_CACHE_HOME=str(work / "cache"),
               floxwynenv_diskcache="false")
    env.pop("DISPLAY", None)
    with open(work / f"{code}.log", "wb") as log:
        done = subprocess.run([str(program), "--bundle", str(bundle), "--headless", size,
                               "--frames", str(frames), "--every", "30", "--out", str(out)],
                              env=env, stderr=log, check=False)
    written = sorted(out.glob("display-1-frame-*.png"))
    if done.returncode != 0 or not written:
        print(f"{code}: no frame (exit {done.returncode}, log {work / (code + '.log')})",
              file=sys.stderr)
        return None
    return written[-1]


def main():
    top = pathlib.Path(__file__).resolve().parent.parent
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=str(top / "build" / "release"),
                        help="the release build tree")
    parser.add_argument("--out", default=str(top / "docs" / "savers.png"), help="the picture")
    parser.add_argument("--size", default="960x540", help="the size each saver draws at")
    parser.add_argument("--columns", type=int, default=3, help="savers side by side")
    parser.add_argument("--keep", action="store_true", help="keep the work folder")
    args = parser.parse_args()

    build = pathlib.Path(args.build)
    program = build / "src" / "host" / "floxwyn"
    bundle = build / "bundles" / "Floxwyn_Nimb.saver"
    if not program.exists() or not bundle.is_dir():
        sys.exit(f"no release build in {build}: run scripts/run first")
    work = build / "readme-picture"
    work.mkdir(parents=True, exist_ok=True)

    width, height = (int(n) // 2 for n in args.size.split("x"))
    gap, caption = 8, 28
    font = ImageFont.truetype(FONT, 17)
    rows = (len(SAVERS) + args.columns - 1) // args.columns
    sheet = Image.new("RGB", (args.columns * (width + gap) + gap,
                              rows * (height + caption + gap) + gap), (32, 32, 32))
    draw = ImageDraw.Draw(sheet)
    for i, (code, name, frames) in enumerate(SAVERS):
        frame = run_saver(program, bundle, work, code, args.size, frames)
        if frame is None:
            sys.exit(1)
        tile = Image.open(frame).convert("RGB").resize((width, height), Image.LANCZOS)
        x = gap + (i % args.columns) * (width + gap)
        y = gap + (i // args.columns) * (height + caption + gap)
        sheet.paste(tile, (x, y))
        draw.text((x + width // 2, y + height + caption // 2), name, font=font,
                  fill=(230, 230, 230), anchor="mm")
        print(f"{code}: {frame}")
    # A palette of 256 colours keeps the file small; emoji on black lose nothing one can see.
    sheet = sheet.quantize(256, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.FLOYDSTEINBERG)
    out = pathlib.Path(args.out)
    out.parent.mkdir(parents=True, exist_ok=True)
    sheet.save(out, optimize=True)
    print(f"wrote {out} ({out.stat().st_size // 1024} KiB)")
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
