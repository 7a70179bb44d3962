#!/usr/bin/env python3
"""Fails when a source includes a header it may not see.

A module may include its own headers, the public headers (under include/) of the modules
below it, and nothing of any other module: no public header of a module beside or above it,
and no private header (src/, tests/) of any other module. Test code of a module may also
include the shared test support. Includes that resolve to no file of the tree (the standard
library, Qt, generated sources) are not ours to check, with one exception: system calls live in
port/, so the system headers of sockets, descriptors and polling, and the X server's (xcb), are
for port/, the shared test support and test code only.

    check_includes.py <source root> [stamp file]
    check_includes.py --folders     (the module folders, for the build to watch)

Prints file:line of every forbidden include and exits with 1; writes the stamp when all is well.
"""

import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "rule_check"))
from source_tree import is_source, report, tree_files  # noqa: E402

# folder: (target, include prefixes, what it serves, modules below it that it may include)
BASE = ["port", "interfaces"]
MODULES = {
    "port": ("zvport, zvport_ui", ["port"], "the platform layer and the user-interface layer", []),
    "interfaces": ("Interfaces", ["interfaces"], "the interfaces between modules", ["port"]),
    # Compiled into every module; it calls the platform core through the core's headers.
    "shared": ("zvshared", ["shared"], "the shared module library", BASE + ["platform"]),
    "platform": ("Common", ["common"], "the platform core", BASE + ["shared"]),
    "network": ("NetWork", ["network"], "sockets, proxies, the client-server channel", BASE + ["shared", "platform"]),
    "storage": ("Storage", ["storage"], "files, the local registry, the info store", BASE + ["shared", "platform"]),
    "host": ("Marshald, spanhost", ["marshald"], "the platform host and its connection", BASE + ["shared", "platform"]),
    "kernel": ("Kernel", ["kernel"], "sign-in, contacts, messages, groups, web services",
               BASE + ["shared", "platform", "network", "storage", "host"]),
    "skin": ("Lookkit", ["lookkit"], "the skin and its controls", BASE + ["shared", "platform", "storage"]),
    "controls": ("Widgetry, zv_webengine", ["widgetry", "webengine_page"], "the application controls",
                 BASE + ["shared", "platform", "network", "storage", "host", "kernel", "skin"]),
    "misc": ("Sundrix", ["sundrix"], "message agents, notices, user dialogs",
             BASE + ["shared", "platform", "network", "storage", "host", "kernel", "skin", "controls"]),
    "mainwindow": ("Homedeck", ["homedeck"], "the main window and its panels",
                   BASE + ["shared", "platform", "network", "storage", "host", "kernel", "skin", "controls", "misc"]),
    "chat": ("Talkpane", ["talkpane"], "chat windows, sessions, message view",
             BASE + ["shared", "platform", "network", "storage", "host", "kernel", "skin", "controls", "misc",
                     "mainwindow"]),
    "tray": ("Notibar", ["notibar"], "the tray icon, its receiver window, the tray manager",
             BASE + ["shared", "platform", "network", "storage", "host", "kernel", "skin", "controls", "misc"]),
    "peer": ("Peerway", ["peerway"], "peer connections, channels, file transfer, streams",
             BASE + ["shared", "platform", "network", "storage", "host", "kernel"]),
    "stock": ("Stock", ["stock"], "the stock data service: FAST decoding, stock packets",
              BASE + ["shared", "platform", "network", "storage", "host", "kernel"]),
    # media/common is zvmedia, the media protocol compiled into both modules.
    "media": ("Audio, Fauxcam, zvmedia, Tunebox, Tonejack, Grabfilter, Clipvault, Camera",
              ["audio", "fauxcam", "media", "tunebox"],
              "the lecture rooms' media",
              BASE + ["shared", "platform", "network", "storage", "host", "kernel", "skin"]),
    # include/renewkit: the formats the upgrade program reads, which the local service writes.
    "upgrade": ("renewkit, renewkit_core", ["renewkit"], "the upgrade program", BASE + ["host"]),
    "launcher": ("zv, zvlauncher", [], "the program",
                 BASE + ["shared", "platform", "network", "storage", "host", "kernel", "skin", "controls", "misc",
                         "mainwindow"]),
    "tools": ("developer programs", [], "tools for developers",
              BASE + ["shared", "platform", "network", "storage", "host", "kernel", "skin", "controls", "misc",
                      "mainwindow", "chat"]),
    "testing": ("zv_testing*", ["testing"], "shared test support",
                BASE + ["shared", "platform", "network", "storage", "host", "kernel", "skin", "controls", "misc",
                        "mainwindow", "chat", "upgrade"]),
}
TEST_SUPPORT = "testing"
SKIPPED_TOP = {"build", "cmake", "docs", "scripts"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SYSTEM_INCLUDE = re.compile(r"^\s*#\s*include\s*<(sys/socket\.h|sys/epoll\.h|sys/ioctl\.h|sys/eventfd\.h|"
                            r"netinet/[^>]+|arpa/inet\.h|netdb\.h|ifaddrs\.h|net/if\.h|poll\.h|unistd\.h|fcntl\.h|"
                            r"xcb/[^>]+)>")
SYSTEM_CALLERS = {"port", TEST_SUPPORT}
TEST_FOLDERS = {"tests", "bench", "fuzz"}


def module_of(rel):
    return rel.split("/", 1)[0]


def is_test_code(rel):
    return any(part in TEST_FOLDERS for part in rel.split("/")[1:-1])


def is_public(rel):
    return "/include/" in "/" + rel


class Tree:
    def __init__(self, root):
        self.root = root
        self.files = []
        self.by_name = {}
        for rel in tree_files(root, SKIPPED_TOP):
            self.by_name.setdefault(rel.rsplit("/", 1)[-1], []).append(rel)
            if is_source(rel):
                self.files.append(rel)

    def resolve(self, including, header):
        """The files of the tree the include may name: relative to the includer first, else every
        file whose path ends in the header's path."""
        if header.startswith("../") or header.startswith("./"):
            joined = os.path.normpath(os.path.join(os.path.dirname(including), header)).replace(os.sep, "/")
            return [joined] if os.path.isfile(os.path.join(self.root, joined)) else []
        return [rel for rel in self.by_name.get(os.path.basename(header), []) if ("/" + rel).endswith("/" + header)]


def prefix_owner(header):
    first = header.split("/", 1)[0]
    for folder, (_, prefixes, _, _) in MODULES.items():
        if first in prefixes and "/" in header:
            return folder
    return None


def check(root):
    tree = Tree(root)
    problems = []
    unknown = sorted({module_of(rel) for rel in tree.files if "/" in rel and module_of(rel) not in MODULES})
    for folder in unknown:
        problems.append(f"{folder}/: a module folder missing from the table of {os.path.basename(__file__)}")
    for rel in tree.files:
        own = module_of(rel)
        if own not in MODULES or "/" not in rel:
            continue
        allowed = set(MODULES[own][3])
        if is_test_code(rel):
            allowed.add(TEST_SUPPORT)
        calls_system = own in SYSTEM_CALLERS or is_test_code(rel)
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                system = None if calls_system else SYSTEM_INCLUDE.match(line)
                if system:
                    problems.append(f"{rel}:{number}: includes <{system.group(1)}>, a system header for port/ only")
                    continue
                match = INCLUDE.match(line)
                if not match:
                    continue
                header = match.group(1)
                found = tree.resolve(rel, header)
                if any(module_of(f) == own for f in found):
                    continue
                owner = prefix_owner(header)
                if owner is None and found:
                    owner = module_of(found[0])
                if owner is None or owner == own:
                    continue
                public = owner == prefix_owner(header) or all(is_public(f) for f in found)
                if not public:
                    problems.append(f"{rel}:{number}: includes \"{header}\", a private header of {owner}/")
                elif owner not in allowed:
                    problems.append(f"{rel}:{number}: includes \"{header}\" of {owner}/, which is not below {own}/")
    return problems


def main(argv):
    if argv[1:] == ["--folders"]:
        print(";".join(MODULES), end="")
        return 0
    if len(argv) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 2
    status = report(check(argv[1]), "forbidden include(s): a module includes only its own headers, the "
                    "interfaces and the public headers of the modules below it, and leaves system calls to "
                    "port/ (docs/architecture.md)")
    if status == 0 and len(argv) == 3:
        with open(argv[2], "w", encoding="utf-8") as stamp:
            stamp.write("ok\n")
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
