#!/usr/bin/env python3
"""scripts/lint's arguments: options in any order choose the same files; anything it cannot read
stops it with an error instead of linting nothing and passing."""

import contextlib
import importlib.machinery
import importlib.util
import io
import os
import unittest

LINT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lint")
loader = importlib.machinery.SourceFileLoader("lint", LINT)
lint = importlib.util.module_from_spec(importlib.util.spec_from_loader("lint", loader))
loader.exec_module(lint)


class LintArgumentsTest(unittest.TestCase):
    def test_options_in_any_order(self):
        # (arguments, jobs, base, all, files)
        cases = [
            (["-j", "2", "--base", "abc"], 2, "abc", False, []),
            (["--base", "abc", "-j", "2"], 2, "abc", False, []),
            (["--all", "-j", "4"], 4, None, True, []),
            (["a.cpp", "-j", "3", "b.h"], 3, None, False, ["a.cpp", "b.h"]),
            ([], None, None, False, []),
        ]
        for argv, jobs, base, everything, files in cases:
            with self.subTest(argv=argv):
                args = lint.parse_arguments(argv)
                if jobs is not None:
                    self.assertEqual(args.j, jobs)
                self.assertEqual((args.base, args.all, args.files), (base, everything, files))

    def test_what_it_cannot_read_is_an_error(self):
        for argv in (["--base"], ["--bsae", "abc"], ["--base", "abc", "a.cpp"], ["--all", "--base", "abc"],
                     ["-j", "two"]):
            with self.subTest(argv=argv), contextlib.redirect_stderr(io.StringIO()):
                with self.assertRaises(SystemExit) as stop:
                    lint.parse_arguments(argv)
                self.assertEqual(stop.exception.code, 2)


if __name__ == "__main__":
    unittest.main()
