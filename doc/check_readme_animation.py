#!/usr/bin/env python3
"""Checks the README's moving picture and the recording it is made from.

    check_readme_animation.py picture REPO CAPTURE
    check_readme_animation.py recording REPO BUILD WORKDIR
    check_readme_animation.py made REPO WORKDIR

picture:   doc/railshow.svg is well-formed SVG that animates, small enough
           for a repository page, and the first thing the README shows; and
           each of its pictures is a frame of the recorded run as the test
           harness sees it (railshow_capture), so that the converter's own
           terminal emulator has drawn what the show draws.
recording: doc/railshow.cast holds exactly the output of the show as this
           build draws it now (scripts/record-asciicast, without the pauses).
made:      doc/railshow.svg is what scripts/make-animation makes from
           doc/railshow.cast; skipped when the converter cannot be installed.
"""

import json
import os
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

SKIPPED = 77
SVG = "{http://www.w3.org/2000/svg}"
XLINK = "{http://www.w3.org/1999/xlink}"
MAX_BYTES = 3_000_000
# The cut holds the closing scene, the first pass and the return train's
# start: some 47 seconds at the recorded pace. A recording made without its
# pauses would give a picture of a second or two.
MIN_SECONDS = 40


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)


def svg_pictures(root):
    """The text of each picture of an svg-term animation, rows joined by "\n".

    Each picture is an <svg> of the animated strip, holding its rows as <text>
    or as <use> of a <symbol> row; a cell is 0.6 font sizes wide, and the rows
    fill the inner viewBox's height."""
    screen = next(e for e in root.iter(SVG + "svg") if e.get("viewBox"))
    height = float(screen.get("viewBox").split()[3])
    font = float(next(e for e in root.iter(SVG + "g") if e.get("font-size")).get("font-size"))
    symbols = {e.get("id"): e for e in root.iter(SVG + "symbol")}
    strip = next(e for e in root.iter() if "animation-name:" in e.get("style", "")).find(SVG + "svg")
    pictures = []
    for picture in strip.findall(SVG + "svg"):
        texts = [(0.0, t) for t in picture.findall(SVG + "text")]
        for use in picture.findall(SVG + "use"):
            for t in symbols[use.get(XLINK + "href")[1:]].findall(SVG + "text"):
                texts.append((float(use.get("y", "0")), t))
        cells = {}
        for dy, t in texts:
            row = (dy + float(t.get("y")) - font) / (font * 1.3)
            col = float(t.get("x", "0")) / (font * 0.6)
            for i, char in enumerate(t.text or ""):
                cells[round(row), round(col) + i] = char
        rows = [""] * (round(height / (font * 1.3)))
        for (row, col), char in sorted(cells.items()):
            rows[row] = rows[row].ljust(col) + char
        pictures.append("\n".join(rows))
    return pictures


def run_frames(capture, cast):
    """Every frame of the cast's run as the harness sees it, trailing blanks cut."""
    with open(cast, encoding="utf-8") as f:
        head = json.loads(f.readline())
    draws = head["env"]["RAILSHOW_TEST_DRAWS"].split(",")
    out = subprocess.run([capture, str(head["height"]), str(head["width"]), *draws, "all"],
                         check=True, capture_output=True, text=True).stdout
    return ["\n".join(row.rstrip() for row in frame.split("\n")[:head["height"]])
            for frame in re.split(r"^=== frame \d+\n", out, flags=re.M)[1:]]


def check_picture(repo, capture):
    path = os.path.join(repo, "doc", "railshow.svg")
    size = os.path.getsize(path)
    if size > MAX_BYTES:
        fail(f"{path} has {size} bytes, more than {MAX_BYTES}")
    try:
        root = ET.parse(path).getroot()
    except ET.ParseError as error:
        fail(f"{path} is not well-formed XML: {error}")
    if root.tag != SVG + "svg":
        fail(f"{path}: the root element is {root.tag}, not svg")

    # svg-term animates by CSS: one keyframes rule that slides the frames
    # past, named by the style of the element it moves.
    css = "".join(e.text or "" for e in root.iter(SVG + "style"))
    keyframes = dict(re.findall(r"@keyframes ([\w-]+)\{((?:[^{}]*\{[^{}]*\})*)\}", css))
    animated = [e.get("style", "") for e in root.iter() if "animation-name:" in e.get("style", "")]
    if len(animated) != 1:
        fail(f"{path}: {len(animated)} animated elements, not one")
    style = dict(part.split(":", 1) for part in animated[0].split(";") if ":" in part)
    steps = keyframes.get(style.get("animation-name"), "").count("{")
    if steps < 2:
        fail(f"{path}: the animation {style.get('animation-name')!r} has {steps} keyframes")
    if style.get("animation-iteration-count") != "infinite":
        fail(f"{path}: the animation does not repeat")
    seconds = float(style.get("animation-duration", "0s").rstrip("s"))
    if seconds < MIN_SECONDS:
        fail(f"{path}: the animation lasts {seconds} s, less than {MIN_SECONDS} s")

    with open(os.path.join(repo, "README.md"), encoding="utf-8") as f:
        readme = f.read()
    first = re.search(r"^(?!#)\S.*$", readme, flags=re.M)
    if not first or not re.fullmatch(r"!\[[^\]]+\]\(doc/railshow\.svg\)", first.group(0)):
        fail("the README does not open with the picture doc/railshow.svg")

    pictures = svg_pictures(root)
    frames = run_frames(capture, os.path.join(repo, "doc", "railshow.cast"))
    # The first picture may be the terminal before the show has drawn.
    if pictures and not pictures[0].strip():
        pictures.pop(0)
    # A screen may come back (the lamps blink, the cars look alike): each
    # picture is matched to the first frame showing it after the previous
    # picture's frame.
    where = {}
    for number, frame in enumerate(frames):
        where.setdefault(frame, []).append(number)
    shown = []
    for n, picture in enumerate(pictures):
        if picture not in where:
            fail(f"{path}: picture {n} of {len(pictures)} is no frame of the run:\n{picture}")
        later = [i for i in where[picture] if i >= (shown[-1] if shown else 0)]
        if not later:
            fail(f"{path}: picture {n} of {len(pictures)} shows frame {where[picture][0]} of the run "
                 f"again after frame {shown[-1]}")
        shown.append(later[0])
    print(f"{size} bytes of SVG, {steps} keyframes over {seconds:.1f} s, at the top of the README; "
          f"its {len(pictures)} pictures are frames 0 to {shown[-1]} of the run's {len(frames)}")


def read_cast(path):
    with open(path, encoding="utf-8") as f:
        header, *events = (json.loads(line) for line in f)
    return header, "".join(data for _, code, data in events if code == "o")


def check_recording(repo, build, workdir):
    fresh = os.path.join(workdir, "railshow-now.cast")
    subprocess.run([os.path.join(repo, "scripts", "record-asciicast"), "--build", build, "--no-pace", fresh],
                   check=True, stdin=subprocess.DEVNULL, timeout=120)
    committed = os.path.join(repo, "doc", "railshow.cast")
    head, output = read_cast(committed)
    head_now, output_now = read_cast(fresh)
    for key in ("width", "height", "env"):
        if head.get(key) != head_now.get(key):
            fail(f"{committed}: header {key} is {head.get(key)!r}, a new recording's is {head_now.get(key)!r}")
    if output != output_now:
        at = next((i for i, (a, b) in enumerate(zip(output, output_now)) if a != b), min(len(output), len(output_now)))
        fail(f"{committed} is not what the show draws now: its output ({len(output)} characters) differs "
             f"from a new recording's ({len(output_now)}) at character {at}:\n"
             f"  recorded {output[at:at + 60]!r}\n  now      {output_now[at:at + 60]!r}\n"
             "Record it again with scripts/record-asciicast, then run scripts/make-animation.")
    print(f"the recording's {len(output)} characters of output are what the show draws now")


def check_made(repo, workdir):
    missing = [tool for tool in ("node", "npm") if not shutil.which(tool)]
    if missing:
        print(f"skipped: {' and '.join(missing)} not installed, so svg-term-cli cannot be", file=sys.stderr)
        sys.exit(SKIPPED)
    made = os.path.join(workdir, "railshow-now.svg")
    result = subprocess.run([os.path.join(repo, "scripts", "make-animation"),
                             os.path.join(repo, "doc", "railshow.cast"), made],
                            stdin=subprocess.DEVNULL, timeout=600)
    if result.returncode == 3:
        print("skipped: svg-term-cli could not be installed", file=sys.stderr)
        sys.exit(SKIPPED)
    if result.returncode != 0:
        fail(f"scripts/make-animation failed with status {result.returncode}")
    committed = os.path.join(repo, "doc", "railshow.svg")
    with open(committed, "rb") as a, open(made, "rb") as b:
        if a.read() != b.read():
            fail(f"{committed} is not what scripts/make-animation makes from doc/railshow.cast; run it again")
    print("doc/railshow.svg is what scripts/make-animation makes from doc/railshow.cast")


def main(argv):
    mode, repo, *rest = argv
    if mode == "picture":
        check_picture(repo, *rest)
    elif mode == "recording":
        check_recording(repo, *rest)
    elif mode == "made":
        check_made(repo, *rest)
    else:
        fail(f"unknown check {mode!r}")


if __name__ == "__main__":
    main(sys.argv[1:])
