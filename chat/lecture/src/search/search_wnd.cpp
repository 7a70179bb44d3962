/*
 * Runs the member search box: an edit with clear and enter buttons over a bitmap. Changes in the
 * edit arrive in OnCommand, pass through OnEditChanged and leave as kMsgMemberSearch to the
 * parent, which does the searching. The enter button bypasses the parent and sends a key to the
 * edit's notify window. CreateMemberSearch ties box, result list and panel together, and must run
 * before that button has a list to reach.
 */
#include "search/search_wnd.h"

#include "lookkit/drawing.h"
#include "port/ui/after_base.h"
#include "search/search_messages.h"
#include "storage/config.h"
#include "widgetry/messages.h"
#include "widgetry/search_list.h"

using namespace Qt::StringLiterals;
using namespace lecture;

namespace {

constexpr COLORREF kEditText = 0x777778;
// COLORREF is 0x00BBGGRR, so this is red 0x64, green 0x68 and blue 0x7A.
constexpr COLORREF kEditBackground = 0x7A6864;
constexpr int kTextLimit = 255;

}  // namespace

CSearchWnd::CSearchWnd() : m_editBrush(kEditBackground) {
  // The system's default interface font on a Chinese desktop.
  (void)m_font.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, u"宋体"_s);
}

CSearchWnd::~CSearchWnd() {
  // Destroyed here, while the child controls and the font they use are still alive.
  if (m_hWnd) DestroyWindow();
}

BOOL CSearchWnd::Create(CWnd* parent, const RECT& rect) {
  return CreateEx(0, u"CSearchWnd"_s, u"SelectEdit"_s, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect, parent,
                  kSearchBoxId);
}

LRESULT CSearchWnd::OnCreate() {
  m_edit.SetPlaceholder(kPlaceholder);
  // Without the edit the box is useless, so -1 makes the window's creation fail; the results of
  // creating the buttons are ignored.
  if (!m_edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(), this, kSearchEditId)) return -1;
  m_edit.SetFont(&m_font);
  m_edit.SetLimitText(kTextLimit);
  (void)m_clear.Create(QString(), WS_CHILD, CRect(), this, kSearchClearId);
  m_clear.SetBitmaps(lookkit::SkinPath(u"chat\\clear-n.bmp"_s), lookkit::SkinPath(u"chat\\clear-h.bmp"_s),
                     lookkit::SkinPath(u"chat\\clear-d.bmp"_s));
  (void)m_enter.Create(QString(), WS_CHILD, CRect(), this, kSearchEnterId);
  m_enter.SetBitmaps(lookkit::SkinPath(u"chat\\enter-n.bmp"_s), lookkit::SkinPath(u"chat\\enter-h.bmp"_s),
                     lookkit::SkinPath(u"chat\\enter-d.bmp"_s));
  (void)m_magnifier.Create(QString(), WS_CHILD | WS_VISIBLE, CRect(0, 0, 16, 16), this, kSearchMagnifierId);
  m_magnifier.SetHasHand(FALSE);
  m_magnifier.SetBitmaps(lookkit::SkinPath(u"Main\\lsearch-n.bmp"_s), lookkit::SkinPath(u"Main\\lsearch-h.bmp"_s),
                         lookkit::SkinPath(u"Main\\lsearch-d.bmp"_s));
  m_magnifier.MoveWindow(0, 0, 16, 16);
  (void)m_background.LoadFromFile(lookkit::SkinPath(u"Chat\\Search.bmp"_s), std::nullopt);
  Layout();
  (void)m_tip.AddTip(m_hWnd, nullptr, DOR::LoadStringW(u"MainSearchTip"_s), m_hWnd, 0);
  return 0;
}

void CSearchWnd::Layout() {
  // A WM_SIZE may come before OnCreate has made the edit; OnCreate calls Layout itself once the
  // children exist.
  if (!m_edit.GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  const int buttonHeight = client.Height() - 22;
  // In a client area of 200 by 42 the edit covers x 6 to 145, clear 146 to 167 and enter 168 to
  // 195, leaving one pixel between neighbours. The edit is then 19 high and the two buttons 20.
  m_edit.MoveWindow(client.left + 6, client.top + 10, client.Width() - 61, client.Height() - 23);
  m_clear.MoveWindow(client.right - 54, client.top + 8, 21, buttonHeight);
  m_enter.MoveWindow(client.right - 32, client.top + 8, 27, buttonHeight);
  m_magnifier.MoveTo(client.right, client.top + 42);
}

void CSearchWnd::ShowTypingButtons(bool shown) {
  m_clear.ShowWindow(shown ? SW_SHOW : SW_HIDE);
  m_enter.ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

LRESULT CSearchWnd::Report(WPARAM wParam, LPARAM lParam) {
  CWnd* parent = GetParent();
  // SendMessage returns after the parent has handled the message, so a text pointer in wParam need
  // only live that long. Without a parent the answer is 0.
  return parent ? parent->SendMessage(kMsgMemberSearch, wParam, lParam) : 0;
}

void CSearchWnd::OnEditChanged() {
  // This copy owns the buffer whose address is reported below, so it must outlive that call.
  const QString text = m_edit.GetWindowText();
  if (text.isEmpty()) {
    (void)Report(0, kSearchEmptied);
    ShowTypingButtons(false);
    return;
  }
  // The placeholder is real text in the edit, so it has to be recognised by comparison or the
  // parent would be asked to search for it.
  if (text == kPlaceholder) {
    ShowTypingButtons(false);
    return;
  }
  (void)Report(reinterpret_cast<WPARAM>(text.utf16()), kSearchText);
  ShowTypingButtons(true);
  (void)m_edit.SetFocus();
}

BOOL CSearchWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  const WORD id = LOWORD(DWORD(wParam));
  const WORD code = HIWORD(DWORD(wParam));
  switch (id) {
    case kSearchEditId:
      if (code == EN_CHANGE) OnEditChanged();
      if (code == EN_KILLFOCUS) (void)Report(0, kSearchFocusLost);
      return TRUE;
    case kSearchClearId:
      m_edit.SetWindowText(QString());
      (void)m_edit.SetFocus();
      return TRUE;
    case kSearchEnterId:
      // The list gets the button press as a Return key. With no list attached the press does
      // nothing but still counts as handled.
      if (HWND list = m_edit.NotifyWnd()) (void)::SendMessage(list, widgetry::kMsgSearchKey, VK_RETURN, 0);
      return TRUE;
    case kSearchMagnifierId:
      (void)Report(0, kSearchMagnifier);
      return TRUE;
    default:
      return CWnd::OnCommand(wParam, lParam);
  }
}

BOOL CSearchWnd::PreTranslateMessage(MSG* msg) {
  // The tip sees the message before it is dispatched; whether it is consumed is left to the base
  // class.
  if (msg) m_tip.Active(msg);
  return CWnd::PreTranslateMessage(msg);
}

const CBrush* CSearchWnd::OnCtlColor(CDC* dc, CWnd* control, UINT kind) {
  // Other controls and other kinds keep the base colours. The returned brush is a member, so it
  // stays valid after the call.
  if (kind != CTLCOLOR_EDIT || control != &m_edit) return CWnd::OnCtlColor(dc, control, kind);
  dc->SetTextColor(kEditText);
  dc->SetBkMode(TRANSPARENT);
  return &m_editBrush;
}

LRESULT CSearchWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const LRESULT created = CWnd::WindowProc(message, wParam, lParam);
      // The base class creates first; a -1 from either step is passed on and stops the creation.
      return created == -1 ? -1 : OnCreate();
    }
    case WM_SIZE:
      // The children are placed after the base class has handled the new size.
      return port::ui::AfterBase(CWnd::WindowProc(message, wParam, lParam), [&] { Layout(); });
    case WM_PAINT: {
      auto* dc = reinterpret_cast<CDC*>(wParam);
      CRect client;
      GetClientRect(&client);
      if (dc && !m_background.IsNull()) dc->DrawBitmap(client, m_background);
      return 0;
    }
    case WM_SETCURSOR:
      ::SetCursor(LoadCursor(nullptr, IDC_ARROW));
      return TRUE;
    // The text is passed straight to the parent and the edit keeps its own. The incoming lParam is
    // dropped for kSearchText, which is how the parent tells a search from the other reports.
    case kMsgMemberSearch:
      ShowTypingButtons(true);
      return Report(wParam, kSearchText);
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

namespace lecture {

namespace {
constexpr DWORD kListStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_VSCROLL;
// Exchanged below for WS_EX_TOOLWINDOW, which keeps the popup list off the taskbar.
constexpr DWORD kAppWindow = 0x00040000;  // WS_EX_APPWINDOW
}  // namespace

// False means the box itself could not be made. If only the list fails the result is still true,
// and the box is left without a notify window.
bool CreateMemberSearch(CWnd* panel, const RECT& rect, CSearchWnd& box, CSearchList& list) {
  if (!box.Create(panel, rect)) return false;
  box.ShowWindow(SW_HIDE);
  box.Edit().SetWindowText(CSearchWnd::kPlaceholder);
  if (list.CreateEx(0, u"CSearchList"_s, QString(), kListStyle, CRect(), &box, 0)) {
    // Two separate links: the list gets the panel as its message window, while the edit gets the
    // list for its keys.
    list.SetMsgWnd(panel ? panel->m_hWnd : nullptr);
    box.Edit().SetNotifyWnd(list.m_hWnd);
    (void)list.ModifyStyleEx(kAppWindow, WS_EX_TOOLWINDOW);
  }
  return true;
}

}  // namespace lecture
