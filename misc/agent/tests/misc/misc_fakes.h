// Stand-ins for what the hot keys and the miscellaneous actions reach: the desktop's key
// grabs, the data route, the change listeners, and the discussion, group, chat-session and
// main-window services.
#pragma once

#include <algorithm>
#include <vector>

#include <QString>

#include "../frame/service_stubs.h"
#include "interfaces/callback_sinks.h"
#include "interfaces/chat_session.h"
#include "interfaces/data_route.h"
#include "interfaces/discuss.h"
#include "interfaces/group_callbacks.h"
#include "interfaces/group_finger.h"
#include "interfaces/group_mgr.h"
#include "interfaces/hot_keys.h"
#include "interfaces/self_stock.h"
#include "interfaces/stock.h"
#include "interfaces/talkpane_setting.h"
#include "interfaces/tray.h"
#include "misc/hot_key_grabber.h"
#include "port/messages.h"
#include "port/ui/winuser.h"
#include "testing/stubs/fake_chat_sessions.h"
#include "testing/stubs/fake_discuss.h"
#include "testing/stubs/fake_group_mgr.h"
#include "testing/stubs/fake_homedeck.h"
#include "testing/stubs/fake_route_center.h"

namespace misc_test {

using namespace Qt::StringLiterals;
using sundrix_test::NewData;
using sundrix_test::ServiceTable;
using sundrix_test::Str;
// The desktop's grabs as a list; a press of a held combination reaches its window as the
// desktop would deliver it.
class FakeGrabber final : public sundrix::HotKeyGrabber {
 public:
  struct Held {
    HWND window;
    int id;
    UINT modifiers;
    UINT virtualKey;
  };
  std::vector<Held> held;
  bool refuse = false;  // another program holds every combination

  bool Grab(HWND window, int id, UINT modifiers, UINT virtualKey) override {
    if (refuse) return false;
    held.push_back({window, id, modifiers, virtualKey});
    return true;
  }
  void Release(HWND window, int id) override {
    std::erase_if(held, [&](const Held& h) { return h.window == window && h.id == id; });
  }
  void ReleaseAll(HWND window) override {
    std::erase_if(held, [&](const Held& h) { return h.window == window; });
  }

  const Held* find(int id) const {
    const auto it = std::find_if(held.begin(), held.end(), [&](const Held& h) { return h.id == id; });
    return it == held.end() ? nullptr : &*it;
  }
  // False when nothing holds the combination.
  bool press(UINT modifiers, UINT virtualKey) const {
    for (const Held& h : held)
      if (h.modifiers == modifiers && h.virtualKey == virtualKey) {
        (void)SendMessage(h.window, sundrix::WM_HOTKEY, WPARAM(h.id), MAKELPARAM(WORD(modifiers), WORD(virtualKey)));
        return true;
      }
    return false;
  }
};

using FakeRoute = testing_stubs::FakeRouteCenter;

struct HotKeyChange {
  QString name;
  BOOL usesDefault;
  DWORD modifiers;
  DWORD virtualKey;
  bool operator==(const HotKeyChange&) const = default;
};

class FakeHotKeySink final : public ComObject<FakeHotKeySink, SingleThreadCount, IHotKeySink> {
 public:
  std::vector<HotKeyChange> changes;
  HRESULT OnHotKeyChanged(BSTR name, BOOL usesDefault, DWORD modifiers, DWORD virtualKey) override {
    changes.push_back({QString::fromUtf16(name), usesDefault, modifiers, virtualKey});
    return S_OK;
  }

 private:
  ~FakeHotKeySink() = default;
};

using FakeDiscussions = testing_stubs::FakeDiscussMgr;
using FakeGroups = testing_stubs::FakeGroupMgr;
using FakeSessions = testing_stubs::FakeChatSessions;
using testing_stubs::FakeHomedeck;

}  // namespace misc_test
