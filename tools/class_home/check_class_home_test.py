#!/usr/bin/env python3
"""The one-home check on small trees: each case writes a few files into a tree with an empty list
of spread classes."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "rule_check"))
from check_fixture import assert_findings, run as run_check, write  # noqa: E402

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_class_home.py")
BASELINE = "tools/class_home/spread_classes.txt"
FIX = "keep them in one .cpp, or split the class by job"
A = "chat/x/src/a.cpp"
B = "chat/x/src/b.cpp"


def spread(name, files):
    return f"chat {name}: member functions defined in {len(files)} files ({', '.join(files)}); {FIX}"


# (case, {file: text}, expected findings)
CASES = [
    ("one file", {A: "void C::F() {}\nint C::G(int a) const { return a; }\n"}, []),
    ("two files", {A: "void C::F() {}\n", B: "C::~C() {}\n"}, [spread("C", [A, B])]),
    ("a constructor's initializer list", {A: "void C::F() {}\n", B: "C::C(int a) : m_a{a}, m_b(a) {}\n"},
     [spread("C", [A, B])]),
    ("a defaulted destructor", {A: "void C::F() {}\n", B: "C::~C() = default;\n"}, [spread("C", [A, B])]),
    ("an operator and a trailing return type",
     {A: "bool C::operator==(const C&) const { return true; }\n", B: "auto C::G() -> int { return 1; }\n"},
     [spread("C", [A, B])]),
    ("template arguments are not the class",
     {A: "template <class T> void X<T>::F() {}\n", B: "template <> std::map<int, X<int>> X<int>::G() { return {}; }\n"},
     [spread("X", [A, B])]),
    ("namespaces around or in the name",
     {A: "namespace ns {\nvoid C::F() {}\n}  // namespace ns\n", B: "void ns::C::G() {}\n"}, [spread("C", [A, B])]),
    ("a nested class is a class of its own", {A: "void Outer::Inner::F() {}\n", B: "void Outer::G() {}\n"}, []),
    ("a namespace's functions", {A: "namespace ns { void F(); }\nvoid ns::F() {}\n", B: "void ns::G() {}\n"}, []),
    ("calls and declarations are no definitions",
     {A: "void C::F() {}\n",
      B: "void Other::G() {\n  if (C::Ready()) {\n    C::F();\n  }\n}\nstatic const int k = C::Make(1);\nint C::H();\n"
         "Other::Other() : m_c(C::Make(2)), m_d{C::Make(3)} {}\n"},
     []),
    ("class bodies and functions hold no out-of-line definitions",
     {A: "void C::F() {}\n", B: "class D {\n  void C::F() {}\n};\nvoid G() {\n  auto f = [] { C::H(); };\n}\n"}, []),
    ("comments and strings", {A: "void C::F() {}\n", B: '// void C::G() {}\nconst char* k = "void C::G() {}";\n'},
     []),
    ("classes of an anonymous namespace are their file's own",
     {A: "namespace {\nstruct Helper { void F(); };\nvoid Helper::F() {}\n}  // namespace\n",
      B: "namespace {\nstruct Helper { void F(); };\nvoid Helper::F() {}\n}  // namespace\n"},
     []),
    ("one name in two modules is two classes", {A: "void C::F() {}\n", "kernel/y/src/b.cpp": "void C::G() {}\n"},
     []),
    ("headers and tests are not counted",
     {A: "void C::F() {}\n", "chat/x/src/c.h": "inline void C::G() {}\n", "chat/x/tests/c_test.cpp": "void C::H() {}\n"},
     []),
]


def run(root):
    return run_check(CHECK, root)


class ClassHomeCheck(unittest.TestCase):
    def test_classes_spread_over_files(self):
        for case, files, findings in CASES:
            with self.subTest(case=case), tempfile.TemporaryDirectory() as root:
                write(root, BASELINE, "# none\n")
                for rel, text in files.items():
                    write(root, rel, text)
                assert_findings(self, run(root), findings)

    def test_a_listed_class_may_go_on_spreading(self):
        with tempfile.TemporaryDirectory() as root:
            write(root, BASELINE, "# classes\nchat C\n")
            write(root, A, "void C::F() {}\n")
            write(root, B, "void C::G() {}\n")
            assert_findings(self, run(root), [])

    def test_the_list_only_shrinks(self):
        with tempfile.TemporaryDirectory() as root:
            write(root, BASELINE, "# classes\nchat C\n")
            write(root, A, "void C::F() {}\nvoid C::G() {}\n")
            assert_findings(self, run(root), [
                f"{BASELINE}:2: chat C no longer spans several files (or is gone); remove its line"])


if __name__ == "__main__":
    unittest.main()
