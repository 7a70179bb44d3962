/*
 * Offers two radio choices and a check box and leaves the answer in two public members for the
 * caller to read after the run. OnInitDialog creates the controls with provisional positions, and
 * Layout gives them their real ones, both then and on later size messages. OnCommand keeps the
 * radios exclusive, and OnOK reads them before the base ends the dialog.
 */
#include "dialogs/close_msg_dlg.h"

#include <algorithm>
#include <array>

#include "lookkit/drawing.h"
#include "manager/dialog_templates.h"
#include "port/ui/after_base.h"
#include "port/ui/desktop.h"

using namespace Qt::StringLiterals;
namespace dlg = homedeck::dialogs;

namespace {

constexpr CSize kDialogSize{335, 140};
// The least room between a choice and the dialog's right edge.
constexpr LONG kChoiceMargin = 6;

// Moves the control when it exists.
void Place(CWnd& control, const CRect& rect) {
  // A size message can arrive before OnInitDialog has created the controls, so Layout has to cope
  // with missing ones.
  if (control.GetSafeHwnd()) control.MoveWindow(rect);
}

}  // namespace

CCloseMsgDlg::CCloseMsgDlg() : CCommonDlg(homedeck::templates::kCloseChoice, nullptr) { m_templateSize = kDialogSize; }

CCloseMsgDlg::~CCloseMsgDlg() {
  if (m_hWnd) DestroyWindow();
}

BOOL CCloseMsgDlg::OnInitDialog() {
  CenterWindow();
  CCommonDlg::OnInitDialog();
  SetWindowText(u"关闭提示"_s);
  SetCaption(u"关闭提示"_s, FALSE);
  const DWORD child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  (void)m_picture.Create(QString(), WS_CHILD | WS_VISIBLE, CRect(0, 0, 40, 41), this, dlg::kIdExitPicture);
  // Without a tray the window is minimised instead (it could not be brought back from hiding).
  const QString putAway =
      port::ui::DesktopHasTray() ? u"最小化到系统托盘，不退出程序"_s : u"最小化到任务栏，不退出程序"_s;
  (void)m_hide.Create(putAway, child | BS_AUTORADIOBUTTON, CRect(0, 0, 190, 12), this, dlg::kIdHideRadio);
  (void)m_quit.Create(u"退出程序"_s, child | BS_AUTORADIOBUTTON, CRect(0, 0, 190, 12), this, dlg::kIdQuitRadio);
  (void)m_remember.Create(u"不再提示"_s, child | BS_AUTOCHECKBOX, CRect(0, 0, 66, 12), this, dlg::kIdRememberBox);
  (void)m_ok.Create(u"确定"_s, child, CRect(0, 0, 71, 24), this, IDOK);
  (void)m_cancel.Create(u"取消"_s, child, CRect(0, 0, 71, 24), this, IDCANCEL);
  m_ok.SetDefaultBitmaps();
  m_cancel.SetDefaultBitmaps();
  (void)m_picture.SetBitmaps(lookkit::SkinPath(u"Main\\exit.bmp"_s));
  // One choice is preselected, so pressing OK at once answers kChoiceHide.
  m_hide.SetCheck(BST_CHECKED);
  Layout();
  return TRUE;
}

void CCloseMsgDlg::Layout() {
  CRect client;
  GetClientRect(&client);
  const int width = client.Width();
  const int height = client.Height();
  // At 4 pixels or fewer the cut corners would meet or cross, so the window region is then left as
  // it was.
  if (width > 4 && height > 4) {
    // Each corner cut on a curve 2 pixels wide and high.
    const std::array<POINT, 8> corners{{{0, 2},
                                        {2, 0},
                                        {width - 2, 0},
                                        {width, 2},
                                        {width, height - 2},
                                        {width - 2, height},
                                        {2, height},
                                        {0, height - 2}}};
    CRgn region;
    if (region.CreatePolygonRgn(corners.data(), int(corners.size()), WINDING)) (void)SetWindowRgn(&region, TRUE);
  }
  const LONG l = client.left;
  const LONG t = client.top;
  const LONG b = client.bottom;
  Place(m_picture, CRect(l + 23, t + 44, l + 63, t + 85));
  // The choices reach further right when their text needs it (the task-bar choice's does).
  const auto choiceRight = [&](CButton& choice) {
    // The right edge is at least l + 275, grows with the text, and stops 6 pixels before the
    // client's edge. In a client 335 wide starting at 0, an ideal width of 200 gives 285, while
    // 260 would give 345 and is held at 329.
    const LONG needed = choice.GetSafeHwnd() ? l + 85 + choice.GetIdealSize().cx : 0;
    return std::min<LONG>(client.right - kChoiceMargin, std::max<LONG>(l + 275, needed));
  };
  Place(m_hide, CRect(l + 85, t + 66, choiceRight(m_hide), t + 78));
  Place(m_quit, CRect(l + 85, t + 86, choiceRight(m_quit), t + 98));
  // This row is measured from the bottom, the choices from the top, so added height opens a gap
  // between them. In a client 140 high, OK spans 111 to 135, below the second choice, which ends
  // at 98.
  Place(m_remember, CRect(l + 10, b - 27, l + 76, b - 15));
  Place(m_ok, CRect(l + 180, b - 29, l + 251, b - 5));
  Place(m_cancel, CRect(l + 256, b - 29, l + 327, b - 5));
}

void CCloseMsgDlg::OnOK() {
  // The members are written on OK alone; after Cancel they keep the values they had before.
  if (m_hide.GetCheck() == BST_CHECKED)
    m_nChoice = dlg::kChoiceHide;
  else if (m_quit.GetCheck() == BST_CHECKED)
    m_nChoice = dlg::kChoiceQuit;
  if (m_remember.GetCheck() == BST_CHECKED) m_nRemember = 1;
  CDialog::OnOK();
}

BOOL CCloseMsgDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The two radios form one group: choosing one clears the other.
  if (HIWORD(DWORD(wParam)) == BN_CLICKED) {
    const int id = LOWORD(DWORD(wParam));
    // The button's own state is tested as well as its id, so a click clears the other radio just
    // when this one ended up checked.
    if (id == dlg::kIdHideRadio && m_hide.GetCheck() == BST_CHECKED) m_quit.SetCheck(BST_UNCHECKED);
    if (id == dlg::kIdQuitRadio && m_quit.GetCheck() == BST_CHECKED) m_hide.SetCheck(BST_UNCHECKED);
  }
  return CCommonDlg::OnCommand(wParam, lParam);
}

LRESULT CCloseMsgDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The base handles the message before Layout runs, because its call is evaluated as an argument.
  // The handle test skips size messages that come while there is no window.
  return port::ui::AfterBase(CCommonDlg::WindowProc(message, wParam, lParam), [&] {
    if (message == WM_SIZE && m_hWnd) Layout();
  });
}
