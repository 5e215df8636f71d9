#!/usr/bin/env python3
"""Checks that every picture in the README is a frame of a real run: runs the
capture command the README names and looks for each picture among its frames.
A picture may leave out blank rows at its top and bottom and trailing blanks."""
import re
import subprocess
import sys


def trimmed(rows):
    rows = [r.rstrip() for r in rows]
    while rows and not rows[0]:
        rows.pop(0)
    while rows and not rows[-1]:
        rows.pop()
    return rows


def main():
    # The capture program, after the emulator that runs it in a cross build.
    *capture, readme = sys.argv[1:]
    text = open(readme, encoding="utf-8").read()
    command = re.search(r"`build/default/doc/railshow_capture ([^`]*)`", text)
    if not command:
        sys.exit("the README names no capture command")
    out = subprocess.run(capture + command.group(1).split(), check=True,
                         capture_output=True, text=True).stdout
    frames = ["\n".join(trimmed(f.split("\n"))) for f in re.split(r"^=== frame \d+\n", out, flags=re.M)[1:]]
    pictures = [b for lang, b in re.findall(r"^```(\w*)\n(.*?)^```", text, flags=re.M | re.S) if lang == ""]
    if not pictures:
        sys.exit("the README shows no picture")
    missing = 0
    for picture in pictures:
        shown = "\n".join(trimmed(picture.split("\n")))
        if shown not in frames:
            missing += 1
            print("not a frame of the run:\n" + shown + "\n", file=sys.stderr)
    if missing:
        sys.exit(f"{missing} of {len(pictures)} pictures are not what the show draws; capture them again")
    print(f"{len(pictures)} pictures, each a frame of the run")


main()
