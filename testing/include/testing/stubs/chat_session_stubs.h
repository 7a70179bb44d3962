// Bases for test stand-ins of the chat session router and its sessions: every operation
// answers E_NOTIMPL (out pointers nulled), so a stand-in overrides only what its test watches
// and still fills the whole table that any caller reaches. Needs the controls' public headers.
#pragma once

#include "interfaces/chat_session.h"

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
    if (window) *window = nullptr;
    return E_NOTIMPL;
  }

 protected:
  ~ChatSessionStub() = default;
};

class ChatSessionMgrStub : public IChatSessionMgr {
 public:
  HRESULT OpenSession(DWORD, LONG, IBaseData*, IChatSession** session) override {
    if (session) *session = nullptr;
    return E_NOTIMPL;
  }
  HRESULT FindSession(DWORD, LONG, IChatSession** session) override {
    if (session) *session = nullptr;
    return E_NOTIMPL;
  }
  HRESULT RemoveSession(DWORD, LONG) override { return E_NOTIMPL; }
  HRESULT GetSessionCount(int*) override { return E_NOTIMPL; }

 protected:
  ~ChatSessionMgrStub() = default;
};

}  // namespace testing_stubs
