#!/usr/bin/env python3
"""Runs scripts/record-asciicast on short runs and checks what it writes.

A paced run of the flying short train on a 40 x 12 screen must give a
well-formed asciicast v2 file whose timing includes every frame's pause; a
run that fails must give its exit status back and still a well-formed file.
"""

import argparse
import json
import os
import subprocess
import sys

ENTER_ALT_SCREEN = "\x1b[?1049h"  # xterm-256color's smcup and rmcup
LEAVE_ALT_SCREEN = "\x1b[?1049l"


def check_cast(path, width, height, term):
    """Returns (problems, duration, output) for an asciicast v2 file."""
    problems = []
    with open(path, "rb") as f:
        raw = f.read()
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError as error:
        return [f"not UTF-8: {error}"], 0.0, ""
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    else:
        problems.append("the last line has no newline")
    if not lines:
        return ["the file is empty"], 0.0, ""

    records = []
    for number, line in enumerate(lines, 1):
        try:
            records.append(json.loads(line))
        except ValueError as error:
            problems.append(f"line {number} is not JSON: {error}")
    if problems:
        return problems, 0.0, ""

    head = records[0]
    want = {"version": 2, "width": width, "height": height}
    if not isinstance(head, dict):
        return ["the header is not an object"], 0.0, ""
    for key, value in want.items():
        if head.get(key) != value:
            problems.append(f"header {key} is {head.get(key)!r}, not {value!r}")
    if not isinstance(head.get("timestamp"), int) or head["timestamp"] <= 0:
        problems.append(f"header timestamp {head.get('timestamp')!r} is not a Unix time")
    env = head.get("env")
    if not isinstance(env, dict):
        problems.append("header env is not an object")
    else:
        if env.get("TERM") != term:
            problems.append(f"header env TERM is {env.get('TERM')!r}, not {term!r}")
        if not isinstance(env.get("SHELL"), str) or not env["SHELL"]:
            problems.append(f"header env SHELL is {env.get('SHELL')!r}")

    last = 0.0
    output = []
    for number, event in enumerate(records[1:], 2):
        if not (isinstance(event, list) and len(event) == 3):
            problems.append(f"line {number} is not [time, code, data]")
            continue
        stamp, code, data = event
        if isinstance(stamp, bool) or not isinstance(stamp, (int, float)) or stamp < last:
            problems.append(f"line {number}: time {stamp!r} after {last}")
        else:
            last = stamp
        if code != "o":
            problems.append(f"line {number}: event code {code!r}")
        if not isinstance(data, str) or not data:
            problems.append(f"line {number}: data {data!r}")
            continue
        try:
            data.encode("utf-8")
        except UnicodeEncodeError:
            problems.append(f"line {number}: data is not valid Unicode text")
        output.append(data)
    return problems, last, "".join(output)


def record(options, name, args, env, pace):
    cast = os.path.join(options.workdir, name)
    if os.path.exists(cast):
        os.remove(cast)
    command = [sys.executable, options.recorder, "--program", options.program,
               "--size", "40x12", "--term", "xterm-256color"]
    if pace:
        command.append("--pace")
    for item in env:
        command += ["--env", item]
    command += [cast, "--", *args]
    result = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True,
                            text=True, timeout=100)
    return result, cast


def main():
    parser = argparse.ArgumentParser()
    for name in ("--recorder", "--program", "--testlib", "--workdir"):
        parser.add_argument(name, required=True)
    options = parser.parse_args()

    # The test library goes ahead of ASan in a sanitizer build; it is not
    # instrumented, so ASan's check of the library order is switched off.
    library = [f"LD_PRELOAD={options.testlib}", "ASAN_OPTIONS=verify_asan_link_order=0"]
    failures = []

    # The flying short train on 40 columns: COLS + 84 frames, each paused
    # trunc(50000 * 0.004) = 200 microseconds by the recorder.
    result, cast = record(options, "short-flight.cast", ["-lF"],
                          library + ["RAILSHOW_TEST_DRAWS=0,0,0.004"], pace=True)
    frames, pause = 40 + 84, 200e-6
    if result.returncode != 0:
        failures.append(f"paced run: status {result.returncode}\n{result.stderr}")
    problems, duration, output = check_cast(cast, 40, 12, "xterm-256color")
    failures += [f"paced run: {p}" for p in problems]
    if not problems:
        entered = output.find(ENTER_ALT_SCREEN)
        left = output.rfind(LEAVE_ALT_SCREEN)
        if entered < 0 or left < entered:
            failures.append("paced run: the output does not enter and then leave the alternate screen")
        if duration < frames * pause:
            failures.append(f"paced run: lasts {duration:.6f} s, less than {frames} pauses of {pause} s")

    # The train's image cannot be allocated: the program ends with status 1,
    # which the recorder must hand on, and what it wrote is still recorded.
    result, cast = record(options, "no-memory.cast", [],
                          library + ["RAILSHOW_TEST_FAIL_ALLOC=65536"], pace=False)
    if result.returncode != 1:
        failures.append(f"failing run: status {result.returncode}, not 1\n{result.stderr}")
    problems, _, output = check_cast(cast, 40, 12, "xterm-256color")
    failures += [f"failing run: {p}" for p in problems]
    if not problems and LEAVE_ALT_SCREEN not in output:
        failures.append("failing run: the terminal was not restored in the recording")

    for failure in failures:
        print(failure, file=sys.stderr)
    if not failures:
        print("both recordings are well formed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
