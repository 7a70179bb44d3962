#!/usr/bin/env python3
"""Fails when product code runs a nested event loop that docs/nested-loops.md does not list.

Every nested loop (a menu, a message box, a modal dialog, a font, file or folder dialog, a screen
capture, a Qt `exec`) must stand behind the window layer's lifetime rule (port/ui/nested_loop.h),
and the list in docs/nested-loops.md says for each site who owns the loop and what the code after
it does. A site is a call of one of these in product code (every source outside tests/, fuzz/,
bench/, testing/, tools/ and build trees), named by its file, the function it is in and its kind:

- `exec`: `.exec(` or `->exec(` or `::exec(` (QDialog, QMenu, QEventLoop, QDrag, the application),
  but not an `exec` given an SQL text (a string literal or `sql`), which runs a statement;
- `modal`: `DoModal(`;
- `menu`: `TrackPopupMenu(`;
- `box`: a call with arguments of any name ending in `MessageBox(` or `InputBox(` (the layer's
  box, the services' boxes; a window's `InputBox()` is its input control);
- `dialog`: the dialog service (`ChooseFont(`, `OpenFiles(`, `SaveFile(`, `ChooseFolder(`,
  `InstalledDialogService().`) and Qt's static dialogs (`QFileDialog::get…`, `QFontDialog::getFont`, ...);
- `capture`: the screen capture asked through its interface, `->StartCapture()`.

Declarations and definitions of such functions are no sites, and only calls inside a function
count. The list is a table whose rows start
with "| `file` | `function` | kind |"; a function with two sites of a kind has two rows. A site
missing from the list fails, and so does a listed site that is no longer there.

    check_nested_loops.py <source root>          check
    check_nested_loops.py <source root> --sites  print every site as a row of the table

Prints each finding as file:line (or the list's line) and exits with 1.
"""

import collections
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "rule_check"))
from source_tree import is_source, report, tree_files  # noqa: E402

LIST = "docs/nested-loops.md"
NOT_PRODUCT_TOP = {"build", "cmake", "docs", "scripts", "testing", "tools"}
NOT_PRODUCT_PART = {"tests", "fuzz", "bench", "testing"}

CODE_TOKENS = re.compile(r'//[^\n]*|/\*.*?\*/|R"(\w*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'|'
                         r"^[ \t]*#(?:[^\n]*\\\n)*[^\n]*", re.S | re.M)
KINDS = [
    ("exec", re.compile(r"(?:\.|->|::)\s*exec\s*\(")),
    ("modal", re.compile(r"\bDoModal\s*\(")),
    ("menu", re.compile(r"\bTrackPopupMenu\s*\(")),
    ("box", re.compile(r"\b\w*(?:Message|Input)Box\s*\((?!\s*\))")),
    ("dialog", re.compile(r"\b(?:ChooseFont|OpenFiles|SaveFile|ChooseFolder)\s*\(|\bInstalledDialogService\s*\(\s*\)\s*\.|"
                          r"\bQ(?:File|Font|Color|Input)Dialog\s*::\s*get\w*\s*\(")),
    ("capture", re.compile(r"->\s*StartCapture\s*\(\s*\)")),
]
SQL_TEXT = re.compile(r"\s*(?:\"|sql\b)")
# What may stand before a called name; anything else (a type, `*`, `&`, `>`) makes it a declaration.
CALL_BEFORE = re.compile(r"(?:[=(),!?:;{}&|+\-\[]|\breturn|\bco_return|\belse|\bdo)$")
QUALIFIED = re.compile(r"(?:(?:\w+\s*::|(?:\w+|\))\s*(?:\.|->))\s*)*(?:::\s*)?$")
TEMPLATE_HEAD = re.compile(r"^template\s*<[^{;]*?>\s*")
FUNCTION_NAME = re.compile(r"((?:~?\w+\s*::\s*)*~?\w+)\s*\($")


def blank(text):
    """The text with comments, literals and preprocessor lines blanked out, lines kept in place."""
    return CODE_TOKENS.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def is_call(code, start):
    """Whether the name at `start` is called there rather than declared or defined."""
    before = code[:start]
    member = QUALIFIED.search(before)
    head = before[:member.start()] if member else before
    if re.search(r"(?:\.|->)\s*$", before) or re.search(r"(?:\.|->)", member.group(0) if member else ""):
        return True
    stripped = head.rstrip()
    return not stripped or bool(CALL_BEFORE.search(stripped))


def function_spans(code):
    """(start, end, name) of every function body at namespace or class scope."""
    spans = []
    stack = []  # (kind, name) of the open braces: "container", "function" or "other"
    head_start = 0
    for offset, char in enumerate(code):
        if char in ";":
            if not any(kind == "function" for kind, _, _ in stack):
                head_start = offset + 1
        elif char == "{":
            inside_function = any(kind == "function" for kind, _, _ in stack)
            head = TEMPLATE_HEAD.sub("", " ".join(code[head_start:offset].split()))
            if inside_function:
                stack.append(("other", None, offset))
            elif re.search(r"\bnamespace\b|\bextern\b", head):
                stack.append(("container", None, offset))
            elif re.search(r"\b(?:class|struct|union)\s+(?:[A-Z][A-Z0-9_]+\s+)*(\w+)", head) and "(" not in head.split(":")[0]:
                name = re.search(r"\b(?:class|struct|union)\s+(?:[A-Z][A-Z0-9_]+\s+)*(\w+)", head).group(1)
                stack.append(("container", name, offset))
            elif "(" in head and not head.startswith("enum"):
                paren = head.index("(")
                match = FUNCTION_NAME.search(head[:paren + 1])
                name = match.group(1).replace(" ", "") if match else "?"
                classes = [n for kind, n, _ in stack if kind == "container" and n]
                if classes and "::" not in name:
                    name = classes[-1] + "::" + name
                stack.append(("function", name, offset))
            else:
                stack.append(("other", None, offset))
            head_start = offset + 1
        elif char == "}":
            if stack:
                kind, name, start = stack.pop()
                if kind == "function" and not any(k == "function" for k, _, _ in stack):
                    spans.append((start, offset, name))
            if not any(kind == "function" for kind, _, _ in stack):
                head_start = offset + 1
    return spans


def sites(root):
    """(file, function, kind, line) of every nested-loop call in product code."""
    found = []
    for rel in tree_files(root, NOT_PRODUCT_TOP, NOT_PRODUCT_PART):
        if not is_source(rel):
            continue
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as source:
            text = source.read()
        code = blank(text)
        spans = function_spans(code)
        for kind, pattern in KINDS:
            for match in pattern.finditer(code):
                name_start = match.start() + (len(match.group(0)) - len(match.group(0).lstrip(".->: \t")))
                if not is_call(code, name_start):
                    continue
                if kind == "exec" and SQL_TEXT.match(text, match.end()):
                    continue
                function = next((name for start, end, name in spans if start < match.start() < end), None)
                if function is None:
                    continue
                found.append((rel, function, kind, line_of(code, match.start())))
    return found


def listed(root):
    """(file, function, kind, line) of every row of the list."""
    rows = []
    path = os.path.join(root, LIST)
    if not os.path.exists(path):
        return rows
    with open(path, encoding="utf-8") as text:
        for number, line in enumerate(text, 1):
            cells = [cell.strip().strip("`") for cell in line.strip().strip("|").split("|")]
            if line.startswith("| `") and len(cells) >= 3:
                rows.append((cells[0], cells[1], cells[2], number))
    return rows


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    root = argv[1]
    found = sites(root)
    if "--sites" in argv[2:]:
        for rel, function, kind, _ in found:
            print(f"| `{rel}` | `{function}` | {kind} | |")
        return 0
    wanted = collections.Counter((rel, function, kind) for rel, function, kind, _ in listed(root))
    have = collections.Counter((rel, function, kind) for rel, function, kind, _ in found)
    problems = []
    seen = collections.Counter()
    for rel, function, kind, line in sorted(found, key=lambda site: (site[0], site[3])):
        key = (rel, function, kind)
        seen[key] += 1
        if seen[key] > wanted[key]:
            problems.append(f"{rel}:{line}: a nested loop ({kind}) in {function} that {LIST} does not list")
    seen.clear()
    for rel, function, kind, line in listed(root):
        key = (rel, function, kind)
        seen[key] += 1
        if seen[key] > have[key]:
            problems.append(f"{LIST}:{line}: lists a nested loop ({kind}) in {rel} {function} that is not there")
    return report(problems, "nested-loop sites disagree with " + LIST)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
