#!/usr/bin/env python3
"""Fails when product code looks a service up through the global route (`CsCmd::GetService`,
`CsCmd::Service`, `CsCmd::CoreService`, `CsCmd::GetCsSender`, `CsCmd::GetGroupMgr` or a `using` of
them) outside the places that may.

A class receives its look-up (a `ServiceSource` or `ServiceLookup`) or the service itself from
whoever creates it, so that its constructor shows what it depends on. Only these places reach the
core directly: the platform core, the route's own definition, each module's one look-up at its
entry point, and Kernel's sign-in code until its own step moves it.

Files that still took the global route when the check came are listed in unmoved_callers.txt
beside this script. A listed file may go on using it; a file that is not listed may not, and a
listed file that no longer uses it (or no longer exists) fails too until its line is removed:
the list only shrinks.

    check_service_route.py <source root>

Prints file:line of every finding and exits with 1.
"""

import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "rule_check"))
from source_tree import blank, line_of, listed_paths, main_of, product_sources, stale_entries  # noqa: E402

BASELINE = "tools/service_route/unmoved_callers.txt"

# Folders whose files may reach the core directly.
ALLOWED_FOLDERS = (
    "platform/",  # the platform core itself
    "kernel/login/",  # Kernel's sign-in code, moved in a step of its own
)
# The route's definition and each module's one look-up at its entry point.
ALLOWED_FILES = {
    "shared/include/shared/cs_cmd.h",
    "shared/src/util/cs_cmd.cpp",
    "chat/sessions/src/module/talkpane_service.cpp",
    "media/audio/push/src/push/audio_service.cpp",
    "media/camera/component/src/component/camera_service.cpp",
    "media/clipvault/recorder/src/recorder/clipvault_service.cpp",
    "media/tonejack/component/src/component/portion_sender.cpp",
    "media/video/push/src/push/video_service.cpp",
    "mainwindow/shell/src/manager/homedeck_service.cpp",
    "controls/src/widgetry_service.cpp",
    "misc/agent/src/frame/module_services.cpp",
    "peer/setup/src/helpers/peer_identity.cpp",
    "stock/frame/src/stock_services.cpp",
    "tray/icon/src/common/tray_services.cpp",
}

ROUTE = re.compile(r"\bCsCmd\s*::\s*(?:GetService|Service|CoreService|GetCsSender|GetGroupMgr)\b|"
                   r"\busing\s+namespace\s+CsCmd\b")


def allowed(rel):
    return rel in ALLOWED_FILES or rel.startswith(ALLOWED_FOLDERS)


def check(root):
    problems = []
    listed = listed_paths(root, BASELINE)
    using = set()
    for rel in product_sources(root):
        if allowed(rel):
            continue
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as source:
            text = blank(source.read())
        matches = list(ROUTE.finditer(text))
        if matches:
            using.add(rel)
        if rel in listed:
            continue
        for match in matches:
            problems.append(f"{rel}:{line_of(text, match.start())}: `{match.group(0)}` takes the global route; "
                            "take the look-up or the service through the constructor")
    return problems + stale_entries(listed, using, BASELINE, "no longer takes the global route")


if __name__ == "__main__":
    sys.exit(main_of(sys.argv, __doc__, check, "service look-up(s) through the global route: see docs/architecture.md"))
