#include "common/chat_session_base.h"

#include <utility>

#include <QWidget>

#include "common/platform_core.h"
#include "common/received_display.h"
#include "common/vec_sink.h"
#include "common/window_placement.h"
#include "interfaces/chat_session.h"
#include "interfaces/talkpane_setting.h"
#include "port/messages.h"
#include "port/ui/winuser.h"
#include "shared/base_data.h"
#include "talkpane/group_window.h"
#include "talkpane/messageview/chat_rich_edit.h"
#include "window/chat_dlg.h"

namespace {

SIZE screenSize() { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

void moveTo(CWnd& window, const RECT& rect) {
  window.MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
}

HRESULT storePosition(const ServiceSource& services, DWORD key, const RECT& rect) {
  const ComPtr<ITalkpaneSetting> settings = FindService<ITalkpaneSetting>(services);
  if (!settings || FAILED(settings->SetFramePosition(key, rect))) return E_FAIL;
  return S_OK;
}

}  // namespace

CChatSessionBase::CChatSessionBase(ServiceSource services)
    : m_services(std::move(services)), m_display([this](IBaseData* item) { ShowReceivedItem(item); }) {}

CChatSessionBase::~CChatSessionBase() = default;

bool CChatSessionBase::IsGroup() const { return m_type == kChatSessionGroup; }

HRESULT CChatSessionBase::CreateWindow() { return IsGroup() ? CreateGroupWindow() : CreateChatWindow(); }

HRESULT CChatSessionBase::CreateChatWindow() {
  if (!m_chatWindow) {
    port::ui::DeferredPtr<CChatDlg> window(new CChatDlg(nullptr, m_services));
    if (!window->Create(talkpane::kChatDlgTemplate, nullptr)) return E_FAIL;
    m_chatWindow = std::move(window);
    m_chatWindow->Init(m_type, m_key);
  }
  RECT newest{};
  const ComPtr<IChatSessionMgr> manager = FindService<IChatSessionMgr>(m_services);
  const bool cascade = manager && SUCCEEDED(manager->GetLastWindowRect(&newest));
  const RECT rect = talkpane::PlaceChatWindow(screenSize(), cascade ? &newest : nullptr, m_type);
  moveTo(*m_chatWindow, rect);
  // Shown and displaying also without the settings service, which only keeps the position.
  m_chatWindow->ShowWindow(SW_RESTORE);
  if (QWidget* widget = m_chatWindow->widget()) {
    widget->raise();
    widget->activateWindow();
  }
  m_display.Start();
  return storePosition(m_services, m_key, rect);
}

HRESULT CChatSessionBase::CreateGroupWindow() {
  if (!m_groupWindow) {
    m_groupWindow.reset(talkpane::MakeGroupWindow(m_services).release());
    if (!m_groupWindow) return E_FAIL;
    m_groupWindow->Init(m_type, m_key);
  }
  const RECT rect = talkpane::PlaceGroupWindow(screenSize());
  if (CWnd* window = CWnd::FromHandle(m_groupWindow->Hwnd())) moveTo(*window, rect);
  m_display.Start();  // the group window shows itself
  return storePosition(m_services, m_key, rect);
}

HRESULT CChatSessionBase::GetFramePosition(IBaseData** position) {
  if (!position) return E_INVALIDARG;
  *position = nullptr;
  const ComPtr<ITalkpaneSetting> settings = FindService<ITalkpaneSetting>(m_services);
  RECT rect{};
  if (!settings || FAILED(settings->GetFramePosition(m_key, &rect))) return E_FAIL;
  ComPtr<IBaseData> data;
  if (!BaseData::CreateData(data.put())) return E_OUTOFMEMORY;
  (void)data->SetInt(u"nTop", rect.top);
  (void)data->SetInt(u"nBottom", rect.bottom);
  (void)data->SetInt(u"nRight", rect.right);
  (void)data->SetInt(u"nLeft", rect.left);
  *position = data.detach();
  return S_OK;
}

void CChatSessionBase::FireSessionEvent(int event) {
  for (IChatSessionEvt* sink : CVecSink<IChatSessionEvt>()) (void)sink->OnChatSessionEvt(m_key, event, nullptr);
}

HRESULT CChatSessionBase::Close() {
  FireSessionEvent(kChatSessionEvtClosing);
  // No queued item may reach a window that is gone.
  m_display.Stop();
  if (m_chatWindow) {
    if (IsWindow(m_chatWindow->GetSafeHwnd())) (void)m_chatWindow->DestroyWindow();
    m_chatWindow.reset();
  }
  m_groupWindow.reset();
  FireSessionEvent(kChatSessionEvtClosed);
  return S_OK;
}

HRESULT CChatSessionBase::QueueReceivedItem(IBaseData* item) {
  m_display.Push(item);
  return S_OK;
}

HRESULT CChatSessionBase::ShowOwnMessage(IBaseData* sendData) {
  const ComPtr<IChatSessionMgr> manager = FindService<IChatSessionMgr>(m_services);
  ComPtr<IChatSession> own;
  if (!manager || FAILED(manager->FindSession(m_key, m_type, own.put())) || !own) return E_FAIL;
  return own->DoAction(kChatActionShowSent, sendData);
}

void CChatSessionBase::ShowReceivedItem(IBaseData* item) {
  talkpane::ReceivedItemTarget target;
  target.sessionType = m_type;
  target.sessionKey = m_key;
  target.view = MessageView();
  target.window = WindowWidget();
  target.services = m_services;
  if (m_groupWindow) {
    target.appendText = [window = m_groupWindow.get()](const QString& text, const CHARFORMATW& format) {
      window->AppendTextWithStockCodes(text, format);
    };
  } else if (m_chatWindow) {
    target.appendText = [window = m_chatWindow.get()](const QString& text, const CHARFORMATW& format) {
      window->AppendTextWithStockCodes(text, format);
    };
  } else {
    return;
  }
  talkpane::ShowReceivedItem(target, item);
}

HWND CChatSessionBase::GetWindowHandle() const {
  if (m_chatWindow) return m_chatWindow->GetSafeHwnd();
  if (m_groupWindow) return m_groupWindow->Hwnd();
  return nullptr;
}

CChatRichEdit* CChatSessionBase::MessageView() const {
  if (m_chatWindow) return m_chatWindow->MessageView();
  if (m_groupWindow) return m_groupWindow->MessageView();
  return nullptr;
}

CChatRichEdit* CChatSessionBase::InputBox() const {
  if (m_chatWindow) return m_chatWindow->InputBox();
  if (m_groupWindow) return m_groupWindow->InputBox();
  return nullptr;
}

QWidget* CChatSessionBase::WindowWidget() const {
  CWnd* window = CWnd::FromHandle(GetWindowHandle());
  return window ? window->widget() : nullptr;
}
