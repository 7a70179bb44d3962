#!/usr/bin/env python3
"""Fails when product code breaks the naming rule of docs/naming.md in one of two ways it can see.

Product code is every source outside tests/, fuzz/, bench/, testing/, tools/ and build trees.

- A `case` label spells a hexadecimal number (`case 0xFF07:`). Numbers written in hexadecimal
  are the ones a protocol or a file format assigns; each gets a named constant.
- A class or struct (a header's or a source file's own) has an own method in camelCase whose name
  is not one the design gives (given_names.txt beside this script): every other own method is
  PascalCase. Not own names, so not checked: constructors, destructors, operators, methods
  marked `override` or `final`, Qt's event handlers (`paintEvent`, `eventFilter`, ...) and the
  names the standard library's protocols call (`begin`, `end`, `lock`, ...).
- A function declared at namespace scope (in a named or unnamed namespace, or none) has a
  camelCase name that is neither given nor a protocol name. Names with an underscore are C
  interfaces (`fast_decode_i32`) and not checked.

    check_naming.py <source root>

Prints file:line of every finding and exits with 1.
"""

import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "rule_check"))
from source_tree import blank, line_of, listed_paths, main_of, product_sources  # noqa: E402

GIVEN_NAMES = "tools/naming/given_names.txt"

# Names another library's protocol gives: the standard containers, locks and smart pointers,
# Qt's event handlers and size hints.
PROTOCOL_NAMES = {"begin", "end", "cbegin", "cend", "rbegin", "rend", "size", "empty", "data", "clear", "swap",
                  "get", "reset", "release", "lock", "unlock", "try_lock", "front", "back", "push_back",
                  "event", "eventFilter", "sizeHint", "minimumSizeHint", "hash", "what", "qHash", "main"}
QT_HANDLER = re.compile(r"^(?:paint|resize|move|show|hide|close|timer|change|wheel|enter|leave|drop|action|custom|"
                        r"child|tablet|inputMethod|contextMenu|mouse\w*|key\w*|focus\w*|drag\w*|hover\w*)Event$")
KEYWORDS = {"void", "int", "bool", "char", "auto", "decltype", "sizeof", "alignof", "alignas", "noexcept",
            "return", "if", "while", "for", "switch", "static_assert", "requires", "explicit", "throw"}

HEX_CASE = re.compile(r"\bcase\s+\(?\s*0[xX][0-9A-Fa-f]+[uUlL]*\s*\)?\s*:(?!:)")
CLASS_HEAD = re.compile(r"(?<!enum )\b(?:class|struct)\s+(?:[A-Z][A-Z0-9_]+\s+)*(?:\w+::)*(\w+)\s*(?:final\s*)?"
                        r"(?::(?!:)[^;{}]*)?\{")
ACCESS = re.compile(r"\b(?:public|protected|private)(?:\s+(?:slots|Q_SLOTS))?\s*:(?!:)|"
                    r"\b(?:signals|Q_SIGNALS)\s*:(?!:)")
MACRO_CALL = re.compile(r"\b[A-Z][A-Z0-9_]{2,}\s*\([^()]*\)|\b__attribute__\s*\(\(.*?\)\)")
# The head of a block whose body is itself at namespace scope.
SCOPE_HEAD = re.compile(r"\b(?:namespace(?:\s+[\w:]+)?|extern)\s*$")  # extern "C", its literal blanked


def matching_brace(text, start):
    """The offset just past the brace that closes the one at `start`."""
    depth = 0
    for offset in range(start, len(text)):
        if text[offset] == "{":
            depth += 1
        elif text[offset] == "}":
            depth -= 1
            if depth == 0:
                return offset + 1
    return len(text)


def declarations(text, start=0, end=None, enters=lambda head: False):
    """(offset, text) of each declaration directly inside text[start:end]; nested bodies are left
    out unless `enters` takes the declaration head before them for a scope of the same level (a
    namespace), whose declarations are then listed too. Braces inside parentheses (a lambda in a
    default argument or an initializer) belong to the declaration."""
    end = len(text) if end is None else end
    found, current, begun, offset, parens = [], [], start, start, 0
    while offset < end:
        char = text[offset]
        if char == "{":
            close = matching_brace(text, offset)
            if parens:
                current.append(text[offset:close])
            else:
                head = "".join(current)
                found += declarations(text, offset + 1, close - 1, enters) if enters(head) else [(begun, head)]
                current, begun = [], close
            offset = close
            continue
        if char == "(":
            parens += 1
        elif char == ")":
            parens = max(parens - 1, 0)
        if char == ";":
            found.append((begun, "".join(current)))
            current, begun = [], offset + 1
        else:
            current.append(char)
        offset += 1
    found.append((begun, "".join(current)))
    return found


def function_name(declaration, class_name=None):
    """The declared function's own name, or None for anything that is not an own-named function:
    in a class body a method, at namespace scope a free function (a definition of a function
    declared elsewhere, `Class::Name` or `space::Name`, is checked where it is declared)."""
    text = MACRO_CALL.sub(" ", ACCESS.sub(" ", declaration)).strip()
    if not text or re.match(r"(?:using|friend|typedef|enum|class|struct|union|static_assert)\b", text):
        return None
    if re.search(r"\boperator\b", text):
        return None
    angle = 0
    for offset, char in enumerate(text):
        if char == "<":
            angle += 1
        elif char == ">":
            angle = max(0, angle - 1)
        elif char in "={" and angle == 0:
            return None  # a data member with an initializer
        elif char == "(" and angle == 0:
            head, tail = text[:offset].rstrip(), text[offset:]
            name = re.search(r"(~|::\s*)?(\w+)$", head)
            if not name or name.group(1) or name.group(2) in (class_name, *KEYWORDS):
                return None
            if re.search(r"\)\s*(?:const\s*)?(?:&{1,2}\s*)?(?:noexcept\s*)?(?:override|final)\b", tail):
                return None
            name = name.group(2)
            if re.match(r"k[A-Z]", name):
                return None  # a constant made with parentheses
            if name in PROTOCOL_NAMES or QT_HANDLER.match(name) or name.isupper() or name.startswith("_"):
                return None
            if class_name is None and "_" in name:
                return None  # a C interface
            return name
    return None


def camel_case_methods(text, given):
    """(line, class, names) for each class with own camelCase methods that are not given names."""
    found = []
    for head in CLASS_HEAD.finditer(text):
        class_name = head.group(1)
        members = declarations(text, head.end(), matching_brace(text, head.end() - 1) - 1)
        names = {function_name(d, class_name) for _, d in members} - {None}
        camel = sorted(n for n in names if n[0].islower() and n not in given)
        if camel:
            found.append((line_of(text, head.start()), class_name, camel))
    return found


def camel_case_functions(text, given):
    """(line, name) for each function declared at namespace scope with a camelCase name that is
    not given."""
    found = []
    for offset, declaration in declarations(text, enters=SCOPE_HEAD.search):
        name = function_name(declaration)
        if name and name[0].islower() and name not in given:
            found.append((line_of(text, offset + len(declaration) - len(declaration.lstrip())), name))
    return found


def check(root):
    problems = []
    given = set(listed_paths(root, GIVEN_NAMES))
    for rel in product_sources(root):
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as source:
            text = blank(source.read())
        for match in HEX_CASE.finditer(text):
            problems.append(f"{rel}:{line_of(text, match.start())}: `{match.group(0).strip()}` spells a number; "
                            "name it with a constant")
        for line, name, camel in camel_case_methods(text, given):
            problems.append(f"{rel}:{line}: class {name} has camelCase methods ({', '.join(camel[:3])}); "
                            "our own methods are PascalCase")
        for line, name in camel_case_functions(text, given):
            problems.append(f"{rel}:{line}: function {name} is camelCase; our own functions are PascalCase")
    return problems


if __name__ == "__main__":
    sys.exit(main_of(sys.argv, __doc__, check, "naming finding(s): see docs/naming.md"))
