// The chat module's small module object. Nothing in the system looks it up; it can show an
// empty chat window as a modal dialog.
#pragma once

#include "interfaces/platform_core.h"
#include "port/visibility.h"

namespace talkpane {

inline constexpr CLSID CLSID_CTalkpaneMgr = "{D4311E23-453E-452B-B283-E0BA17D97AD8}"_guid;

struct ZV_INTERFACE ITalkpaneMgr : IDispatch {
  static constexpr IID iid = "{456506F0-1360-4497-BF0C-83C5B6F1F022}"_guid;
  // Runs a chat window as a modal dialog until it closes; the argument is not used.
  virtual HRESULT ShowChatDialog(LONG unused) = 0;

 protected:
  ~ITalkpaneMgr() = default;
};

class ZV_TEST_API CTalkpaneMgr
    : public ComObject<CTalkpaneMgr, SingleThreadCount, DispatchStub<ITalkpaneMgr>, IdleIMObject> {
 public:
  HRESULT ShowChatDialog(LONG unused) override;

 protected:
  ~CTalkpaneMgr() override = default;
};

}  // namespace talkpane
