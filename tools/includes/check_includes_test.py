#!/usr/bin/env python3
"""The include check on small trees: each case is one including file with one include, in a tree
that holds the headers the cases name."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "rule_check"))
from check_fixture import assert_findings, run as run_check, write  # noqa: E402

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_includes.py")

HEADERS = [
    "interfaces/include/interfaces/homedeck.h",
    "kernel/login/include/kernel/version.h",
    "kernel/login/src/session/keep_alive.h",
    "mainwindow/shell/include/homedeck/header_static.h",
    "mainwindow/shell/src/events/sys_msg.h",
    "misc/agent/src/frame/helpers.h",
    "controls/include/widgetry/select_wnd.h",
    "testing/include/testing/event_loop.h",
]

# (including file, include (quoted unless it is given in <>), expected complaint after the include or None)
CASES = [
    ("misc/agent/src/frame/a.cpp", "interfaces/homedeck.h", None),
    ("misc/agent/src/frame/b.cpp", "kernel/version.h", None),
    ("misc/agent/src/frame/c.cpp", "widgetry/select_wnd.h", None),
    ("misc/agent/src/frame/d.cpp", "frame/helpers.h", None),
    ("misc/agent/src/frame/e.cpp", "QString", None),
    ("misc/agent/tests/frame/f_test.cpp", "testing/event_loop.h", None),
    ("kernel/messages/src/core/g.cpp", "session/keep_alive.h", None),
    ("misc/agent/src/frame/h.cpp", "homedeck/header_static.h", " of mainwindow/, which is not below misc/"),
    ("controls/src/i.cpp", "homedeck/homedeck_mgr.h", " of mainwindow/, which is not below controls/"),
    ("mainwindow/shell/src/j.cpp", "frame/helpers.h", ", a private header of misc/"),
    ("mainwindow/shell/src/k.cpp", "../../../misc/agent/src/frame/helpers.h", ", a private header of misc/"),
    ("misc/agent/src/frame/l.cpp", "events/sys_msg.h", ", a private header of mainwindow/"),
    ("misc/agent/src/frame/m.cpp", "testing/event_loop.h", " of testing/, which is not below misc/"),
    ("kernel/login/src/n.cpp", "lookkit/drawing.h", " of skin/, which is not below kernel/"),
    # System headers of sockets, descriptors, polling and X: port/, the test support and tests only.
    ("network/src/sock/o.cpp", "<sys/socket.h>", ", a system header for port/ only"),
    ("network/src/sock/p.h", "<netinet/in.h>", ", a system header for port/ only"),
    ("kernel/login/src/q.cpp", "<unistd.h>", ", a system header for port/ only"),
    ("host/src/r.cpp", "<poll.h>", ", a system header for port/ only"),
    ("storage/src/s.cpp", "<fcntl.h>", ", a system header for port/ only"),
    ("misc/agent/src/misc/z.cpp", "<xcb/xcb_keysyms.h>", ", a system header for port/ only"),
    ("port/ui/src/z.cpp", "<xcb/xcb.h>", None),
    ("network/src/sock/t.cpp", "<cerrno>", None),
    ("network/src/sock/u.cpp", "<sys/types.h>", None),
    ("port/src/v.cpp", "<sys/socket.h>", None),
    ("testing/net/src/w.cpp", "<arpa/inet.h>", None),
    ("network/tests/sock/x_test.cpp", "<netdb.h>", None),
    ("network/bench/y.cpp", "<sys/epoll.h>", None),
]


def run(root):
    return run_check(CHECK, root)


class IncludeCheck(unittest.TestCase):
    def test_each_case_alone(self):
        for including, header, complaint in CASES:
            with self.subTest(including=including, header=header), tempfile.TemporaryDirectory() as root:
                for rel in HEADERS:
                    write(root, rel, "#pragma once\n")
                spelled = header if header.startswith("<") else f'"{header}"'
                write(root, including, f"// a source\n#include {spelled}\n")
                expected = [] if complaint is None else [f"{including}:2: includes {spelled}{complaint}"]
                assert_findings(self, run(root), expected)

    def test_reports_every_bad_line_and_writes_no_stamp(self):
        with tempfile.TemporaryDirectory() as root:
            for rel in HEADERS:
                write(root, rel, "#pragma once\n")
            write(root, "misc/agent/src/frame/x.cpp",
                  '#include "interfaces/homedeck.h"\n#include "homedeck/header_static.h"\n'
                  '#include "events/sys_msg.h"\n')
            stamp = os.path.join(root, "stamp")
            result = run_check(CHECK, root, stamp)
            self.assertEqual(result.returncode, 1)
            self.assertEqual([line.split(" ")[0] for line in result.stdout.splitlines()],
                             ["misc/agent/src/frame/x.cpp:2:", "misc/agent/src/frame/x.cpp:3:"])
            self.assertFalse(os.path.exists(stamp))

    def test_a_clean_tree_writes_the_stamp(self):
        with tempfile.TemporaryDirectory() as root:
            for rel in HEADERS:
                write(root, rel, "#pragma once\n")
            stamp = os.path.join(root, "out", "stamp")
            os.makedirs(os.path.dirname(stamp))
            result = run_check(CHECK, root, stamp)
            self.assertEqual(result.returncode, 0, result.stdout)
            self.assertTrue(os.path.exists(stamp))

    def test_a_folder_missing_from_the_table_fails(self):
        with tempfile.TemporaryDirectory() as root:
            write(root, "newmodule/src/a.cpp", "int a;\n")
            result = run(root)
            self.assertEqual(result.returncode, 1)
            self.assertIn("newmodule/: a module folder missing from the table", result.stdout)


if __name__ == "__main__":
    unittest.main()
