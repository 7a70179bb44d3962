#!/usr/bin/env python3
"""The exports check on a small build: a library compiled with hidden symbols, a second library and
a program that link parts of it, compiled here with the build's compiler.

    check_exports_test.py <C++ compiler>
"""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_exports.py")
COMPILER = sys.argv.pop(1) if len(sys.argv) > 1 else "c++"

HEADER = r"""
#define API __attribute__((visibility("default")))
#define LOCAL __attribute__((visibility("hidden")))
struct API Shape {
  Shape();
  virtual ~Shape();
  virtual int Area() const;
  int Used() const;
  int Unused() const;
  LOCAL int Hidden() const;
  static int s_count;
  static int s_unusedCount;
  static inline int s_default = 8;
 private:
  int own() const;
};
struct API Square : Shape {
  int Area() const override;
};
struct API Named {
  virtual ~Named();
  LOCAL virtual int Name() const;
};
// A second base: the compiler adds a thunk for Name, one declaration with the function.
struct API Labelled : Shape, Named {
  int Name() const override;
};
API int Free();
API int FreeUnused();
int NotMarked();
extern "C" API int EntryPoint();
"""

LIBRARY = r"""
#include "shapes.h"
Shape::Shape() = default;
Shape::~Shape() = default;
int Shape::Area() const { return own(); }
int Shape::Used() const { return Unused() + Hidden(); }
int Shape::Unused() const { return s_default; }
int Shape::Hidden() const { return 2; }
int Shape::own() const { return 3; }
int Shape::s_count = 0;
int Shape::s_unusedCount = 0;
int Square::Area() const { return 4; }
Named::~Named() = default;
int Named::Name() const { return 9; }
int Labelled::Name() const { return 10; }
int Free() { return FreeUnused() + NotMarked(); }
int FreeUnused() { return 5; }
int NotMarked() { return 6; }
extern "C" int EntryPoint() { return 7; }
"""

# Derives from Shape without overriding Area: its vtable names Shape::Area and the destructor.
OTHER_LIBRARY = r"""
#include "shapes.h"
struct Circle : Shape {};
API Shape* MakeCircle() { return new Circle; }
"""

PROGRAM = r"""
#include "shapes.h"
Shape* MakeCircle();
int main() {
  Square square;
  Labelled labelled;
  Shape* circle = MakeCircle();
  int sum = square.Used() + labelled.Name() + Free() + Shape::s_count + dynamic_cast<Square*>(circle) != nullptr;
  delete circle;
  return sum;
}
"""

# What the library exports that neither the program nor the other library links, as c++filt
# names them (a private member of a visible class too); the entry point, type information,
# vtables, the inline variable, the hidden member and the unmarked function are not.
EXPECTED = [
    "libshapes.so: FreeUnused()",
    "libshapes.so: Shape::Unused() const",
    "libshapes.so: Shape::own() const",
    "libshapes.so: Shape::s_unusedCount",
    "libshapes.so: Square::Area() const",
]


def compile_binary(folder, source_name, source, output, *flags):
    path = os.path.join(folder, source_name)
    with open(path, "w", encoding="utf-8") as out:
        out.write(source)
    subprocess.run([COMPILER, "-std=c++20", "-fPIC", "-I", folder, "-o", os.path.join(folder, output), path,
                    *flags], check=True, capture_output=True)


def run_check(listing):
    return subprocess.run([sys.executable, CHECK, listing], capture_output=True, text=True)


class ExportsCheckTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp()
        folder = cls.folder
        with open(os.path.join(folder, "shapes.h"), "w", encoding="utf-8") as out:
            out.write(HEADER)
        hidden = ["-fvisibility=hidden", "-fvisibility-inlines-hidden"]
        compile_binary(folder, "shapes.cpp", LIBRARY, "libshapes.so", "-shared", *hidden)
        compile_binary(folder, "circle.cpp", OTHER_LIBRARY, "libcircle.so", "-shared", *hidden,
                       "-L", folder, "-lshapes")
        compile_binary(folder, "main.cpp", PROGRAM, "program", "-L", folder, "-lshapes", "-lcircle")

    def listing(self, lines):
        path = os.path.join(self.folder, "binaries.txt")
        with open(path, "w", encoding="utf-8") as out:
            out.write("".join(f"{kind} {os.path.join(self.folder, name)}\n" for kind, name in lines))
        return path

    def test_reports_what_no_other_binary_links(self):
        result = run_check(self.listing([("checked", "libshapes.so"), ("checked", "libcircle.so"),
                                         ("linker", "program")]))
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertEqual(result.stdout.splitlines(), EXPECTED, result.stderr)
        self.assertIn("libshapes.so exports 5 declarations no other binary links", result.stderr)

    def test_every_declaration_linked_passes(self):
        # The other library's one export is linked by the program.
        result = run_check(self.listing([("linker", "libshapes.so"), ("checked", "libcircle.so"),
                                         ("linker", "program")]))
        self.assertEqual((result.returncode, result.stdout), (0, ""), result.stderr)

    def test_only_other_binaries_link(self):
        # Without the program, what only the program linked is a finding too; what the other
        # library links is not.
        result = run_check(self.listing([("checked", "libshapes.so"), ("linker", "libcircle.so")]))
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn("libshapes.so: Shape::Used() const", result.stdout.splitlines())
        self.assertNotIn("libshapes.so: Shape::~Shape()", result.stdout.splitlines())
        self.assertNotIn("libshapes.so: Shape::Area() const", result.stdout.splitlines())

    def test_a_binary_missing_from_the_build_stops_the_check(self):
        result = run_check(self.listing([("checked", "libshapes.so"), ("linker", "not_built")]))
        self.assertEqual(result.returncode, 1)
        self.assertIn("not built", result.stderr)
        self.assertIn("not_built", result.stderr)
        self.assertEqual(result.stdout, "")

    def test_a_malformed_line_stops_the_check(self):
        result = run_check(self.listing([("program", "program")]))
        self.assertEqual(result.returncode, 1)
        self.assertIn("expected `checked <path>` or `linker <path>`", result.stderr)


if __name__ == "__main__":
    unittest.main()
