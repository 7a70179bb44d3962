"""What the rule checks beside this folder share: the walk over a source tree and the way a check
reports its findings."""

import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")
# Product code is every source outside these top folders and outside these folders at any depth.
NOT_PRODUCT_TOP = {"build", "cmake", "docs", "scripts", "testing", "tools"}
NOT_PRODUCT_PART = {"tests", "fuzz", "bench", "testing"}
CODE_TOKENS = re.compile(r'//[^\n]*|/\*.*?\*/|R"(\w*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'|'
                         r"^[ \t]*#(?:[^\n]*\\\n)*[^\n]*", re.S | re.M)


def tree_files(root, skipped_top, skipped_part=()):
    """Every file below the top folders of `root`, as a path relative to it with `/` between
    folders, in a stable order. Hidden folders, the top folders in `skipped_top`, folders named
    in `skipped_part` at any depth and build trees of any name are passed over."""
    for top in sorted(os.listdir(root)):
        path = os.path.join(root, top)
        if (top.startswith(".") or top in skipped_top or not os.path.isdir(path) or
                os.path.exists(os.path.join(path, "CMakeCache.txt"))):
            continue
        for folder, dirs, names in os.walk(path):
            dirs[:] = sorted(d for d in dirs if not d.startswith(".") and d not in skipped_part)
            for name in sorted(names):
                yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def is_source(rel):
    return rel.endswith(SOURCE_SUFFIXES)


def product_sources(root):
    return (rel for rel in tree_files(root, NOT_PRODUCT_TOP, NOT_PRODUCT_PART) if is_source(rel))


def blank(text):
    """The text with comments, literals and preprocessor lines blanked out, lines kept in place."""
    return CODE_TOKENS.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def listed_paths(root, rel):
    """The paths listed one a line in the file `rel` below `root` (text after `#` left out), each
    with its line number; none when the file is missing."""
    path = os.path.join(root, rel)
    if not os.path.isfile(path):
        return {}
    listed = {}
    with open(path, encoding="utf-8") as lines:
        for number, line in enumerate(lines, 1):
            entry = line.split("#", 1)[0].strip()
            if entry:
                listed[entry] = number
    return listed


def stale_entries(listed, still, list_file, no_longer):
    """A finding for each listed path that is not in `still`: the list only shrinks."""
    return [f"{list_file}:{number}: {rel} {no_longer} (or is gone); remove its line"
            for rel, number in sorted(listed.items()) if rel not in still]


def main_of(argv, doc, check, summary):
    """The command line of a check over one source root: its exit status."""
    if len(argv) != 2:
        print(doc, file=sys.stderr)
        return 2
    return report(check(argv[1]), summary)


def report(problems, summary):
    """Prints each finding on a line of its own and the summary after them; the exit status."""
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} {summary}", file=sys.stderr)
        return 1
    return 0
