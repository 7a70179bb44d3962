// The tray as tests watch it: messages announced ("main/sub/key"), status-icon refreshes and icon
// removals are recorded (a hook runs after each removal); the other operations answer E_NOTIMPL.
#pragma once

#include <functional>
#include <vector>

#include <QString>

#include "interfaces/tray.h"

namespace testing_stubs {

class FakeTray final : public ComObject<FakeTray, SingleThreadCount, ITrayMgr> {
 public:
  std::vector<QString> pending;  // "main/sub/key"
  int removals = 0;
  int refreshes = 0;
  std::function<void()> onRemove;

  HRESULT SetMsgOrder(int) override { return E_NOTIMPL; }
  HRESULT RefreshStatusIcon(DWORD, BSTR, DWORD, DWORD) override {
    ++refreshes;
    return S_OK;
  }
  HRESULT RemoveTrayIcon() override {
    ++removals;
    if (onRemove) onRemove();
    return S_OK;
  }
  HRESULT AddPendingMsg(BSTR mainType, BSTR subType, BSTR key) override {
    pending.push_back(QString::fromUtf16(mainType) + u'/' + QString::fromUtf16(subType) + u'/' +
                      QString::fromUtf16(key));
    return S_OK;
  }
  HRESULT RemovePendingMsg(BSTR, BSTR, BSTR) override { return E_NOTIMPL; }
  HRESULT OpenPendingMsg(BOOL) override { return E_NOTIMPL; }
  HRESULT RecreateTrayIcon() override { return E_NOTIMPL; }
  HRESULT ClearPendingMsgs() override { return E_NOTIMPL; }

 private:
  ~FakeTray() = default;
};

}  // namespace testing_stubs
