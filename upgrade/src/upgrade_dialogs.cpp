/*
 * Builds the upgrade's message box and the notice shown while the client is running. Both take
 * background 142 in their constructors, create their controls in OnInitDialog and draw the icon
 * over the background. The notice checks the client through CModulesManage: Retry continues the
 * upgrade once the client is gone, automatic closing asks it to exit and checks again from a
 * timer, and cancelling needs a confirmation in the message box.
 */
#include "upgrade_dialogs.h"

#include "modules_manage.h"
#include "port/ui/gdi.h"
#include "port/ui/winuser.h"
#include "skin_images.h"

namespace renewkit {

namespace {

constexpr UINT kMessage = 1022;
constexpr UINT kAutoClose = 1013;
constexpr UINT kRetry = 1014;
constexpr UINT kLater = 1015;
constexpr int kBackground = 142;
constexpr int kIcon = 129;

void DrawIcon(CDC* dc) {
  // Loaded at the first paint and then shared by both dialogs.
  static const QImage icon = SkinBitmap(kIcon);
  dc->DrawImage(RECT{20, 48, 20 + icon.width(), 48 + icon.height()}, icon);
}

}  // namespace

void SkinPushButton(CButtonEx& button) { button.SetBitmaps(143, 144, 145); }

CDlgMyMsgBoxNew::CDlgMyMsgBoxNew(const QString& text, int type, CWnd* parent)
    : CMyBaseDlg(kTemplate, parent), m_text(text), m_type(type) {
  SetBackground(kBackground);
}

BOOL CDlgMyMsgBoxNew::OnInitDialog() {
  SetWindowText(QString::fromUtf16(kProgramTitle));
  CRect client;
  GetClientRect(&client);
  m_message.Create(m_text, WS_CHILD | WS_VISIBLE, CRect(64, 48, client.right - 20, 100), this, kMessage);
  m_yes.Create(m_type == 0 ? QStringLiteral("确定") : QStringLiteral("是"), kChildButton, CRect(90, 118, 161, 142),
               this, IDYES);
  m_no.Create(QStringLiteral("否"), kChildButton, CRect(176, 118, 247, 142), this, IDNO);
  if (m_type == 0) {
    // A type 0 box shows one button, centred: a 337-wide client puts the 71-wide button at (337 -
    // 71) / 2 = 133.
    const int left = (client.Width() - 71) / 2;
    m_yes.MoveWindow(left, 118, 71, 24);
    m_no.ShowWindow(SW_HIDE);
  }
  SkinPushButton(m_yes);
  SkinPushButton(m_no);
  AddCaptionButtons();
  SetDefID(IDYES);
  CenterWindow(m_pParentWnd);
  return TRUE;
}

void CDlgMyMsgBoxNew::PaintOver(CDC* dc) { DrawIcon(dc); }

void CDlgMyMsgBoxNew::OnOK() {
  m_result = m_type == 0 ? IDOK : IDYES;
  EndDialog(m_result);
}

void CDlgMyMsgBoxNew::OnCancel() {
  // The caption's close button and the No button both end here. A type 0 box can only answer IDOK,
  // a type 4 box answers IDNO, and other types answer IDCANCEL.
  m_result = m_type == 0 ? IDOK : (m_type == 4 ? IDNO : IDCANCEL);
  EndDialog(m_result);
}

BOOL CDlgMyMsgBoxNew::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(DWORD(wParam))) {
    case IDYES:
      OnOK();
      return TRUE;
    case IDNO:
      OnCancel();
      return TRUE;
    default:
      return CMyBaseDlg::OnCommand(wParam, lParam);
  }
}

int ShowUpgradeMessageBox(CWnd* owner, const QString& text, int type) {
  CDlgMyMsgBoxNew box(text, type, owner);
  // A box whose owner went answers as cancelled.
  return box.DoModal().OwnerGone() ? IDCANCEL : box.Result();
}

CNoticeDlg::CNoticeDlg(CModulesManage& manager, std::function<void(int ms)> sleep, CWnd* parent)
    : CMyBaseDlg(kTemplate, parent), m_manager(manager), m_sleep(std::move(sleep)) {
  SetBackground(kBackground);
}

BOOL CNoticeDlg::OnInitDialog() {
  SetWindowText(QString::fromUtf16(kProgramTitle));
  CRect client;
  GetClientRect(&client);
  m_message.Create(QStringLiteral("系统检测到ZV正在运行，请先关闭..."), WS_CHILD | WS_VISIBLE,
                   CRect(64, 52, client.right - 20, 90), this);
  m_autoClose.Create(QStringLiteral("自动关闭"), kChildButton, CRect(20, 118, 91, 142), this, kAutoClose);
  m_retry.Create(QStringLiteral("重试"), kChildButton, CRect(133, 118, 204, 142), this, kRetry);
  // Has the same rectangle as m_retry but is created without WS_VISIBLE, so m_retry is the one
  // seen at first.
  m_later.Create(QStringLiteral("下次再安装"), WS_CHILD, CRect(133, 118, 204, 142), this, kLater);
  m_cancel.Create(QStringLiteral("取消"), kChildButton, CRect(246, 118, 317, 142), this, IDCANCEL);
  for (CButtonEx* button : {&m_autoClose, &m_retry, &m_later, &m_cancel}) SkinPushButton(*button);
  AddCaptionButtons();
  CenterWindow(m_pParentWnd);
  return TRUE;
}

void CNoticeDlg::PaintOver(CDC* dc) { DrawIcon(dc); }

void CNoticeDlg::Retry() {
  // While the client still runs the dialog simply stays open, so the user can try again.
  if (m_manager.IsClientRunning()) return;
  m_manager.Continue();
  EndDialog(IDOK);
}

void CNoticeDlg::OnCloseCheck() {
  // The timer repeats, so it is stopped first to run this check once per start.
  KillTimer(kCloseCheckTimer);
  // Polls for at most 3 x 500 ms and stops early once the client has gone. Only then is the exit
  // request repeated with true, followed by 1500 ms more before the last check in Retry.
  for (int i = 0; i < 3 && m_manager.IsClientRunning(); ++i) m_sleep(500);
  if (m_manager.IsClientRunning()) {
    (void)m_manager.AskClientToExit(true);
    m_sleep(1500);
  }
  Retry();
}

void CNoticeDlg::OnCancel() {
  // Any answer but IDYES, including a box whose owner went, leaves the notice open and the pending
  // marker in place.
  if (ShowUpgradeMessageBox(this, QStringLiteral("在线升级未完成，是否取消?"), 4) != IDYES) return;
  m_manager.DeletePendingMarker();
  EndDialog(IDCANCEL);
}

BOOL CNoticeDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(DWORD(wParam))) {
    case kAutoClose:
      (void)m_manager.AskClientToExit(false);
      m_sleep(500);
      // The first check comes about a second after the request: 500 ms of sleep, then 500 ms of
      // timer.
      SetTimer(kCloseCheckTimer, 500);
      return TRUE;
    case kRetry:
      Retry();
      return TRUE;
    case kLater:
      m_manager.CreatePendingMarker();
      // This path also ends with IDOK, as Retry does, but without calling Continue;
      // InstallNextTime() is how a caller tells the two apart.
      m_nextTime = true;
      EndDialog(IDOK);
      return TRUE;
    default:
      return CMyBaseDlg::OnCommand(wParam, lParam);
  }
}

LRESULT CNoticeDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kCloseCheckTimer) {
    OnCloseCheck();
    return 0;
  }
  return CMyBaseDlg::WindowProc(message, wParam, lParam);
}

}  // namespace renewkit
