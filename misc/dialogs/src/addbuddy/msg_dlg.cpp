/*
 * Shows one message in a small window, with a leading person turned into a link. Open creates the
 * object and its window; OnInitDialog splits the text with SplitPersonLink and fills the view with
 * either link and rest or the plain text. The button and WM_CLOSE both end in DestroyWindow, after
 * which the object deletes itself.
 */
#include "addbuddy/msg_dlg.h"

#include "addbuddy/add_buddy_env.h"
#include "port/ui/window_front.h"

using namespace Qt::StringLiterals;

namespace sundrix::dialogs {

std::optional<PersonLink> SplitPersonLink(const QString& text) {
  const qsizetype close = text.indexOf(u')');
  if (close <= 0) return std::nullopt;
  const qsizetype open = text.indexOf(u'(');
  PersonLink link;
  link.linkText = text.left(close + 1);
  // For "Name(10001) hi" the brackets are at 4 and 10, so the link text is "Name(10001)", the Uin
  // 10001 and the rest " hi". Without a "(" before the ")", or with something other than a number
  // between them, the Uin is 0 and the link is still made.
  if (open >= 0 && open < close) link.uin = text.mid(open + 1, close - open - 1).toUInt();
  link.rest = text.mid(close + 1);
  return link;
}

CMsgDlg::CMsgDlg(QString text, ServiceSource lookUp)
    : CSelfDeletingDlg(kMsgDlgTemplate, nullptr), m_text(std::move(text)), m_lookUp(std::move(lookUp)) {
  m_templateSize = {300, 170};
}

CMsgDlg::~CMsgDlg() {
  if (m_hWnd) DestroyWindow();
}

CMsgDlg* CMsgDlg::Open(const QString& text, ServiceSource lookUp) {
  auto* dialog = new CMsgDlg(text, std::move(lookUp));
  if (!dialog->Create(kMsgDlgTemplate, nullptr)) {
    // No window came into being whose destruction could delete the object, so it is deleted by
    // hand.
    delete dialog;
    return nullptr;
  }
  (void)dialog->ShowWindow(SW_SHOW);
  port::ui::BringToFront(*dialog);
  return dialog;
}

BOOL CMsgDlg::OnInitDialog() {
  EnableMin(FALSE);
  CCommonDlg::OnInitDialog();
  CRect client;
  GetClientRect(&client);
  (void)m_view.Create(WS_CHILD | WS_VISIBLE, CRect(16, 40, client.right - 16, client.bottom - 40), this, kIdMsgText);
  m_view.SetServiceSource(m_lookUp);
  m_view.SetBackgroundColor(RGB(240, 250, 252));
  if (const auto link = SplitPersonLink(m_text)) {
    m_view.AppendText(u" "_s);
    m_view.AppendLink(link->linkText, link->uin, notices::kContactLink);
    m_view.AppendText(link->rest);
  } else {
    m_view.AppendText(m_text);
  }
  (void)m_close.Create(u"确定"_s, WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                       CRect(client.right - 85, client.bottom - 31, client.right - 18, client.bottom - 9), this,
                       kIdMsgClose);
  m_close.SetDefaultBitmaps();
  SetWindowText(u"添加好友"_s);
  SetCaption(u"添加好友"_s, FALSE);
  return TRUE;
}

BOOL CMsgDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kIdMsgClose && HIWORD(wParam) == BN_CLICKED) {
    // The object may not outlive this call, so no member may be touched after it.
    DestroyWindow();
    return TRUE;
  }
  return CCommonDlg::OnCommand(wParam, lParam);
}

LRESULT CMsgDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NOTIFY:
      // A link notification from the text view that is handled here goes no further; others fall
      // through to the base class.
      if (ForwardTipLink(lParam, kIdMsgText, m_view)) return 0;
      break;
    case WM_CLOSE:
      DestroyWindow();
      return 0;
    default:
      break;
  }
  return CSelfDeletingDlg::WindowProc(message, wParam, lParam);
}

}  // namespace sundrix::dialogs
