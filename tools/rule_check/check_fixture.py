"""Small trees for the tests of the rule checks: files written into a temporary folder and the
check run over it as the build runs it."""

import os
import subprocess
import sys


def write(root, rel, text=""):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)


def run(check, *args):
    return subprocess.run([sys.executable, check, *args], capture_output=True, text=True)


def assert_findings(case, result, findings):
    """Passes when the check printed exactly the lines `findings` and failed, or, for none, printed
    nothing and passed."""
    details = result.stdout + result.stderr
    case.assertEqual(result.returncode, 1 if findings else 0, details)
    case.assertEqual(result.stdout.splitlines(), findings, details)
