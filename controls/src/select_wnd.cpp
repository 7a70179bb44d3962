/*
 * Combines an edit, a tooltip and three buttons into a search box and reports its state to the
 * parent through kMsgSelectSearch. Changes in the edit arrive as EN_CHANGE in OnCommand, which
 * sorts them into empty, prompt or typed text, informs the parent and swaps the buttons. The edit
 * owns the search mode, and the parent gets it as part of the message's LPARAM. Keys go a separate
 * way, directly to the window given to SetMsgWnd.
 */
#include "widgetry/select_wnd.h"

#include <QLineEdit>

#include "lookkit/button_ex.h"
#include "lookkit/drawing.h"
#include "lookkit/tool_tip.h"
#include "port/ui/after_base.h"
#include "port/ui/commctrl.h"
#include "select_edit.h"
#include "storage/config.h"
#include "widgetry/messages.h"

using namespace Qt::StringLiterals;
using namespace widgetry;

namespace {

const QString kGroupPrompt = QStringLiteral("搜索已添加的群");

QString Skin(const QString& name) { return lookkit::SkinPath(name); }

}  // namespace

CSelectWnd::CSelectWnd()
    : m_search(std::make_unique<CButtonEx>()),
      m_clear(std::make_unique<CButtonEx>()),
      m_return(std::make_unique<CButtonEx>()),
      m_edit(std::make_unique<CSelectEdit>()),
      m_tip(std::make_unique<gToolTip>()),
      m_prompt(u"搜索已添加的群"_s) {
  (void)m_font.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, u"宋体"_s);
}

// The window is destroyed here in the body, while the edit, buttons and tooltip held by the
// members still exist.
CSelectWnd::~CSelectWnd() {
  if (m_hWnd) DestroyWindow();
}

BOOL CSelectWnd::Create(CWnd* parent, CRect rect, UINT id, WndType kind) {
  (void)m_background.LoadFromFile(Skin(u"main\\select.bmp"_s), std::nullopt);
  // Has to be set before CreateEx, because WM_CREATE runs OnCreate inside that call and the kind
  // chooses the bitmaps of the search button.
  m_kind = kind;
  return CreateEx(0, u"CSelectWnd"_s, u"SelectEdit"_s, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect, parent, id);
}

void CSelectWnd::SetMsgWnd(HWND window) { m_edit->SetNotifyWnd(window); }

void CSelectWnd::SetWindowTextW(const QString& text) { m_edit->SetWindowText(text); }

void CSelectWnd::GetWindowTextW(QString& text) const { text = m_edit->GetWindowText(); }

void CSelectWnd::SetFilter(const std::vector<std::string>& filter) {
  if (filter != m_filter) m_filter = filter;
}

int CSelectWnd::CurrentMode() const { return m_edit->GetMode(); }

// Builds the children during WM_CREATE. A failed edit returns -1, which makes the creation of the
// whole window fail; the results of creating the buttons are ignored.
LRESULT CSelectWnd::OnCreate() {
  // Seeds the remembered text, so that an edit focused while still empty can take its mode from
  // this prompt if it equals one of the loaded ones.
  m_edit->SetLastText(m_prompt);
  if (!m_edit->Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(), this, kEditId)) return -1;
  m_edit->SetFont(&m_font);
  m_edit->SetLimitText(255);
  if (QLineEdit* line = m_edit->GetLineEdit()) {
    QPalette palette = line->palette();
    palette.setColor(QPalette::Text, QColor(120, 119, 119));
    line->setPalette(palette);
  }
  (void)m_clear->Create(QString(), WS_CHILD, CRect(), this, kClearButtonId);
  m_clear->SetBitmaps(Skin(u"Main\\clear-n.bmp"_s), Skin(u"Main\\clear-h.bmp"_s), Skin(u"Main\\clear-d.bmp"_s));
  (void)m_return->Create(QString(), WS_CHILD, CRect(), this, kReturnButtonId);
  m_return->SetBitmaps(Skin(u"Main\\enter-n.bmp"_s), Skin(u"Main\\enter-h.bmp"_s), Skin(u"Main\\enter-d.bmp"_s));
  (void)m_search->Create(QString(), WS_CHILD, CRect(), this, kSearchButtonId);
  m_search->SetHasHand(FALSE);
  if (m_kind == WndType_Search) {
    m_search->SetBitmaps(Skin(u"Main\\lsearch-n.bmp"_s), Skin(u"Main\\lsearch-h.bmp"_s),
                         Skin(u"Main\\lsearch-d.bmp"_s));
  } else {
    const QString arrow = Skin(u"public\\combobox\\combo-h.bmp"_s);
    m_search->SetBitmaps(arrow, arrow, arrow);
  }
  m_search->ShowWindow(SW_SHOW);
  // Every child was created with an empty rectangle, so they get their first real positions here.
  OnSize();
  (void)m_tip->AddTip(m_hWnd, nullptr, DOR::LoadStringW(u"MainSearchTip"_s), kEditId, 0);
  return 0;
}

// Places the children from the right edge. In a client 200 wide and 24 high the edit covers x 2 to
// 150 and is 18 high, clear starts at 150, return at 172 and search at 181. Return and search may
// overlap, since ShowTypingButtons shows only one of them at a time.
void CSelectWnd::OnSize() {
  // A WM_SIZE can arrive before OnCreate has made the edit; there is nothing to place then.
  if (!m_edit->m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  m_edit->MoveWindow(client.left + 2, client.top + 3, client.Width() - 52, client.Height() - 6);
  m_return->MoveTo(client.right - 28, client.top);
  m_clear->MoveTo(client.right - 50, client.top);
  m_search->MoveTo(client.right - 19, client.top);
}

void CSelectWnd::ShowTypingButtons(bool typing) {
  m_clear->ShowWindow(typing ? SW_SHOW : SW_HIDE);
  m_return->ShowWindow(typing ? SW_SHOW : SW_HIDE);
  m_search->ShowWindow(typing ? SW_HIDE : SW_SHOW);
}

// Tells the parent what the edit now holds. Empty text sends a null pointer with 2, typed text
// sends its characters with mode + 3, which is 3 for contacts, 4 for groups and 5 for discussions.
void CSelectWnd::OnEnChangeEditSearchFirend() {
  const QString text = m_edit->GetWindowText();
  CWnd* parent = GetParent();
  if (text.isEmpty()) {
    if (parent) parent->SendMessage(kMsgSelectSearch, 0, 2);
    ShowTypingButtons(false);
    return;
  }
  // A prompt written back by the edit also raises EN_CHANGE. It must not be searched for, so it
  // only resets the buttons.
  const QString contactsPrompt = DOR::LoadStringW(u"MainSearchInfo"_s);
  if ((!contactsPrompt.isEmpty() && text == contactsPrompt) || text == kGroupPrompt ||
      text == u"搜索已添加的讨论组"_s) {
    ShowTypingButtons(false);
    return;
  }
  // The pointer refers to the local string and is valid only during this synchronous call; a
  // parent that needs the text later has to copy it. Text with a semicolon is not sent, but the
  // typing buttons still appear.
  if (!text.contains(u';') && parent)
    parent->SendMessage(kMsgSelectSearch, reinterpret_cast<WPARAM>(text.utf16()), LPARAM(CurrentMode()) + 3);
  ShowTypingButtons(true);
  m_edit->SetFocus();
}

void CSelectWnd::OnEnKillfocusEditMy() {
  if (CWnd* parent = GetParent()) parent->SendMessage(kMsgSelectSearch, 0, 0);
}

LRESULT CSelectWnd::OnShowSearch(WPARAM text, LPARAM) {
  if (CWnd* parent = GetParent()) parent->SendMessage(kMsgSelectSearch, text, LPARAM(CurrentMode()) + 3);
  ShowTypingButtons(true);
  return 0;
}

BOOL CSelectWnd::PreTranslateMessage(MSG* msg) {
  if (msg) m_tip->Active(msg);
  return CWnd::PreTranslateMessage(msg);
}

BOOL CSelectWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  const WORD id = LOWORD(DWORD(wParam));
  const WORD code = HIWORD(DWORD(wParam));
  if (id == kEditId && code == EN_CHANGE) {
    OnEnChangeEditSearchFirend();
    return TRUE;
  }
  if (id == kEditId && code == EN_KILLFOCUS) {
    OnEnKillfocusEditMy();
    return TRUE;
  }
  if (id == kClearButtonId && code == BN_CLICKED) {
    // Emptying the edit raises EN_CHANGE, so the parent message and the button swap come from the
    // empty branch of the change handler.
    m_edit->SetWindowText(QString());
    m_edit->SetFocus();
    return TRUE;
  }
  if (id == kReturnButtonId && code == BN_CLICKED) {
    // Sends what the edit sends for the Enter key, so button and key take the same path in the
    // target window.
    if (HWND target = m_edit->NotifyWnd()) ::SendMessage(target, kMsgSearchKey, VK_RETURN, 0);
    return TRUE;
  }
  if (id == kSearchButtonId && code == BN_CLICKED) return TRUE;
  return CWnd::OnCommand(wParam, lParam);
}

LRESULT CSelectWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const LRESULT created = CWnd::WindowProc(message, wParam, lParam);
      // The children are built only after the base class has accepted the creation.
      return created == -1 ? -1 : OnCreate();
    }
    case WM_PAINT: {
      auto* dc = reinterpret_cast<CDC*>(wParam);
      CRect client;
      GetClientRect(&client);
      if (dc && !m_background.IsNull()) dc->DrawBitmap(client, m_background);
      return 0;
    }
    case WM_SIZE:
      return port::ui::AfterBase(CWnd::WindowProc(message, wParam, lParam), [&] { OnSize(); });
    case WM_SETCURSOR:
      ::SetCursor(LoadCursor(nullptr, IDC_ARROW));
      return TRUE;
    case kMsgSelectSearch:
      return OnShowSearch(wParam, lParam);
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}
