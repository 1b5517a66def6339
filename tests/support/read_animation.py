#!/usr/bin/python3
"""Reads an image (an animated PNG or GIF, a JPEG) with Pillow, an independent reader, for the
tests.

Usage: read_animation.py IMAGE OUT_DIR

Writes every frame, composited as a viewer shows it, to OUT_DIR/frame-N.rgba (raw RGBA rows,
top first) and OUT_DIR/frame-N.png, and prints one JSON object: the format, the loop count
(absent: null) and per frame its duration in milliseconds and its size.
"""

import json
import os
import sys

from PIL import Image


def main(path, out_dir):
    image = Image.open(path)
    frames = []
    for index in range(getattr(image, "n_frames", 1)):
        image.seek(index)
        rgba = image.convert("RGBA")
        with open(os.path.join(out_dir, "frame-%d.rgba" % index), "wb") as f:
            f.write(rgba.tobytes())
        rgba.save(os.path.join(out_dir, "frame-%d.png" % index))
        frames.append(
            {
                "duration": image.info.get("duration"),
                "width": rgba.width,
                "height": rgba.height,
            }
        )
    print(json.dumps({"format": image.format, "loop": image.info.get("loop"), "frames": frames}))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
