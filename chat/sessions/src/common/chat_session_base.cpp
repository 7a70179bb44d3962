#include "common/chat_session_base.h"

#include "talkpane/group_window.h"
#include "window/chat_dlg.h"

CChatSessionBase::CChatSessionBase() = default;
CChatSessionBase::~CChatSessionBase() = default;

HRESULT CChatSessionBase::CreateWindow() { return E_NOTIMPL; }
HRESULT CChatSessionBase::GetFramePosition(IBaseData** position) {
  if (position) *position = nullptr;
  return E_NOTIMPL;
}
HRESULT CChatSessionBase::Close() { return E_NOTIMPL; }
HRESULT CChatSessionBase::QueueReceivedItem(IBaseData*) { return E_NOTIMPL; }
HRESULT CChatSessionBase::SendInput() { return E_NOTIMPL; }
HRESULT CChatSessionBase::ShowOwnMessage(IBaseData*) { return E_NOTIMPL; }
HWND CChatSessionBase::GetWindowHandle() const { return nullptr; }
