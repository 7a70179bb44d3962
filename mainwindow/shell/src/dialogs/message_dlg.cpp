/*
 * Runs one dialog class as a plain message box, as an input box or as a timed notice. The setters
 * just store what to show; OnInitDialog creates the controls for all forms and then hides, renames
 * and moves them to suit, so the content must be set before the window is created. A notice also
 * runs a timer, started from WM_SHOWWINDOW, whose message leads to ClosePopup and, for a heap
 * object that asked for it, to deletion.
 */
#include "dialogs/message_dlg.h"

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>

#include "dialogs/dialog_buttons.h"
#include "dialogs/dialog_labels.h"
#include "manager/dialog_templates.h"
#include "port/messages.h"
#include "port/post_to_main.h"
#include "port/ui/after_base.h"
#include "port/ui/deferred_delete.h"

using namespace Qt::StringLiterals;

namespace homedeck::dialogs {

namespace {

constexpr CSize kBoxSize{320, 150};
// The extended style of a window with a sunken edge (the pop-up's frame).
constexpr DWORD kExStaticEdge = 0x00020000;

}  // namespace

CRect TaskBarRect() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return {};
  const QRect whole = screen->geometry();
  const QRect available = screen->availableGeometry();
  // QRect's right and bottom are the last pixels inside, hence the added ones. On a 1920 × 1080
  // screen with 40 pixels reserved at the bottom this gives 0, 1040, 1920, 1080. With nothing
  // reserved at the bottom, top equals bottom and the rectangle has no height.
  return CRect(whole.left(), available.bottom() + 1, whole.right() + 1, whole.bottom() + 1);
}

CRect PopupRect(const CRect& taskBar, CSize dialog) {
  // The box is laid on the task bar's top edge 60 pixels narrower and 20 lower, then moved
  // 20 pixels to the left.
  CRect placed(taskBar.right - dialog.cx + 60, taskBar.top - dialog.cy + 20, taskBar.right, taskBar.top);
  // For a task bar with right end 1920 and top 1040, a 320 × 150 box starts as 1660 to 1920 across
  // and 910 to 1040 down, and ends as 1640 to 1900, which is 260 × 130.
  placed.left -= 20;
  placed.right -= 20;
  return placed;
}

}  // namespace homedeck::dialogs

namespace dlg = homedeck::dialogs;

namespace {

// The skinned frame's side and the room left beside it.
constexpr LONG kPopupFrame = 8;

}  // namespace

CMessageDlg::CMessageDlg(CWnd* parent, std::shared_ptr<dlg::DialogServices> services)
    : CCommonDlg(homedeck::templates::kMessageBox, parent), m_services(std::move(services)) {
  m_templateSize = dlg::kBoxSize;
  // A message box is answered, not minimized.
  EnableMin(FALSE);
}

CMessageDlg::~CMessageDlg() {
  if (m_hWnd) DestroyWindow();
}

void CMessageDlg::SetContent(const QString& caption, const QString& text, BYTE kind, int inputMode) {
  m_caption = caption;
  m_text = text;
  m_kind = kind;
  m_inputMode = inputMode;
}

// The button kind and input mode are left alone, so they still decide where OK stands before
// PlacePopup shifts it.
void CMessageDlg::SetPopupContent(const QString& caption, const QString& text, const QString& thirdText,
                                  int popupKind) {
  m_caption = caption;
  m_text = text;
  m_thirdText = thirdText;
  m_popupKind = popupKind;
  m_popup = 1;
}

BOOL CMessageDlg::OnInitDialog() {
  CCommonDlg::OnInitDialog();
  CRect client;
  GetClientRect(&client);
  const int width = client.Width();
  // Small enough to fit the pop-up as well, where it moves to (10, 50).
  dlg::MakeLabel(m_message, m_text, CRect(20, 45, 240, 95), this, dlg::kIdMessageText);
  dlg::MakeLabel(m_prompt, m_text, CRect(20, 40, width - 20, 58), this, dlg::kIdInputPrompt);
  (void)m_input.Create(WS_CHILD | WS_TABSTOP | ES_AUTOHSCROLL, CRect(20, 64, width - 20, 86), this, dlg::kIdInputEdit);
  (void)m_ok.Create(u"确定"_s, WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 70, 24), this, IDOK);
  (void)m_cancel.Create(u"取消"_s, WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 70, 24), this, IDCANCEL);

  // Both labels hold the same text and one of them stays visible: the prompt line above the input,
  // or the larger message when there is no input.
  m_prompt.ShowWindow(SW_HIDE);
  SetWindowText(m_caption);
  SetCaption(m_caption, FALSE);
  if (m_inputMode) {
    m_input.ShowWindow(SW_SHOW);
    m_input.SetLimitText(dlg::kInputLimit);
    m_prompt.ShowWindow(SW_SHOW);
    m_message.ShowWindow(SW_HIDE);
  } else {
    m_input.ShowWindow(SW_HIDE);
  }
  // This has to come before PlacePopup, which shifts OK from the place given here and overrides
  // its text and Cancel's visibility.
  PlaceButtons();
  if (m_popup) PlacePopup();
  if (m_inputMode) (void)m_input.SetFocus();
  return TRUE;
}

void CMessageDlg::PlaceButtons() {
  m_ok.SetDefaultBitmaps();
  m_cancel.SetDefaultBitmaps();
  switch (m_kind) {
    // Only the texts differ from OK and Cancel. The control ids stay, so "是" still arrives as IDOK
    // and "否" as IDCANCEL.
    case dlg::kKindYesNo:
      m_ok.SetWindowText(u"是"_s);
      m_cancel.SetWindowText(u"否"_s);
      [[fallthrough]];
    case dlg::kKindOkCancel:
      dlg::PlaceButtons(*this, m_cancel, &m_ok);
      break;
    // Any kind other than the two above gets the single OK button.
    default:
      m_cancel.ShowWindow(SW_HIDE);
      dlg::PlaceButtons(*this, m_ok, nullptr);
      break;
  }
}

void CMessageDlg::PlacePopup() {
  // The first argument removes all extended style bits, so the window is left with just the two
  // added here.
  ModifyStyleEx(DWORD(-1), dlg::kExStaticEdge | WS_EX_TOOLWINDOW);
  m_cancel.ShowWindow(SW_HIDE);
  m_ok.SetWindowText(u"查看"_s);
  CRect window;
  GetWindowRect(&window);
  MoveWindow(dlg::PopupRect(dlg::TaskBarRect(), window.Size()));
  CRect ok;
  m_ok.GetWindowRect(&ok);
  ScreenToClient(&ok);
  // 20 pixels right and up, but never over the frame of the box, now 60 pixels narrower.
  CRect client;
  GetClientRect(&client);
  // With the default OK and Cancel layout, OK ends at 239 in the 320-wide box. Once the client is
  // 260 wide it can move min(20, 260 - 8 - 239) = 13 pixels and ends at 252. A negative result
  // would pull it left, back inside the frame.
  ok.OffsetRect(std::min<LONG>(20, client.right - kPopupFrame - ok.right), -20);
  m_ok.MoveWindow(ok);
  CRect text;
  m_message.GetWindowRect(&text);
  m_message.MoveWindow(10, 50, text.Width(), text.Height());
}

void CMessageDlg::OnOK() {
  // Other popup kinds, and boxes that are no pop-up, just close.
  if (m_popup && (m_popupKind == 1 || m_popupKind == 2)) {
    m_services->MarkQuestionsRead();
    m_services->ShowQuestionCentre(m_popupKind == 1 ? 1 : 0);
  }
  // Copied while the edit still has its window, so GetInputText works after the box has closed.
  m_result = m_input.GetWindowText();
  CDialog::OnOK();
}

BOOL CMessageDlg::PreTranslateMessage(MSG* msg) {
  // Enter is taken before the focused control handles it and counts as OK, even with the focus on
  // Cancel.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
    OnOK();
    return TRUE;
  }
  return CCommonDlg::PreTranslateMessage(msg);
}

BOOL CMessageDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(DWORD(wParam)) == dlg::kIdInputEdit && HIWORD(DWORD(wParam)) == EN_CHANGE) {
    m_input.Invalidate();
    return TRUE;
  }
  return CCommonDlg::OnCommand(wParam, lParam);
}

void CMessageDlg::ClosePopup() {
  if (m_popup) OnCancel();
  // A window timer repeats until it is killed, so the first firing has to stop it.
  KillTimer(dlg::kPopupTimer);
  // Without DeleteOnClose the object belongs to its owner, who may show it again.
  if (!m_deleteOnClose) return;
  DestroyWindow();
  // Deleted once the timer's message has been handled and no nested loop it owns runs.
  port::PostToMain(QCoreApplication::instance(), [this](QCoreApplication&) { port::ui::DeleteLater(this); });
}

LRESULT CMessageDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (wParam == dlg::kPopupTimer) {
        ClosePopup();
        return 0;
      }
      break;
    case WM_SHOWWINDOW:
      return port::ui::AfterBase(CCommonDlg::WindowProc(message, wParam, lParam), [&] {
        // The message comes on hiding as well as on showing, and setting the same timer id again
        // restarts the period. A notice that was hidden by its button therefore still reaches
        // ClosePopup, where a heap object gets deleted.
        if (m_popup) SetTimer(dlg::kPopupTimer, dlg::kPopupLifeMs);
      });
    default:
      break;
  }
  return CCommonDlg::WindowProc(message, wParam, lParam);
}
