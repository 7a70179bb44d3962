#!/usr/bin/env python3
"""The service route check on small trees: each case is one file, alone in a tree with an empty
list of unmoved callers unless the case lists it."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "rule_check"))
from check_fixture import assert_findings, run as run_check, write  # noqa: E402

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_service_route.py")
BASELINE = "tools/service_route/unmoved_callers.txt"

LOOKUP = "void F() {{\n  ComPtr<IIMCenter> center;\n  {call}\n}}\n"
FIX = "take the look-up or the service through the constructor"

# (file, text, expected finding after "file:line: " or None)
CASES = [
    ("kernel/groups/src/a.cpp", LOOKUP.format(call="(void)CsCmd::GetService(center.Put());"),
     f"3: `CsCmd::GetService` takes the global route; {FIX}"),
    ("chat/x/src/b.h", "inline auto C() { return CsCmd :: Service<IIMCenter>(); }\n",
     f"1: `CsCmd :: Service` takes the global route; {FIX}"),
    ("chat/x/src/c.cpp", "using CsCmd::Service;\n", f"1: `CsCmd::Service` takes the global route; {FIX}"),
    ("chat/x/src/d.cpp", "using namespace CsCmd;\n", f"1: `using namespace CsCmd` takes the global route; {FIX}"),
    ("chat/x/src/e.cpp", LOOKUP.format(call="(void)CsCmd::GetCsSender(sender.Put());"),
     f"3: `CsCmd::GetCsSender` takes the global route; {FIX}"),
    # The core's look-up shaped as a source belongs to the entry points alone.
    ("chat/x/src/q.cpp", "ServiceSource Q() { return CsCmd::CoreService; }\n",
     f"1: `CsCmd::CoreService` takes the global route; {FIX}"),
    ("chat/x/src/r.h", "using CsCmd::CoreService;\n", f"1: `CsCmd::CoreService` takes the global route; {FIX}"),
    ("chat/sessions/src/module/talkpane_service.cpp",
     "HRESULT PlatformService(REFIID riid, void** service) { return CsCmd::CoreService(riid, service); }\n", None),
    # The injected route and the other helpers of CsCmd are fine.
    ("chat/x/src/f.cpp", LOOKUP.format(call="center = FindService<IIMCenter>(m_services);"), None),
    ("chat/x/src/g.cpp", LOOKUP.format(call="(void)core->GetService(riid, service.PutVoid());"), None),
    ("chat/x/src/h.cpp", LOOKUP.format(call="(void)CsCmd::MakeCmdData(1, 2, data.Put());"), None),
    ("chat/x/src/i.cpp", LOOKUP.format(call="(void)CsCmd::GetServiceList();"), None),
    # Comments and text are not calls.
    ("chat/x/src/j.cpp", LOOKUP.format(call="// not CsCmd::GetService any more"), None),
    ("chat/x/src/k.cpp", 'const char* k = "CsCmd::GetService";\n', None),
    # The places that may reach the core directly, and code that is not product code.
    ("platform/src/core/l.cpp", LOOKUP.format(call="(void)CsCmd::GetService(center.Put());"), None),
    ("kernel/login/src/session/m.cpp", LOOKUP.format(call="(void)CsCmd::GetService(center.Put());"), None),
    ("media/audio/push/src/push/audio_service.cpp", LOOKUP.format(call="(void)CsCmd::GetService(center.Put());"),
     None),
    ("kernel/groups/tests/group/n_test.cpp", LOOKUP.format(call="(void)CsCmd::GetService(center.Put());"), None),
    ("testing/platform/src/o.cpp", LOOKUP.format(call="(void)CsCmd::GetService(center.Put());"), None),
    # A folder that only starts like an allowed one is not allowed.
    ("platformx/src/p.cpp", LOOKUP.format(call="(void)CsCmd::GetService(center.Put());"),
     f"3: `CsCmd::GetService` takes the global route; {FIX}"),
]


def run(root):
    return run_check(CHECK, root)


class ServiceRouteCheck(unittest.TestCase):
    def test_global_route_outside_the_allowed_places(self):
        for rel, text, finding in CASES:
            with self.subTest(file=rel), tempfile.TemporaryDirectory() as root:
                write(root, BASELINE, "# none\n")
                write(root, rel, text)
                assert_findings(self, run(root), [] if finding is None else [f"{rel}:{finding}"])

    def test_a_listed_file_may_go_on_using_the_route(self):
        with tempfile.TemporaryDirectory() as root:
            write(root, BASELINE, "# callers\nchat/x/src/a.cpp\n")
            write(root, "chat/x/src/a.cpp", LOOKUP.format(call="(void)CsCmd::GetService(center.Put());"))
            assert_findings(self, run(root), [])

    def test_the_list_only_shrinks(self):
        cases = [
            ("chat/x/src/a.cpp", LOOKUP.format(call="center = FindService<IIMCenter>(m_services);")),  # moved
            ("chat/x/src/b.cpp", None),  # gone
        ]
        for rel, text in cases:
            with self.subTest(file=rel), tempfile.TemporaryDirectory() as root:
                write(root, BASELINE, f"# callers\n{rel}\n")
                if text is not None:
                    write(root, rel, text)
                assert_findings(self, run(root), [
                    f"{BASELINE}:2: {rel} no longer takes the global route (or is gone); remove its line"])


if __name__ == "__main__":
    unittest.main()
