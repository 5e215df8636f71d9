#!/usr/bin/env python3
"""Checks the README's moving picture and the recording it is made from.

    check_readme_animation.py picture REPO [EMULATOR...] CAPTURE
    check_readme_animation.py recording REPO BUILD WORKDIR REPLAY
    check_readme_animation.py made REPO WORKDIR
    check_readme_animation.py converted REPO WORKDIR

picture:   doc/railshow.svg is well-formed SVG that animates, small enough
           for a repository page, and the first thing the README shows; and
           each of its pictures is a frame of the recorded run as the test
           harness sees it (railshow_capture), so that the converter's own
           terminal emulator has drawn what the show draws.
recording: doc/railshow.cast shows what the show as this build draws it
           now shows (scripts/record-asciicast, without the pauses): played
           through the test harness's terminal (REPLAY, railshow_replay),
           each of its screens is a frame of a new recording, in order, to
           the end, where the terminal is given back. Screens, not bytes:
           another terminal description or curses may draw the same screens
           with other bytes. Recording it leaves the terminal it was started
           from alone.
made:      doc/railshow.svg is what scripts/make-animation made from the
           recording, the converter and the script as they are now, by the
           digests it left in doc/railshow.svg.sha256; where one of them has
           changed, the converter says whether the picture is still right.
converted: doc/railshow.svg is what scripts/make-animation makes from
           doc/railshow.cast, always by converting (the npm registry);
           skipped when the converter cannot be installed.
"""

import fcntl
import hashlib
import json
import os
import re
import select
import shutil
import struct
import subprocess
import sys
import termios
import time
import xml.etree.ElementTree as ET

SKIPPED = 77
SVG = "{http://www.w3.org/2000/svg}"
XLINK = "{http://www.w3.org/1999/xlink}"
MAX_BYTES = 3_000_000
# The cut holds the closing scene, the first pass and the return train's
# start: some 47 seconds at the recorded pace. A recording made without its
# pauses would give a picture of a second or two.
MIN_SECONDS = 40
# What scripts/make-animation makes the picture from, with their digests
# beside it when it made it.
ANIMATION_INPUTS = ("doc/railshow.cast", "scripts/make-animation", "scripts/svg-term/package.json",
                    "scripts/svg-term/package-lock.json", "doc/railshow.svg")
DIGEST = "doc/railshow.svg.sha256"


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
    out = subprocess.run([*capture, str(head["height"]), str(head["width"]), *draws, "all"],
                         check=True, capture_output=True, text=True).stdout
    return ["\n".join(row.rstrip() for row in frame.split("\n")[:head["height"]])
            for frame in re.split(r"^=== frame \d+\n", out, flags=re.M)[1:]]


def check_picture(repo, *capture):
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
    """The header and the pieces of output, as the recorder read them."""
    with open(path, encoding="utf-8") as f:
        header, *events = (json.loads(line) for line in f)
    return header, [data.encode("utf-8") for _, code, data in events if code == "o"]


def replay(command, pieces, rows, cols):
    """What the harness's terminal shows after each piece of bytes, played in
    turn, and whether it was given its normal screen back at the end."""
    data = b"".join(b"%d\n" % len(piece) + piece for piece in pieces)
    out = subprocess.run([*command, str(rows), str(cols)], input=data, capture_output=True,
                         check=True).stdout.decode("ascii")
    *screens, end = re.split(r"^=== (?:piece \d+|end)\n", out, flags=re.M)[1:]
    return [screen[:-1] for screen in screens], end.strip() == "left the alternate screen"


def frame_pieces(output, log):
    """The output of a recorded run cut where its frames end, as the test
    library's frame log counts them (with the carriage return that the
    terminal put before each newline, where it did); what follows the last
    frame is the teardown's."""
    sizes, onlcr = [], False
    if not os.path.exists(log):
        fail("the show of a new recording left no frame log: it did not run")
    with open(log, encoding="ascii") as f:
        for kind, *fields in (line.split() for line in f):
            if kind == "O":
                onlcr = fields[0] == "1"
            elif kind == "F":
                sizes.append(int(fields[0]) + (int(fields[2]) if onlcr else 0))
    if sum(sizes) > len(output):
        fail(f"the new recording holds {len(output)} bytes, fewer than the {sum(sizes)} the show wrote in its frames")
    pieces, at = [], 0
    for size in sizes:
        pieces.append(output[at:at + size])
        at += size
    return pieces + [output[at:]]


def distinct(screens):
    """The screens with each run of equal ones taken once: a frame that
    changes nothing sends nothing, and the recorder sees no piece for it."""
    return [screen for n, screen in enumerate(screens) if n == 0 or screen != screens[n - 1]]


def record_under_terminal(command, rows, cols, timeout, env=None):
    """Runs command with a new pseudo-terminal of rows x cols as its controlling
    terminal (standard input, output and error are not it: a test runner's
    are pipes) and fails unless the terminal is left as it was: nothing
    written to it, its modes and size unchanged."""
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
    modes = termios.tcgetattr(slave)

    def take_terminal():
        os.setsid()
        fcntl.ioctl(slave, termios.TIOCSCTTY, 0)

    child = subprocess.Popen(command, stdin=subprocess.DEVNULL, preexec_fn=take_terminal, env=env)
    written = bytearray()
    deadline = time.monotonic() + timeout
    # Read all along, so that a recorder that writes to the terminal is seen
    # rather than blocked on a full one.
    while child.poll() is None:
        if time.monotonic() > deadline:
            child.kill()
            child.wait()
            fail(f"{command[0]} still running after {timeout} s")
        if select.select([master], [], [], 0.1)[0]:
            written += os.read(master, 65536)
    while select.select([master], [], [], 0)[0]:
        written += os.read(master, 65536)
    problems = []
    if written:
        problems.append(f"{len(written)} bytes were written to it, starting {bytes(written[:60])!r}")
    if termios.tcgetattr(slave) != modes:
        problems.append("its modes were changed")
    size = struct.unpack("HHHH", fcntl.ioctl(slave, termios.TIOCGWINSZ, b"\0" * 8))[:2]
    if size != (rows, cols):
        problems.append(f"its size became {size[0]} x {size[1]}")
    os.close(master)
    os.close(slave)
    if problems:
        fail(f"{command[0]} touched the {rows} x {cols} terminal it was started from: " + "; ".join(problems))
    if child.returncode != 0:
        fail(f"{command[0]} failed with status {child.returncode}")


def check_recording(repo, build, workdir, *replay_command):
    fresh = os.path.join(workdir, "railshow-now.cast")
    log = os.path.join(workdir, "railshow-now.frames")
    if os.path.exists(log):
        os.remove(log)
    # A terminal of another size than the recording's, as a contributor's
    # would be.
    record_under_terminal([os.path.join(repo, "scripts", "record-asciicast"), "--build", build, "--no-pace", fresh],
                          20, 50, timeout=120, env=dict(os.environ, RAILSHOW_TEST_LOG=log))
    committed = os.path.join(repo, "doc", "railshow.cast")
    head, pieces = read_cast(committed)
    head_now, output_now = read_cast(fresh)
    for key in ("width", "height", "env"):
        if head.get(key) != head_now.get(key):
            fail(f"{committed}: header {key} is {head.get(key)!r}, a new recording's is {head_now.get(key)!r}")
    rows, cols = head["height"], head["width"]
    recorded, given_back = replay(replay_command, pieces, rows, cols)
    # The new recording is read in pieces of any size, so it is cut where
    # the show's frames end.
    now, given_back_now = replay(replay_command, frame_pieces(b"".join(output_now), log), rows, cols)
    rerecord = "Record it again with scripts/record-asciicast, then run scripts/make-animation."
    if not given_back_now:
        fail("a new recording does not end with the terminal's normal screen given back")
    if not given_back:
        fail(f"{committed} does not end with the terminal's normal screen given back. {rerecord}")
    # A piece of the recording may hold two frames, where the recorder was
    # late to read: each of its screens is the next frame that shows it.
    recorded, now = distinct(recorded), distinct(now)
    frame = 0
    for n, screen in enumerate(recorded):
        later = next((k for k in range(frame, len(now)) if now[k] == screen), None)
        if later is None:
            fail(f"{committed} is not what the show draws now: its screen {n} of {len(recorded)}\n{screen}\n"
                 f"is none of the show's frames from frame {frame} of {len(now)} on, which is\n{now[frame]}\n"
                 f"{rerecord}")
        frame = later + 1
    if frame != len(now):
        fail(f"{committed} ends at frame {frame} of the {len(now)} the show draws now. {rerecord}")
    print(f"the recording's {len(recorded)} screens are, in order, frames of the {len(now)} the show draws now, "
          f"to its end ({len(now) - len(recorded)} fell between two of its pieces), "
          "and the 50 x 20 terminal it was made from is as it was")


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def changed_inputs(repo):
    """The inputs of the picture that are not as doc/railshow.svg.sha256 says
    they were when scripts/make-animation made it."""
    digest = os.path.join(repo, DIGEST)
    recorded = {}
    with open(digest, encoding="utf-8") as f:
        for line in f:
            value, path = line.split(maxsplit=1)
            recorded[path.strip()] = value
    if sorted(recorded) != sorted(ANIMATION_INPUTS):
        fail(f"{digest} lists {sorted(recorded)}, not the picture's inputs {sorted(ANIMATION_INPUTS)}")
    return [path for path in ANIMATION_INPUTS if sha256(os.path.join(repo, path)) != recorded[path]]


def convert(repo, workdir):
    """What scripts/make-animation makes from doc/railshow.cast now, and None
    with the reason when the converter cannot be had."""
    missing = [tool for tool in ("node", "npm") if not shutil.which(tool)]
    if missing:
        return None, f"{' and '.join(missing)} not installed, so svg-term-cli cannot be"
    made = os.path.join(workdir, "railshow-now.svg")
    result = subprocess.run([os.path.join(repo, "scripts", "make-animation"),
                             os.path.join(repo, "doc", "railshow.cast"), made],
                            stdin=subprocess.DEVNULL, timeout=600)
    if result.returncode == 3:
        return None, "svg-term-cli could not be installed"
    if result.returncode != 0:
        fail(f"scripts/make-animation failed with status {result.returncode}")
    with open(made, "rb") as f:
        return f.read(), None


def check_made(repo, workdir):
    """The picture is what the converter makes from the recording: known from
    the digest while no input has changed, and otherwise by converting."""
    changed = changed_inputs(repo)
    if not changed:
        print(f"doc/railshow.svg was made by scripts/make-animation from the recording, the converter "
              f"and the script as they are ({DIGEST})")
        return
    remake = ("run scripts/make-animation, which remakes the picture and its digest "
              "(it needs nodejs, npm and the npm registry)")
    made, reason = convert(repo, workdir)
    if made is None:
        fail(f"{', '.join(changed)} changed since the picture was made, and {reason}: {remake}")
    with open(os.path.join(repo, "doc", "railshow.svg"), "rb") as f:
        same = f.read() == made
    if same:
        fail(f"{', '.join(changed)} changed since the picture was made; the converter still makes the same "
             f"picture, but {DIGEST} is out of date: {remake}")
    fail(f"doc/railshow.svg is not what scripts/make-animation makes now ({', '.join(changed)} changed): {remake}")


def check_converted(repo, workdir):
    made, reason = convert(repo, workdir)
    if made is None:
        print(f"skipped: {reason}", file=sys.stderr)
        sys.exit(SKIPPED)
    with open(os.path.join(repo, "doc", "railshow.svg"), "rb") as f:
        if f.read() != made:
            fail("doc/railshow.svg is not what scripts/make-animation makes from doc/railshow.cast; run it again")
    print("doc/railshow.svg is what scripts/make-animation makes from doc/railshow.cast")


def main(argv):
    mode, repo, *rest = argv
    if mode == "picture":
        check_picture(repo, *rest)
    elif mode == "recording":
        check_recording(repo, *rest)
    elif mode == "made":
        check_made(repo, *rest)
    elif mode == "converted":
        check_converted(repo, *rest)
    else:
        fail(f"unknown check {mode!r}")


if __name__ == "__main__":
    main(sys.argv[1:])
