// The miscellaneous application as tests watch it: join requests and group hall chats are
// recorded (a hook sees each join request as it came, a null name included); creating a
// discussion answers E_NOTIMPL. A test core can serve it as a component.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <QString>

#include "interfaces/sundrix.h"
#include "testing/stubs/served_component.h"

namespace testing_stubs {

class FakeMiscApp final : public ComObject<FakeMiscApp, SingleThreadCount, IMiscApp, ServedComponent> {
 public:
  std::vector<std::pair<DWORD, QString>> joins;   // group and name of each ShowAddGroupDlg
  std::vector<std::pair<DWORD, HWND>> hallChats;  // group and parent of each OpenGroupChatSession
  std::function<void(DWORD, BSTR)> onJoin;

  HRESULT CreateDiscussion(IBaseData*) override { return E_NOTIMPL; }
  HRESULT ShowAddGroupDlg(DWORD group, BSTR name) override {
    joins.emplace_back(group, QString::fromUtf16(name));
    if (onJoin) onJoin(group, name);
    return S_OK;
  }
  HRESULT OpenGroupChatSession(DWORD group, HWND parent) override {
    hallChats.emplace_back(group, parent);
    return S_OK;
  }

 private:
  ~FakeMiscApp() = default;
};

}  // namespace testing_stubs
