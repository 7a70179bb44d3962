#!/usr/bin/env python3
"""The nested-loop check on small trees: a list and a source, checked as the build checks them."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "rule_check"))
from check_fixture import assert_findings, run as run_check, write  # noqa: E402

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_nested_loops.py")
LIST = "docs/nested-loops.md"
HEAD = "# Nested loops\n\n| File | Function | Kind | Owner |\n|---|---|---|---|\n"


def row(rel, function, kind):
    return f"| `{rel}` | `{function}` | {kind} | the window |\n"


# (a call inside `void CDlg::Run() { ... }` of chat/x/src/a.cpp, its kind)
CALLS = [
    ("(void)menu.TrackPopupMenu(0, 1, 2, this);", "menu"),
    ("const auto r = dialog.DoModal();", "modal"),
    ("if (FAILED(homedeck->ShowMessageBox(a, b, 1, this))) return;", "box"),
    ("(void)::MessageBox(m_hWnd, a, b, MB_OK);", "box"),
    ("(void)homedeck->InputBox(a, b, &text, 1);", "box"),
    ("const auto path = port::ui::SaveFile(m_hWnd, a, b);", "dialog"),
    ("const QString d = QFileDialog::getExistingDirectory(nullptr, a);", "dialog"),
    ("QEventLoop loop;\n  loop.exec();", "exec"),
    ("drag->exec(Qt::CopyAction);", "exec"),
    ("(void)camera->StartCapture();", "capture"),
]

# Sources with no nested-loop site.
NO_SITES = [
    # Declarations and definitions.
    ("chat/x/src/b.h", "class CDlg {\n  HRESULT ShowMessageBox(const QString& text) override;\n"
     "  port::ui::LoopResult<INT_PTR> DoModal();\n};\n"),
    ("chat/x/src/c.cpp", "port::ui::LoopResult<int> CWnd::MessageBox(const QString& text) { return {0, true}; }\n"),
    # Comments and texts.
    ("chat/x/src/d.cpp", "void F() {\n  // menu.TrackPopupMenu(0, 1, 2, this);\n  const char* t = \"DoModal()\";\n}\n"),
    # A statement run by a database's exec.
    ("kernel/x/src/e.cpp", "void F() {\n  m_db->exec(\"delete from t;\", {});\n  m_db->exec(sql, {id});\n}\n"),
    # The audio device's own capture start.
    ("media/x/src/f.cpp", "bool F() { return m_input.StartCapture(); }\n"),
    # A window's input control.
    ("chat/x/src/i.cpp", "void F() { CChatRichEdit* input = window->InputBox(); }\n"),
    # Tests and test support.
    ("chat/x/tests/g_test.cpp", "void F() { (void)dialog.DoModal(); }\n"),
    ("testing/ui/src/h.cpp", "void F() { (void)dialog.DoModal(); }\n"),
]


def run(root):
    return run_check(CHECK, root)


class NestedLoopCheck(unittest.TestCase):
    def test_every_kind_of_call_must_be_listed(self):
        for call, kind in CALLS:
            source = "void CDlg::Run() {\n  " + call + "\n}\n"
            with self.subTest(call=call), tempfile.TemporaryDirectory() as root:
                write(root, LIST, HEAD)
                write(root, "chat/x/src/a.cpp", source)
                line = 2 + call.count("\n")
                assert_findings(self, run(root), [
                    f"chat/x/src/a.cpp:{line}: a nested loop ({kind}) in CDlg::Run that {LIST} does not list"])
                write(root, LIST, HEAD + row("chat/x/src/a.cpp", "CDlg::Run", kind))
                assert_findings(self, run(root), [])

    def test_what_runs_no_loop_is_no_site(self):
        for rel, text in NO_SITES:
            with self.subTest(file=rel), tempfile.TemporaryDirectory() as root:
                write(root, LIST, HEAD)
                write(root, rel, text)
                assert_findings(self, run(root), [])

    def test_sites_are_named_by_their_function(self):
        source = ("namespace x {\nclass Runner {\n public:\n  UINT Run(CMenu& menu) {\n"
                  "    return *menu.TrackPopupMenu(0, 1, 2, nullptr);\n  }\n};\n\n"
                  "template <class D>\nint RunDialog(D* made) {\n  return made->exec();\n}\n}  // namespace x\n")
        with tempfile.TemporaryDirectory() as root:
            write(root, LIST, HEAD + row("port/x/src/a.cpp", "Runner::Run", "menu") +
                  row("port/x/src/a.cpp", "RunDialog", "exec"))
            write(root, "port/x/src/a.cpp", source)
            assert_findings(self, run(root), [])

    def test_each_site_has_a_row_and_each_row_a_site(self):
        source = "void CDlg::Ask() {\n  (void)::MessageBox(nullptr, a, b, MB_OK);\n  (void)::MessageBox(nullptr, a, b, MB_OK);\n}\n"
        with tempfile.TemporaryDirectory() as root:
            write(root, "chat/x/src/a.cpp", source)
            write(root, LIST, HEAD + row("chat/x/src/a.cpp", "CDlg::Ask", "box"))
            assert_findings(self, run(root), [
                f"chat/x/src/a.cpp:3: a nested loop (box) in CDlg::Ask that {LIST} does not list"])
            write(root, LIST, HEAD + row("chat/x/src/a.cpp", "CDlg::Ask", "box") * 2 +
                  row("chat/x/src/a.cpp", "CDlg::Gone", "menu"))
            assert_findings(self, run(root), [
                f"{LIST}:7: lists a nested loop (menu) in chat/x/src/a.cpp CDlg::Gone that is not there"])


if __name__ == "__main__":
    unittest.main()
