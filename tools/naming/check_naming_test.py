#!/usr/bin/env python3
"""The naming check on small trees: each case is one file, alone in a tree."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "rule_check"))
from check_fixture import assert_findings, run as run_check, write  # noqa: E402

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_naming.py")
GIVEN_NAMES = "tools/naming/given_names.txt"

SWITCH = "void F(int c) {{\n  switch (c) {{\n    {label}\n      break;\n  }}\n}}\n"

# (file, text, expected finding after "file:line: " or None)
HEX_CASES = [
    ("kernel/groups/src/a.cpp", SWITCH.format(label="case 0xFF07:"),
     "3: `case 0xFF07:` spells a number; name it with a constant"),
    ("kernel/groups/src/b.h", SWITCH.format(label="case 0x16u:"),
     "3: `case 0x16u:` spells a number; name it with a constant"),
    ("port/src/c.cpp", SWITCH.format(label="case 1: case 0xf9:"),
     "3: `case 0xf9:` spells a number; name it with a constant"),
    ("kernel/groups/src/d.cpp", SWITCH.format(label="case GroupNotice::kMemberJoined:"), None),
    ("kernel/groups/src/e.cpp", SWITCH.format(label="case 22:"), None),
    ("kernel/groups/src/f.cpp", SWITCH.format(label="// case 0xFF07: was here\n    default:"), None),
    ("kernel/groups/src/g.cpp", 'const char* k = "case 0xFF07:";\n', None),
    ("kernel/groups/tests/group/h_test.cpp", SWITCH.format(label="case 0xFF07:"), None),
    ("kernel/messages/tests/fuzz/i.cpp", SWITCH.format(label="case 0xFF07:"), None),
    ("kernel/bench/j.cpp", SWITCH.format(label="case 0xFF07:"), None),
    ("testing/platform/src/k.cpp", SWITCH.format(label="case 0xFF07:"), None),
    ("tools/region/l.cpp", SWITCH.format(label="case 0xFF07:"), None),
]

MIXED = "class {name} {{\n public:\n  void Open();\n{more} private:\n  void layout();\n}};\n"

CAMEL = "our own methods are PascalCase"

METHOD_CASES = [
    ("chat/x/src/a.h", MIXED.format(name="CDlg", more=""), f"1: class CDlg has camelCase methods (layout); {CAMEL}"),
    ("chat/x/include/talkpane/b.h", "struct ZV_TEST_API Pane final : public Base {\n  int Width() const;\n"
     "  static Pane* make(int size = 0);\n};\n", f"1: class Pane has camelCase methods (make); {CAMEL}"),
    # A class of camelCase methods alone is no exception.
    ("chat/x/src/a2.h", "class CList {\n public:\n  void insertRow(int row);\n  int rowCount() const;\n"
     "  void clearAll();\n  bool isSorted() const;\n};\n",
     f"1: class CList has camelCase methods (clearAll, insertRow, isSorted); {CAMEL}"),
    # Nested classes are classes of their own.
    ("chat/x/src/c.h", "class Outer {\n  void Open();\n  class Inner {\n    void close();\n  };\n};\n",
     f"3: class Inner has camelCase methods (close); {CAMEL}"),
    # Not own names: constructors, destructors, operators, overrides, Qt's handlers, protocol names.
    ("chat/x/src/d.h", MIXED.format(name="CDlg", more="").replace("void layout();", "void layout() override;"), None),
    ("chat/x/src/e.h", "class CWnd : public QWidget {\n public:\n  explicit CWnd(QWidget* parent);\n  ~CWnd() override;\n"
     "  CWnd& operator=(const CWnd&) = delete;\n  bool operator==(const CWnd&) const;\n  void Show();\n"
     " protected:\n  void paintEvent(QPaintEvent*) final;\n  void mousePressEvent(QMouseEvent* e);\n"
     "  bool eventFilter(QObject*, QEvent*);\n};\n", None),
    ("chat/x/src/f.h", "class List {\n public:\n  int Count() const;\n  auto begin() const { return m_items.begin(); }\n"
     "  auto end() const { return m_items.end(); }\n  void lock();\n  void unlock();\n"
     " private:\n  std::vector<int> m_items;\n};\n", None),
    # Members that are not methods: data with calls in their types or initializers, function pointers.
    ("chat/x/src/g.h", "class Sink {\n public:\n  void Clear();\n  std::function<void(int)> onClosed;\n"
     "  int m_size = sizeOf(3);\n  void (*m_fn)(int);\n  QTimer m_timer{this};\n  Q_PROPERTY(int x READ x)\n};\n",
     None),
    # A comment or text that reads like a method is not one.
    ("chat/x/src/h.h", "class Doc {\n  // void layout();\n  void Open();\n  const char* m_text = \"void close();\";\n};\n",
     None),
    # An inline body with an initializer list, and a template method.
    ("chat/x/src/i.h", "class Box {\n public:\n  Box() : m_a(1), m_b{2} {}\n  template <typename T>\n"
     "  T Value(T fallback) const { return m_a ? T(m_a) : fallback; }\n private:\n  int m_a;\n  int m_b;\n};\n",
     None),
    # Lambdas in a default argument and in the initializer list are not bodies.
    ("chat/x/src/i2.h", "class Map {\n public:\n  explicit Map(Clock now = [] { return Tick(); })\n"
     "      : m_now(now), m_cleanUp([this] { CleanUp(); }) {}\n  void CleanUp();\n private:\n  Clock m_now;\n};\n",
     None),
    # A nested class defined outside its outer class, and a source file's own classes.
    ("port/ui/src/j.h", "class ZV_LOCAL CList::Painter {\n public:\n  void paint(CDC* dc);\n};\n",
     f"1: class Painter has camelCase methods (paint); {CAMEL}"),
    ("chat/x/src/j.cpp", MIXED.format(name="CDlg", more=""), f"1: class CDlg has camelCase methods (layout); {CAMEL}"),
    # Only product code.
    ("chat/x/tests/k_test.h", MIXED.format(name="CDlg", more=""), None),
    ("testing/include/testing/l.h", MIXED.format(name="CDlg", more=""), None),
]

FREE = "our own functions are PascalCase"

FUNCTION_CASES = [
    ("port/src/a.cpp", "namespace {\n\nint Width();\nQString textOf(const Item& item) {\n  return item.Text();\n}\n\n}\n",
     f"4: function textOf is camelCase; {FREE}"),
    ("port/include/port/b.h", "namespace port::ui {\ntemplate <typename T>\nT clampTo(T value);\n}\n",
     f"2: function clampTo is camelCase; {FREE}"),
    ("platform/src/c.cpp", "__attribute__((destructor)) static void runAtUnload() { Stop(); }\n",
     f"1: function runAtUnload is camelCase; {FREE}"),
    ("media/x/src/d.cpp", 'extern "C" {\nstatic void onLog(void*, int, const char*, va_list) {}\n}\n',
     f"2: function onLog is camelCase; {FREE}"),
    # Not own names of a free function: definitions of methods or of functions declared elsewhere,
    # C interfaces, main, constants and data made with parentheses or calls, friends, locals.
    ("port/src/e.cpp", "void CDlg::layout() {}\nQString port::Name() { return {}; }\nint main(int argc, char** argv) {}\n"
     "int fast_decode_i32(Codec* codec);\nconstexpr QRect kPlace(1, 2, 3, 4);\nconst auto path = folderOf(kRoot);\n"
     "void Run() {\n  auto helper = [](int a) { return a; };\n  QString local(path);\n}\n"
     "class Box {\n  friend bool sameBox(const Box&, const Box&);\n};\n", None),
    ("port/tests/f_test.cpp", "namespace {\nint helperOf(int a) { return a; }\n}\n", None),
]


def run(root):
    return run_check(CHECK, root)


class NamingCheck(unittest.TestCase):
    def check_alone(self, cases):
        for rel, text, finding in cases:
            with self.subTest(file=rel), tempfile.TemporaryDirectory() as root:
                write(root, rel, text)
                assert_findings(self, run(root), [] if finding is None else [f"{rel}:{finding}"])

    def test_hexadecimal_case_labels(self):
        self.check_alone(HEX_CASES)

    def test_camel_case_methods(self):
        self.check_alone(METHOD_CASES)

    def test_camel_case_free_functions(self):
        self.check_alone(FUNCTION_CASES)

    def test_names_the_design_gives_keep_their_spelling(self):
        text = "class CppDb {\n public:\n  void open();\n  int execDML();\n  void Vacuum();\n  void shrink();\n};\n"
        cases = [
            ("# names\nopen\nexecDML\n", [f"kernel/a/src/db.h:1: class CppDb has camelCase methods (shrink); {CAMEL}"]),
            ("# names\nopen\nexecDML\nshrink\n", []),
        ]
        for given, findings in cases:
            with self.subTest(given=given), tempfile.TemporaryDirectory() as root:
                write(root, GIVEN_NAMES, given)
                write(root, "kernel/a/src/db.h", text)
                assert_findings(self, run(root), findings)

    def test_reports_every_finding(self):
        with tempfile.TemporaryDirectory() as root:
            write(root, "kernel/a/src/a.h", MIXED.format(name="One", more="") + MIXED.format(name="Two", more="") +
                  SWITCH.format(label="case 0x01:"))
            result = run(root)
            self.assertEqual(result.returncode, 1)
            self.assertEqual([line.split(" ")[0] for line in result.stdout.splitlines()],
                             ["kernel/a/src/a.h:15:", "kernel/a/src/a.h:1:", "kernel/a/src/a.h:7:"])


if __name__ == "__main__":
    unittest.main()
