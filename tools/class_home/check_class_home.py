#!/usr/bin/env python3
"""Fails when a class of product code has its member functions defined in more than one .cpp file.

A reader or a tool looking for a class's methods finds them in one place. A class too big for
one file is split into classes by the job each part does, each in its own files.

Definitions are found outside class bodies and function bodies: `Qualified::Name(...)` followed
by a body (`{`, a constructor's `:` list or `= default`). The class is the qualifier without the
namespaces around or inside it and without template arguments, so `template <class T> X<T>::F`
belongs to `X` and `Outer::Inner::F` to `Outer::Inner`. A class in an anonymous namespace is its
file's own; classes of one name in different modules are different classes.

Classes that spanned several files when the check came are listed in spread_classes.txt beside
this script, as `module Class`. A listed class may go on spanning files; one that no longer does
(or is gone) fails too until its line is removed: the list only shrinks.

    check_class_home.py <source root>            prints every finding and exits with 1 if any
    check_class_home.py --list <source root>     lists every class that spans files, with its files
"""

import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "rule_check"))
from source_tree import blank, listed_paths, main_of, product_sources, stale_entries  # noqa: E402

BASELINE = "tools/class_home/spread_classes.txt"

TEMPLATE_ARGS = r"<(?:[^<>;{}()]|<(?:[^<>;{}()]|<[^<>;{}()]*>)*>)*>"
OPERATOR = r"operator\s*(?:\(\s*\)|\[\s*\]|(?:new|delete)\b(?:\s*\[\s*\])?|[^\s\w(]+|[\w\s:<>*&]+?)"
QUALIFIED = re.compile(r"(?<![\w:.>])((?:::\s*)?(?:\w+\s*(?:" + TEMPLATE_ARGS + r")?\s*::\s*)+)(~?\w+|" +
                       OPERATOR + r")\s*\(")
NAMESPACE_OPEN = re.compile(r"\bnamespace\s*([\w:]*)\s*(?:\[\[[^\]]*\]\]\s*)?$")
EXTERN_OPEN = re.compile(r"\bextern\s*$")
NAMESPACE_NAME = re.compile(r"\bnamespace\s+([\w:]+)\s*\{")
ANONYMOUS = "(anonymous)"


def module_of(rel):
    """The module a product file belongs to: its top folder, and under media/ the folder below."""
    parts = rel.split("/")
    return "/".join(parts[:2]) if parts[0] == "media" and len(parts) > 2 else parts[0]


def closing(text, start, open_char, close_char):
    """The offset just past the bracket that closes the one at `start`."""
    depth = 0
    for offset in range(start, len(text)):
        if text[offset] == open_char:
            depth += 1
        elif text[offset] == close_char:
            depth -= 1
            if depth == 0:
                return offset + 1
    return len(text)


def body_start(text, after):
    """The offset of the body of the declarator whose parameter list ends at `after`, or None when
    it is no definition; a defaulted one gives the offset of its `;`."""
    rest = re.match(r"[^;{:=]*", text[after:]).group(0)
    offset = after + len(rest)
    if offset >= len(text):
        return None
    if text.startswith("::", offset):
        return None
    if text[offset] == ":":
        return initializers_end(text, offset + 1)
    if text[offset] == "=":
        defaulted = re.compile(r"=\s*default\s*;").match(text, offset)
        return defaulted.end() - 1 if defaulted else None
    return offset if text[offset] == "{" else None


def initializers_end(text, offset):
    """The offset of the body after a constructor's initializer list starting at `offset`."""
    while offset < len(text):
        bracket = re.compile(r"[^({;]*").match(text, offset).end()
        if bracket >= len(text) or text[bracket] == ";":
            return None
        end = closing(text, bracket, text[bracket], ")" if text[bracket] == "(" else "}")
        following = re.compile(r"\s*(,|\{)").match(text, end)
        if not following:
            return None
        if following.group(1) == "{":
            return following.end() - 1
        offset = following.end()
    return None


def definitions(text):
    """(namespaces, qualifier) of each member-like definition at namespace scope, where
    `namespaces` are those the definition sits in."""
    found = []
    namespaces = []  # the namespace each open namespace-scope brace opens, "" for a transparent one
    offset = 0
    while offset < len(text):
        brace = re.compile(r"[{}]").search(text, offset)
        brace_at = brace.start() if brace else len(text)
        match = QUALIFIED.search(text, offset, brace_at)
        if match:
            body = body_start(text, closing(text, match.end() - 1, "(", ")"))
            if body is None:
                offset = match.end()
                continue
            found.append(([name for name in namespaces if name], match.group(1)))
            offset = closing(text, body, "{", "}") if text[body] == "{" else body + 1
            continue
        if not brace:
            break
        if text[brace_at] == "}":
            if namespaces:
                namespaces.pop()
            offset = brace_at + 1
            continue
        before = text[max(0, brace_at - 200):brace_at]
        opened = NAMESPACE_OPEN.search(before)
        if opened or EXTERN_OPEN.search(before):
            namespaces.append(opened.group(1) or ANONYMOUS if opened else "")
            offset = brace_at + 1
        else:
            offset = closing(text, brace_at, "{", "}")  # a class, an initializer: nothing defined at namespace scope
    return found


def qualifier_parts(qualifier):
    return [re.sub(TEMPLATE_ARGS, "", part).strip() for part in qualifier.split("::") if part.strip()]


def spread_classes(root):
    """{(module, class): {files}} for every class whose member functions are defined in several .cpp files."""
    sources = list(product_sources(root))
    namespaces = set()
    texts = {}
    for rel in sources:
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as source:
            text = blank(source.read())
        for name in NAMESPACE_NAME.findall(text):
            namespaces.update(name.split("::"))
        if rel.endswith(".cpp"):
            texts[rel] = text
    classes = {}
    for rel, text in texts.items():
        for enclosing, qualifier in definitions(text):
            parts = [p for p in qualifier_parts(qualifier) if p not in namespaces]
            if not parts:
                continue  # a namespace's own function
            key = "::".join(parts)
            if ANONYMOUS in enclosing:
                key = f"{key}@{rel}"
            classes.setdefault((module_of(rel), key), set()).add(rel)
    return {key: files for key, files in classes.items() if len(files) > 1}


def entry_of(key):
    return f"{key[0]} {key[1]}"


def check(root):
    spread = spread_classes(root)
    listed = listed_paths(root, BASELINE)
    problems = []
    for key, files in sorted(spread.items()):
        if entry_of(key) not in listed:
            problems.append(f"{entry_of(key)}: member functions defined in {len(files)} files "
                            f"({', '.join(sorted(files))}); keep them in one .cpp, or split the class by job")
    still = {entry_of(key) for key in spread}
    return problems + stale_entries(listed, still, BASELINE, "no longer spans several files")


def list_spread(root):
    for key, files in sorted(spread_classes(root).items(), key=lambda item: (-len(item[1]), item[0])):
        print(f"{len(files):3} {entry_of(key)}: {' '.join(sorted(files))}")
    return 0


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--list":
        sys.exit(list_spread(sys.argv[2]))
    sys.exit(main_of(sys.argv, __doc__, check, "class(es) with member functions in several .cpp files"))
