/*
 * Lays out, hit-tests, selects and paints a vertical list in which the selected item can have a
 * height of its own. Positions are worked out from the item count, the two heights and the
 * selection, less the offset of the shared scroll state, so no geometry is stored per item. A new
 * count, or a change between some selection and none, goes through UpdateContent, which hands the
 * new height to the scroll state. Painting and hit testing both start from GetVisibleRange, and
 * the arrow keys reach SelectItem through MoveFocus.
 */
#include "lists/my_base_list.h"

#include "lists/list_scroll_state.h"
#include "port/ui/after_base.h"
#include "port/ui/gdi.h"
#include "widgetry/paint_messages.h"

namespace homedeck::stock {

// The old state is released only while it still points here: another list may have attached to it
// since, and that link must stay.
void CMyBaseList::Attach(ListScrollState* state) {
  if (m_state && m_state->view == this) m_state->view = nullptr;
  m_state = state;
  if (m_state) m_state->view = this;
}

int CMyBaseList::ScrollY() const { return m_state ? m_state->VertPos() : 0; }

// Only items below the selected one are shifted by its height. With heights 10 and 20 and item 1
// selected, item 3 starts at (3 - 1) * 10 + 20 = 40.
int CMyBaseList::ItemTop(int index) const {
  if (m_selected < 0 || m_selected >= index) return index * m_itemHeight;
  return (index - 1) * m_itemHeight + m_selectedHeight;
}

int CMyBaseList::ItemHeight(int index) const { return index == m_selected ? m_selectedHeight : m_itemHeight; }

int CMyBaseList::ContentHeight() const {
  if (m_selected < 0) return m_itemHeight * m_count;
  return (m_count - 1) * m_itemHeight + m_selectedHeight;
}

void CMyBaseList::UpdateContent() {
  if (!m_state) return;
  m_state->contentWidth = 0;
  m_state->contentHeight = ContentHeight();
  m_state->UpdateScrollBars();
}

void CMyBaseList::SetItemCount(int count) {
  m_count = std::max(0, count);
  if (m_selected >= m_count) {
    m_selection.clear();
    m_selected = m_focus = -1;
  }
  UpdateContent();
  if (GetSafeHwnd()) Invalidate();
}

// Stores the heights without refreshing the scroll range, so set them before SetItemCount, which
// does refresh it.
void CMyBaseList::SetItemHeights(int normal, int selected) {
  m_itemHeight = normal;
  m_selectedHeight = selected;
}

bool CMyBaseList::GetItemRect(int index, CRect* rect) const {
  *rect = {};
  if (index < 0 || index >= m_count) return false;
  CRect client;
  if (GetSafeHwnd()) GetClientRect(&client);
  const int top = client.top + ItemTop(index) - ScrollY();
  *rect = CRect(client.left, top, client.right, top + ItemHeight(index));
  return true;
}

bool CMyBaseList::GetVisibleRange(int* first, int* last, const CRect* rect) const {
  CRect area;
  if (rect)
    area = *rect;
  else if (GetSafeHwnd())
    GetClientRect(&area);
  const int y = ScrollY();
  int firstFound = -1, lastFound = -1, bottom = 0;
  // Adds up heights until the bottom edge of the area is reached. With items of 10, nothing
  // selected, a scroll offset of 15 and an area from 0 to 30, item 1 (bottom 20) is the first past
  // 15 and item 4 (bottom 50) ends the walk at 45, giving 1 to 4.
  for (int i = 0; i < m_count && bottom < y + area.bottom; ++i) {
    bottom += ItemHeight(i);
    lastFound = i;
    if (firstFound < 0 && bottom > y + area.top) firstFound = i;
  }
  if (firstFound < 0 || lastFound < 0) return false;
  *first = firstFound;
  *last = lastFound;
  return true;
}

int CMyBaseList::HitTest(POINT point) const {
  int first = 0, last = -1;
  if (!GetVisibleRange(&first, &last)) return -1;
  for (int i = first; i <= last; ++i) {
    CRect item;
    if (GetItemRect(i, &item) && item.PtInRect(point)) return i;
  }
  return -1;
}

void CMyBaseList::InvalidateItems(int a, int b) {
  if (!GetSafeHwnd()) return;
  CRect first, second;
  const bool hasFirst = GetItemRect(a, &first);
  const bool hasSecond = GetItemRect(b, &second);
  if (!hasFirst && !hasSecond) return;
  if (!hasFirst) first = second;
  if (!hasSecond) second = first;
  const CRect both(std::min(first.left, second.left), std::min(first.top, second.top),
                   std::max(first.right, second.right), std::max(first.bottom, second.bottom));
  InvalidateRect(&both);
}

void CMyBaseList::SelectItem(int index, UINT flags) {
  const int old = m_selected;
  std::set<int> touched = m_selection;
  m_selected = m_focus = -1;
  m_selection.clear();
  if ((flags & 3) != 0 && index >= 0 && index < m_count) {
    m_selected = m_focus = index;
    m_selection.insert(index);
    touched.insert(index);
  }
  for (const int item : touched) InvalidateItems(item, item);
  // Moving the selection leaves the content height alone, so the scroll range needs no update;
  // only the items from the old to the new one shift.
  if (old >= 0 && m_selected >= 0) {
    // The union spans every item the selected height moved.
    InvalidateItems(old, m_selected);
    return;
  }
  if (old < 0 && m_selected < 0) return;
  // The selected item's own height changed the content's.
  UpdateContent();
  if (GetSafeHwnd()) Invalidate();
}

// With partial set, one edge inside the client area is enough. An item at least as tall as the
// client area is left where it is, since no offset could show it whole.
void CMyBaseList::EnsureVisible(int index, bool partial) {
  CRect item;
  if (!GetItemRect(index, &item) || !GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  const bool topInside = item.top >= client.top && item.top < client.bottom;
  const bool bottomInside = item.bottom >= client.top && item.bottom < client.bottom;
  const bool whole = item.top >= client.top && item.bottom <= client.bottom;
  if (((topInside || bottomInside) && partial) || whole || item.Height() >= client.Height()) return;
  if (!m_state) return;
  const int y = ScrollY();
  m_state->ScrollToPos(item.top < 0 ? y + item.top - client.top : y + item.bottom - client.bottom);
  Invalidate();
}

// A negative index means the current focus item, so Up on item 0 stays there. Down with no focus
// yields 0 and selects the first item; Down on the last item selects nothing new.
void CMyBaseList::MoveFocus(int index) {
  if (index < 0) index = m_focus;
  if (index >= 0 && index < m_count) SelectItem(index, 3);
  EnsureVisible(index, false);
  if (GetSafeHwnd() && GetFocus() != this) SetFocus();
}

int CMyBaseList::NextSelected(int& cursor) const {
  if (cursor < 0) cursor = 0;
  auto it = m_selection.begin();
  std::advance(it, std::min<size_t>(cursor, m_selection.size()));
  if (it == m_selection.end()) {
    cursor = 0;
    return -1;
  }
  ++cursor;
  return *it;
}

void CMyBaseList::Paint(CDC* dc) {
  CRect clip;
  dc->GetClipBox(&clip);
  if (clip.IsRectEmpty()) GetClientRect(&clip);
  DrawBackground(dc, clip);
  int first = 0, last = -1;
  if (GetVisibleRange(&first, &last, &clip)) {
    for (int i = first; i <= last; ++i) {
      DRAWITEMSTRUCT item;
      item.itemID = UINT(i);
      item.itemState = (i == m_focus ? 1u : 0u) | (m_selection.count(i) ? 2u : 0u);
      item.hDC = dc;
      CRect rect;
      GetItemRect(i, &rect);
      item.rcItem = rect;
      DrawItem(&item);
    }
  }
  DrawForeground(dc, clip);
}

LRESULT CMyBaseList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (const auto answer = widgetry::AnswerPaintMessages(message, wParam, [this](CDC* dc) { Paint(dc); }))
    return *answer;
  switch (message) {
    case WM_SIZE:
      return port::ui::AfterBase(CWnd::WindowProc(message, wParam, lParam), [&] {
        if (m_state) m_state->UpdateScrollBars();
      });
    case WM_MOUSEWHEEL:
      if (m_state && m_state->owner) {
        // The high word is read as signed so that turning the wheel the other way stays negative.
        m_state->Wheel(SHORT(HIWORD(DWORD(wParam))));
        return 0;
      }
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CMyBaseList::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->hwnd == m_hWnd && (msg->wParam == VK_UP || msg->wParam == VK_DOWN)) {
    MoveFocus(msg->wParam == VK_UP ? m_focus - 1 : m_focus + 1);
    return TRUE;
  }
  return CWnd::PreTranslateMessage(msg);
}

}  // namespace homedeck::stock
