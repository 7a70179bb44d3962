// Bases for test stand-ins of the chat session router, its sessions and the chat settings:
// every operation answers E_NOTIMPL (out pointers nulled), so a stand-in overrides only what
// its test watches and still fills the whole table that any caller reaches. Needs the
// controls' public headers.
#pragma once

#include "interfaces/chat_session.h"
#include "interfaces/talkpane_setting.h"

namespace testing_stubs {

class ChatSessionStub : public DispatchStub<IChatSession> {
 public:
  HRESULT Initialize(DWORD, int, IBaseData*) override { return E_NOTIMPL; }
  HRESULT GetKey(DWORD*, int*) override { return E_NOTIMPL; }
  HRESULT GetFramePosition(IBaseData**) override { return E_NOTIMPL; }
  HRESULT GetWindowHandle(HWND*) override { return E_NOTIMPL; }
  HRESULT Close() override { return E_NOTIMPL; }
  HRESULT OnWindowEvent(int, IBaseData*) override { return E_NOTIMPL; }
  HRESULT SendInput() override { return E_NOTIMPL; }
  HRESULT DoAction(int, IBaseData*) override { return E_NOTIMPL; }
  HRESULT OnNotify(IBaseData*) override { return E_NOTIMPL; }
  HRESULT GetWindow(void** window) override {
    // Nulled although the call fails, so a caller that tests the pointer instead of the code finds
    // no window. The pointer to the result may itself be null.
    if (window) *window = nullptr;
    return E_NOTIMPL;
  }

 protected:
  // Protected, so a session cannot be deleted through this base; its lifetime is the derived
  // class's affair.
  ~ChatSessionStub() = default;
};

class ChatSessionMgrStub : public IChatSessionMgr {
 public:
  HRESULT OpenSession(DWORD, LONG, IBaseData*, IChatSession** session) override {
    // No session is handed out, so the caller gets no reference to release.
    if (session) *session = nullptr;
    return E_NOTIMPL;
  }
  HRESULT FindSession(DWORD, LONG, IChatSession** session) override {
    if (session) *session = nullptr;
    return E_NOTIMPL;
  }
  HRESULT RemoveSession(DWORD, LONG) override { return E_NOTIMPL; }
  HRESULT GetSessionCount(int*) override { return E_NOTIMPL; }
  HRESULT GetLastWindowRect(RECT*) override { return E_NOTIMPL; }
  HRESULT ParseStockCodes(BSTR, IBaseArray** codes) override {
    // Null here means no array was made, which differs from an empty list of codes.
    if (codes) *codes = nullptr;
    return E_NOTIMPL;
  }

 protected:
  ~ChatSessionMgrStub() = default;
};

// Remembers no setting: a value passed to a setter does not come back from its getter. A test that
// needs a round trip overrides both.
class TalkpaneSettingStub : public ITalkpaneSetting {
 public:
  HRESULT GetSendMsgByEnter(BOOL*) override { return E_NOTIMPL; }
  HRESULT SetSendMsgByEnter(BOOL) override { return E_NOTIMPL; }
  HRESULT GetCloseAfterSend(BOOL*) override { return E_NOTIMPL; }
  HRESULT SetCloseAfterSend(BOOL) override { return E_NOTIMPL; }
  HRESULT GetFramePosition(DWORD, RECT*) override { return E_NOTIMPL; }
  HRESULT SetFramePosition(DWORD, RECT) override { return E_NOTIMPL; }
  HRESULT GetCharFormat(DWORD, CHARFORMAT2W*) override { return E_NOTIMPL; }
  HRESULT SetCharFormat(DWORD, const CHARFORMAT2W&) override { return E_NOTIMPL; }
  HRESULT GetSendFileCfg(DWORD, BOOL*, DWORD*, BSTR* folder) override {
    // Only the folder is cleared; the flag and the number keep the caller's values. A null BSTR
    // counts as an empty string and may be passed to SysFreeString.
    if (folder) *folder = nullptr;
    return E_NOTIMPL;
  }
  HRESULT SetSendFileCfg(DWORD, BOOL, DWORD, BSTR) override { return E_NOTIMPL; }
  HRESULT SetSafeDegree(DWORD) override { return E_NOTIMPL; }
  HRESULT GetSafeDegree(DWORD*) override { return E_NOTIMPL; }
  HRESULT GetRecvFilePath(BSTR* folder) override {
    if (folder) *folder = nullptr;
    return E_NOTIMPL;
  }
  HRESULT SetRecvFilePath(BSTR) override { return E_NOTIMPL; }
  HRESULT GetShieldBuddy(DWORD, IBaseArray** entries) override {
    // The caller has no array to walk or release after this failure.
    if (entries) *entries = nullptr;
    return E_NOTIMPL;
  }
  HRESULT AddShieldBuddy(DWORD, IBaseData*) override { return E_NOTIMPL; }
  HRESULT GetTempBlackList(DWORD, IBaseArray** list) override {
    if (list) *list = nullptr;
    return E_NOTIMPL;
  }
  HRESULT SetTempBlackList(DWORD, IBaseArray*) override { return E_NOTIMPL; }
  HRESULT IsInTempBlackList(DWORD, BOOL*, LONG*) override { return E_NOTIMPL; }
  HRESULT GetAutoShow(BOOL*) override { return E_NOTIMPL; }
  HRESULT SetAutoShow(BOOL) override { return E_NOTIMPL; }
  HRESULT GetShowSidebar(BOOL*) override { return E_NOTIMPL; }
  HRESULT SetShowSidebar(BOOL) override { return E_NOTIMPL; }
  HRESULT GetFaceCfg(BOOL*) override { return E_NOTIMPL; }
  HRESULT SetFaceCfg(BOOL) override { return E_NOTIMPL; }

 protected:
  // Protected for the same reason as in the session stub: only a derived class can end the object.
  ~TalkpaneSettingStub() = default;
};

}  // namespace testing_stubs
