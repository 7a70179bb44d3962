/*
 * Draws a dark child panel with one push button and turns a click on it into an event for the chat
 * session. The click arrives in OnCommand, which calls the derived class's OnButton; that picks
 * the event and control id and passes them to NotifySession. The session is looked up anew at the
 * click by the key and type from SetSession, so these must be set beforehand.
 */
#include "sidebar/media_panels.h"

#include <utility>

#include "interfaces/chat_session.h"
#include "port/ui/button.h"
#include "port/ui/gdi.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;
using namespace talkpane;

namespace {
constexpr int kAudioEvent = 2001;
constexpr DWORD kVideoControl = 2000;
constexpr COLORREF kPanelColour = RGB(55, 57, 66);
}  // namespace

CMediaPanel::CMediaPanel(UINT templateId, UINT buttonId, ServiceSource services)
    : CDialog(templateId), m_buttonId(buttonId), m_services(std::move(services)) {
  // WS_CHILD lets the dialog sit inside the parent given to CreatePanel; style and size must be in
  // place before Create runs.
  m_templateStyle = WS_CHILD;
  m_templateSize = {146, 376};
}

CMediaPanel::~CMediaPanel() = default;

void CMediaPanel::SetSession(DWORD key, LONG type) {
  m_key = key;
  m_type = type;
}

BOOL CMediaPanel::CreatePanel(CWnd* parent) { return Create(GetTemplateId(), parent); }

BOOL CMediaPanel::OnInitDialog() {
  m_button = std::make_unique<CButton>();
  return m_button->Create(QString(), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, RECT{33, 20, 113, 44}, this, m_buttonId);
}

BOOL CMediaPanel::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == m_buttonId) {
    OnButton();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

LRESULT CMediaPanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    // The paint message carries a CDC pointer in wParam here; with null nothing is drawn, yet the
    // message counts as handled.
    auto* dc = reinterpret_cast<CDC*>(wParam);
    CRect client;
    GetClientRect(&client);
    if (dc) dc->FillSolidRect(client, kPanelColour);
    return 0;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

void CMediaPanel::NotifySession(int event, DWORD controlId) const {
  ComPtr<IChatSessionMgr> sessions = FindService<IChatSessionMgr>(m_services);
  ComPtr<IChatSession> session;
  // Without a service or a matching session the click ends here silently.
  if (!sessions || FAILED(sessions->FindSession(m_key, m_type, session.Put())) || !session) return;
  ComPtr<IBaseData> data;
  if (!BaseData::CreateData(data.Put())) return;
  (void)data->SetBool(kChatDropDownKey, FALSE);
  // Video passes 2000 and the key is written; audio passes 0, so its event goes out without the
  // key.
  if (controlId) (void)data->SetDword(kChatControlIdKey, controlId);
  (void)session->OnWindowEvent(event, data.get());
}

CAudioDlg::CAudioDlg() : CMediaPanel(kAudioDlgTemplate, kAudioButtonId) {}
void CAudioDlg::OnButton() { NotifySession(kAudioEvent, 0); }

CVideoDlg::CVideoDlg() : CMediaPanel(kVideoDlgTemplate, kVideoButtonId) {}
void CVideoDlg::OnButton() { NotifySession(kChatEventControl, kVideoControl); }
