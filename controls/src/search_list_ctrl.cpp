/*
 * Shows search results in an owner-drawn list with its own header and skinned scroll bar, marking
 * the searched text in red in the first column. Creation runs the base first, then attaches the
 * header, loads the selection picture and sets up the bar. From then on the control reports loss
 * of focus, Return and label clicks to its parent as messages and leaves the reaction to it.
 * Hovering selects a row, and drawing compares each first-column text with m_highlight.
 */
#include "widgetry/search_list_ctrl.h"

#include <QApplication>
#include <QScrollBar>
#include <QWidget>

#include "lookkit/drawing.h"
#include "port/ui/after_base.h"
#include "port/ui/commctrl.h"
#include "search_header_ctrl.h"
#include "widgetry/messages.h"
#include "widgetry/skin_bar.h"

using namespace Qt::StringLiterals;
using namespace widgetry;

namespace {

constexpr COLORREF kPlain = RGB(9, 22, 47);
constexpr COLORREF kRed = RGB(228, 35, 35);
// Notification codes are unsigned, so the cast gives the negative number the form in which
// header->code holds it.
constexpr UINT kHdnBeginTrackA = UINT(-306);

// The window object that holds a widget, looking up through its parents.
CWnd* WindowHolding(QWidget* widget) {
  for (QWidget* w = widget; w; w = w->parentWidget())
    if (CWnd* window = port::ui::WindowOf(w)) return window;
  return nullptr;
}

}  // namespace

namespace widgetry {

// Finds the first stretch of `text` that spells `pattern` when spaces in between are passed over,
// and returns it with those spaces: "A B C" and "AB" give "A B". Case counts. The search also
// starts at spaces, so " AB" is returned with its leading space. An empty pattern or no match
// gives an empty string.
QString SpaceTolerantMatch(const QString& text, const QString& pattern) {
  if (pattern.isEmpty()) return {};
  for (qsizetype start = 0; start < text.size(); ++start) {
    qsizetype t = start;
    qsizetype p = 0;
    while (t < text.size() && p < pattern.size()) {
      if (text[t] == pattern[p]) {
        ++p;
      } else if (text[t] != u' ') {
        break;
      }
      ++t;
    }
    if (p == pattern.size()) return text.mid(start, t - start);
  }
  return {};
}

}  // namespace widgetry

CSearchListCtrl::CSearchListCtrl() : m_header(std::make_unique<CSearchHeaderCtrl>()) { UseHeader(m_header.get()); }

// The window is destroyed before the members go, as the list holds a plain pointer to the header
// that m_header owns.
CSearchListCtrl::~CSearchListCtrl() {
  if (m_hWnd) DestroyWindow();
  m_selectedBackground.DeleteObject();
  m_words.clear();
}

void CSearchListCtrl::PreSubclassWindow() {
  CListCtrl::PreSubclassWindow();
  SubclassHeaderControl();
}

void CSearchListCtrl::SubclassHeaderControl() { UseHeader(m_header.get()); }

void CSearchListCtrl::InitCtrl() {
  SetBkColor(0xFFFFFF);
  (void)m_selectedBackground.LoadFromFile(
      lookkit::SkinPath(u"Stock\\Search\\SelfStockSearchListCtrl_ItemBkGround.bmp"_s));
}

void CSearchListCtrl::MeasureItem(MEASUREITEMSTRUCT* item) {
  if (item) item->itemHeight = kRowHeight;
}

QScrollBar* CSearchListCtrl::CreateVerticalScrollBar(QWidget* parent) { return CreateSkinBar(parent); }

void CSearchListCtrl::_InitCustomScroll() { EnsureScrollBarSkin(); }

LRESULT CSearchListCtrl::OnCustomScrollDraw(NMHDR* header, LRESULT* result) {
  return ForwardScrollCustomDraw(header, result) ? TRUE : FALSE;
}

BOOL CSearchListCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  // Returning 1 for the start of a divider drag forbids it, so the column widths stay fixed. Both
  // the wide and the ANSI code are caught, as either may be sent.
  if (header && (header->code == HDN_BEGINTRACKW || header->code == kHdnBeginTrackA)) {
    if (result) *result = 1;
    return TRUE;
  }
  return CListCtrl::OnNotify(wParam, lParam, result);
}

LRESULT CSearchListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const LRESULT created = CListCtrl::WindowProc(message, wParam, lParam);
      // A result of -1 means that creation failed, so there is no control to set up.
      if (created == -1) return created;
      SubclassHeaderControl();
      InitCtrl();
      _InitCustomScroll();
      return created;
    }
    case WM_NOTIFY: {
      LRESULT result = 0;
      if (OnCustomScrollDraw(reinterpret_cast<NMHDR*>(lParam), &result)) return result;
      if (OnNotify(wParam, lParam, &result)) return result;
      return CListCtrl::WindowProc(message, wParam, lParam);
    }
    case WM_KILLFOCUS:
      return port::ui::AfterBase(CListCtrl::WindowProc(message, wParam, lParam), [&] {
        // The parent learns which window object took the focus and can decide whether to close the
        // list. The value is null if no widget of this application has the focus.
        CWnd* next = WindowHolding(QApplication::focusWidget());
        if (CWnd* parent = GetParent()) parent->SendMessage(kMsgListFocusLost, reinterpret_cast<WPARAM>(next), 0);
      });
    case WM_KEYDOWN:
      if (wParam == VK_RETURN && IsWindowVisible())
        if (CWnd* parent = GetParent()) parent->SendMessage(kMsgListEnter, 0, 0);
      return CListCtrl::WindowProc(message, wParam, lParam);
    case WM_MOUSEMOVE: {
      LVHITTESTINFO hit;
      hit.pt = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      const int index = HitTest(&hit);
      // Hovering moves the selection; over empty space the last row stays selected.
      if (index >= 0) SetItemState(index, LVIS_SELECTED, LVIS_SELECTED);
      return CListCtrl::WindowProc(message, wParam, lParam);
    }
    case WM_LBUTTONDOWN: {
      LVHITTESTINFO hit;
      hit.pt = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      const int index = SubItemHitTest(&hit);
      // Only a hit on the label counts as a click on an item.
      if (index >= 0 && (hit.flags & LVHT_ONITEMLABEL))
        if (CWnd* parent = GetParent()) parent->SendMessage(kMsgListClick, WPARAM(index), 0);
      return CListCtrl::WindowProc(message, wParam, lParam);
    }
    default:
      return CListCtrl::WindowProc(message, wParam, lParam);
  }
}

void CSearchListCtrl::DrawItem(DRAWITEMSTRUCT* item) {
  if (!item || !item->hDC) return;
  CDC* dc = item->hDC;
  const int row = int(item->itemID);
  const CRect rowRect(item->rcItem);
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  const DWORD data = DWORD(GetItemData(row));
  if (selected) {
    if (!m_selectedBackground.IsNull()) dc->DrawBitmap(rowRect, m_selectedBackground);
  } else {
    dc->FillSolidRect(rowRect, GetBkColor());
  }
  CFont font;
  (void)font.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, u"宋体"_s);
  CFont* previous = dc->SelectObject(&font);
  dc->SetBkMode(TRANSPARENT);
  const int columns = m_header ? m_header->GetItemCount() : 0;
  // The pattern is put in capitals but the cell text isn't, so the letters match only where the
  // text has capitals.
  const QString pattern = m_highlight.toUpper();
  for (int column = 0; column < columns; ++column) {
    CRect cell;
    if (!GetSubItemRect(row, column, LVIR_LABEL, cell)) break;
    const QString text = GetItemText(row, column);
    const int fontHeight = dc->GetTextExtent(u"国"_s).cy;
    // Centres the text by moving the cell down: a height of 20 and a font of 12 give 4 pixels.
    cell.OffsetRect(0, (cell.Height() - fontHeight) / 2);
    // The selected row's picture is light: its text stays dark.
    const COLORREF plain = kPlain;
    if (column != 0) {
      dc->SetTextColor(plain);
      dc->DrawText(text, &cell, DT_CENTER | DT_NOPREFIX);
    } else if (text.contains(pattern)) {
      DrawHighlightText(dc, text, pattern, cell);
    } else {
      const QString piece = SpaceTolerantMatch(text, pattern).toUpper();
      // DrawHighlightText looks for the piece in capitals, so it is used only if the text holds it
      // in that form.
      if (!piece.isEmpty() && text.contains(piece)) {
        DrawHighlightText(dc, text, piece, cell);
      } else {
        dc->SetTextColor(plain);
        dc->DrawText(text, &cell, DT_NOPREFIX);
      }
    }
  }
  // The old font goes back before the local one is destroyed, as a font must not be deleted while
  // selected; the pen below is treated likewise.
  dc->SelectObject(previous);
  if (data == m_lastInSelf) {
    CPen red(0, 1, RGB(255, 0, 0));
    CPen* old = dc->SelectObject(&red);
    dc->MoveTo(rowRect.left, rowRect.bottom - 3);
    dc->LineTo(rowRect.right, rowRect.bottom - 3);
    dc->SelectObject(old);
  }
}

// Draws up to three pieces side by side, each starting where the measured width of the last one
// ended. The start centres the whole text: 60 pixels in a cell of 100 begin 20 from its left edge.
void CSearchListCtrl::DrawHighlightText(CDC* dc, const QString& text, const QString& highlight, const CRect& cell) {
  if (!dc) return;
  const CSize whole = dc->GetTextExtent(text);
  int x = cell.left + (cell.Width() - whole.cx) / 2;
  const int y = cell.top;
  const qsizetype found = text.indexOf(highlight.toUpper());
  const auto piece = [&](const QString& part, COLORREF colour) {
    if (part.isEmpty()) return;
    const CSize size = dc->GetTextExtent(part);
    dc->SetTextColor(colour);
    CRect box(x, y, x + size.cx, y + std::max(int(size.cy), int(whole.cy)));
    dc->DrawText(part, &box, DT_NOPREFIX | DT_SINGLELINE);
    x += size.cx;
  };
  if (found < 0) {
    piece(text, kPlain);
    return;
  }
  piece(text.left(found), kPlain);
  piece(text.mid(found, highlight.size()), kRed);
  piece(text.mid(found + highlight.size()), kPlain);
}
