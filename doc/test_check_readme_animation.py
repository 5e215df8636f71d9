#!/usr/bin/env python3
"""Tests the check that doc/railshow.svg is what scripts/make-animation made
(check_readme_animation.py made): it passes while the picture and every input
are as its digests say, and fails, naming it, once any one of them has
changed by a byte or the digests do not list them all.

    test_check_readme_animation.py REPO WORKDIR

Each case is a copy of the picture's inputs in WORKDIR, the check run on it
with no converter to be found (PATH empty), so nothing is fetched: with a
changed input the check can only fail.
"""

import os
import shutil
import subprocess
import sys
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_readme_animation.py")
INPUTS = ("doc/railshow.cast", "scripts/make-animation", "scripts/svg-term/package.json",
          "scripts/svg-term/package-lock.json", "doc/railshow.svg")
DIGEST = "doc/railshow.svg.sha256"
REPO = WORKDIR = ""


class MadeCheck(unittest.TestCase):
    def copy(self, name):
        """The inputs and their digests, copied into a folder of their own."""
        root = os.path.join(WORKDIR, "made-check", name)
        shutil.rmtree(root, ignore_errors=True)
        for path in INPUTS + (DIGEST,):
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            shutil.copyfile(os.path.join(REPO, path), os.path.join(root, path))
        return root

    def check(self, root):
        empty = os.path.join(WORKDIR, "made-check", "no-tools")
        os.makedirs(empty, exist_ok=True)
        return subprocess.run([sys.executable, CHECK, "made", root, os.path.join(root, "work")],
                              env=dict(os.environ, PATH=empty), capture_output=True, text=True, timeout=60)

    def test_passes_as_made(self):
        result = self.check(self.copy("as-made"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("made by scripts/make-animation", result.stdout)

    def test_fails_on_each_changed_input(self):
        for path in INPUTS:
            with self.subTest(path):
                root = self.copy(os.path.basename(path))
                with open(os.path.join(root, path), "ab") as f:
                    f.write(b"\n")
                result = self.check(root)
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(f"{path} changed since the picture was made", result.stderr)

    def test_fails_when_digests_leave_an_input_out(self):
        root = self.copy("digest-short")
        with open(os.path.join(root, DIGEST), encoding="utf-8") as f:
            lines = f.readlines()
        with open(os.path.join(root, DIGEST), "w", encoding="utf-8") as f:
            f.writelines(line for line in lines if not line.rstrip().endswith("doc/railshow.svg"))
        result = self.check(root)
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertIn("not the picture's inputs", result.stderr)


if __name__ == "__main__":
    REPO, WORKDIR = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
