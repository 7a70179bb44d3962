/*
 * Runs the stock search box and reports what happens in it to the parent. Changes in the edit and
 * clicks on the buttons reach OnCommand, which turns them into Notify calls, through TextChanged
 * or directly. The prompt is ordinary text inside the edit, so the code tells it from typed text
 * by comparing with kPrompt. CSearchEdit takes the prompt out on gaining the focus and puts
 * m_restoreText back when it is left empty; the box sets that field too, at creation and on
 * clearing.
 */
#include "panel/stock_search_ctrl.h"

#include "lookkit/drawing.h"
#include "port/ui/after_base.h"
#include "port/ui/commctrl.h"

using namespace Qt::StringLiterals;

LRESULT CSearchEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      // The base call is an argument, so it has finished before AfterBase starts.
      return port::ui::AfterBase(SelectEditBase::WindowProc(message, wParam, lParam), [&] {
        (void)m_background.LoadFromFile(lookkit::SkinPath(u"main\\searchStockEdit.bmp"_s));
      });
    case WM_ERASEBKGND: {
      auto* dc = reinterpret_cast<CDC*>(wParam);
      CRect client;
      GetClientRect(&client);
      if (dc && !m_background.IsNull()) {
        // Tiles the picture across: one 60 wide in a client 200 wide is drawn at 0, 60, 120 and
        // 180. The step is at least 1, so a picture of width 0 cannot stall the loop.
        for (int x = 0; x < client.right; x += std::max(1, m_background.Width()))
          dc->DrawBitmap(CRect(x, 0, x + m_background.Width(), client.bottom), m_background,
                         CRect(0, 0, m_background.Width(), std::min(int(client.bottom), m_background.Height())));
      }
      return TRUE;
    }
    case WM_SETFOCUS: {
      const QString text = GetWindowText();
      // Non-empty text is what comes back later: with 600000 in the edit, erasing it and leaving
      // brings 600000 back. The prompt is remembered in the same way before it is taken out.
      if (!text.isEmpty()) m_restoreText = text;
      if (text == CStockSearchCtrl::kPrompt) SetWindowText({});
      return SelectEditBase::WindowProc(message, wParam, lParam);
    }
    case WM_KILLFOCUS:
      return port::ui::AfterBase(SelectEditBase::WindowProc(message, wParam, lParam), [&] {
        // Restored before the parent is told, so that the parent finds the final text in the edit.
        if (GetWindowText().isEmpty()) SetWindowText(m_restoreText);
        NotifyParent(EN_KILLFOCUS);
      });
    default:
      return SelectEditBase::WindowProc(message, wParam, lParam);
  }
}

CStockSearchCtrl::CStockSearchCtrl() = default;

CStockSearchCtrl::~CStockSearchCtrl() {
  // Destroyed here, while the members still exist and messages still reach this class's
  // WindowProc.
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL CStockSearchCtrl::Create(CWnd* parent, const CRect& rect) {
  (void)m_left.LoadFromFile(lookkit::SkinPath(u"main\\Search_l.bmp"_s));
  (void)m_right.LoadFromFile(lookkit::SkinPath(u"main\\Search_r.bmp"_s));
  (void)m_middle.LoadFromFile(lookkit::SkinPath(u"main\\Search_m.bmp"_s));
  return CreateEx(0, u"StockSearchCtrl"_s, u"SelectEdit"_s, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect, parent, kId);
}

void CStockSearchCtrl::OnCreate() {
  m_edit.m_restoreText = kPrompt;
  m_edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(), this, kEditId);
  // The size is in tenths of a point, so 90 gives 9 points.
  m_font.CreatePointFont(90, {});
  m_edit.SetFont(&m_font);
  m_edit.SetLimitText(kTextLimit);
  // Clear and enter start without WS_VISIBLE and wait for text; the search button is shown at the
  // end of this method.
  m_clear.Create({}, WS_CHILD, CRect(), this, kClearId);
  m_clear.SetBitmaps(lookkit::SkinPath(u"chat\\clear-n.bmp"_s), lookkit::SkinPath(u"chat\\clear-h.bmp"_s),
                     lookkit::SkinPath(u"chat\\clear-d.bmp"_s));
  m_enter.Create({}, WS_CHILD, CRect(), this, kEnterId);
  m_enter.SetBitmaps(lookkit::SkinPath(u"chat\\enter-n.bmp"_s), lookkit::SkinPath(u"chat\\enter-h.bmp"_s),
                     lookkit::SkinPath(u"chat\\enter-d.bmp"_s));
  m_search.Create({}, WS_CHILD, CRect(), this, kSearchId);
  m_search.SetBitmaps(lookkit::SkinPath(u"Main\\lsearch-n.bmp"_s), lookkit::SkinPath(u"Main\\lsearch-h.bmp"_s),
                      lookkit::SkinPath(u"Main\\lsearch-d.bmp"_s));
  m_search.SetHasHand(FALSE);
  m_search.ShowWindow(SW_SHOW);
}

// The buttons are placed from the right edge. In a client 200 wide the edit spans 2 to 148, clear
// 149 to 170, enter 171 to 198 and search 181 to 199, so the last two overlap.
void CStockSearchCtrl::OnSize() {
  CRect client;
  GetClientRect(&client);
  const int height = client.Height() - 2;
  m_edit.MoveWindow(client.left + 2, client.top + 1, client.Width() - 54, height);
  m_clear.MoveWindow(client.right - 51, client.top + 1, 21, height);
  m_enter.MoveWindow(client.right - 29, client.top + 1, 27, height);
  m_search.MoveWindow(client.right - 19, client.top + 1, 18, height);
}

// A missing picture ends the drawing: the pieces after it are not drawn either.
void CStockSearchCtrl::PaintFrame(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  const CRect strips[] = {CRect(client.left, client.top, client.left + 2, client.bottom),
                          CRect(client.left + 2, client.top, client.right - 2, client.bottom),
                          CRect(client.right - 2, client.top, client.right, client.bottom)};
  const CBitmap* pictures[] = {&m_left, &m_middle, &m_right};
  for (int i = 0; i < 3; ++i) {
    if (pictures[i]->IsNull()) return;
    dc->DrawBitmap(strips[i], *pictures[i], CRect(0, 0, pictures[i]->Width(), pictures[i]->Height()));
  }
}

void CStockSearchCtrl::Notify(WPARAM text, LPARAM kind) {
  if (CWnd* parent = GetParent()) parent->SendMessage(UM_STOCK_SEARCH_NOTIFY, text, kind);
}

void CStockSearchCtrl::ShowTextButtons(bool show) {
  m_clear.ShowWindow(show ? SW_SHOW : SW_HIDE);
  m_enter.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CStockSearchCtrl::TextChanged() {
  const QString text = m_edit.GetWindowText();
  if (text.isEmpty()) {
    Notify(0, 2);
    ShowTextButtons(false);
    m_search.ShowWindow(SW_SHOW);
    m_clear.UpdateWindow();
    m_enter.UpdateWindow();
    Invalidate(TRUE);
  } else if (text != kPrompt) {
    // The pointer leads into the local `text`; the parent's handler runs within this call, while
    // the string is alive.
    Notify(reinterpret_cast<WPARAM>(text.utf16()), 1);
    ShowTextButtons(true);
    m_edit.SetFocus();
  } else {
    ShowTextButtons(false);
  }
}

BOOL CStockSearchCtrl::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const WORD code = HIWORD(wParam);
  if (id == kEditId && code == EN_KILLFOCUS) {
    Notify(0, 0);
    return TRUE;
  }
  if (id == kEditId && code == EN_CHANGE) {
    TextChanged();
    return TRUE;
  }
  if (code == BN_CLICKED) {
    switch (id) {
      case kClearId: {
        // Gaining the focus with the prompt empties the edit; an edit that kept the focus
        // (the click did not take it) is emptied the same way.
        const bool focused = CWnd::GetFocus() == &m_edit;
        // The prompt goes in first so that the focus handler remembers it; otherwise it would
        // remember the old text and bring it back.
        m_edit.SetWindowText(kPrompt);
        m_edit.SetFocus();
        if (focused) {
          m_edit.m_restoreText = kPrompt;
          m_edit.SetWindowText({});
        }
        return TRUE;
      }
      case kEnterId:
        // Reports the present text again, as if it had just been typed.
        TextChanged();
        return TRUE;
      case kSearchId:
        Notify(0, 3);
        return TRUE;
      default:
        break;
    }
  }
  return CWnd::OnCommand(wParam, lParam);
}

const CBrush* CStockSearchCtrl::OnCtlColor(CDC* dc, CWnd* control, UINT kind) {
  if (control != &m_edit) return CWnd::OnCtlColor(dc, control, kind);
  dc->SetTextColor(RGB(120, 119, 119));
  dc->SetBkMode(TRANSPARENT);
  // No brush: the edit shows its own background picture.
  return &m_hollow;
}

LRESULT CStockSearchCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return port::ui::AfterBase(CWnd::WindowProc(message, wParam, lParam), [&] { OnCreate(); });
    case WM_SIZE:
      OnSize();
      break;
    case WM_ERASEBKGND:
      if (auto* dc = reinterpret_cast<CDC*>(wParam)) PaintFrame(dc);
      return TRUE;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
