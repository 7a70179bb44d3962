/*
 * Turns mouse, wheel, scroll bar and key messages into changes of the list's selection, focus,
 * check marks, scroll position and label editing. Answer picks the handler, and what must last
 * from one message to the next is kept in the list itself: m_pendingEdit links a button press to
 * its release, and m_hot links mouse moves to the pointer leaving. Handlers find the row under the
 * pointer by a hit test, where a negative row means none.
 */
#include "list_ctrl_input.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QWidget>

namespace {

POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

}  // namespace

// Handled messages return 0, so kNotInput is how the caller learns that a message was not taken
// here.
LRESULT CListCtrl::Input::Answer(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      OnButtonDown(message == WM_RBUTTONDOWN, wParam, PointOf(lParam));
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      OnButtonUp(message == WM_RBUTTONUP, PointOf(lParam));
      return 0;
    case WM_LBUTTONDBLCLK:
      OnDoubleClick(PointOf(lParam));
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(PointOf(lParam));
      return 0;
    case WM_MOUSELEAVE:
      if (m_list.m_hot >= 0) {
        m_list.m_hot = -1;
        m_list.Invalidate();
      }
      return 0;
    case WM_MOUSEWHEEL: {
      // The wheel distance is the signed high word, and each full 120 moves three rows. With m_top
      // at 10, a delta of 240 scrolls to row 4 and -120 to row 13.
      const int delta = SHORT(HIWORD(DWORD(wParam)));
      m_list.ScrollTo(m_list.m_top - (delta / 120) * 3);
      return 0;
    }
    case WM_VSCROLL:
      OnVScroll(LOWORD(DWORD(wParam)), SHORT(HIWORD(DWORD(wParam))));
      return 0;
    case WM_HSCROLL:
      OnHScroll(LOWORD(DWORD(wParam)), SHORT(HIWORD(DWORD(wParam))));
      return 0;
    case WM_KEYDOWN:
      OnKeyDown(wParam);
      return 0;
    case WM_KEYUP:
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      m_list.Invalidate();
      return 0;
    default:
      return kNotInput;
  }
}

void CListCtrl::Input::OnButtonDown(bool right, WPARAM keys, POINT point) {
  if (m_list.Widget() && !m_list.Widget()->hasFocus()) m_list.Widget()->setFocus();
  LVHITTESTINFO hit;
  hit.pt = point;
  const int row = m_list.HitTestRow(&hit, false);
  // Cleared before any of the early returns, so an edit armed by an earlier press cannot outlive
  // this one.
  m_list.m_pendingEdit = -1;
  if (row < 0) {
    if (!(keys & MK_CONTROL)) m_list.SelectOnly(-1);
    return;
  }
  // Returns before the selection code, so a press on the check box doesn't go on to select the row
  // or move the focus.
  if (!right && hit.flags == LVHT_ONITEMSTATEICON && (m_list.m_exStyle & LVS_EX_CHECKBOXES)) {
    m_list.ToggleCheck(row);
    return;
  }
  const Row& r = m_list.m_rows[std::size_t(row)];
  // Must be read before the calls below change the row's state. Taken later, the very click that
  // selects a row would count as a click on the current row and arm a label edit.
  const bool wasCurrent = (r.state & (LVIS_SELECTED | LVIS_FOCUSED)) == (LVIS_SELECTED | LVIS_FOCUSED);
  // A right press on a selected row only moves the focus, which keeps a multiple selection whole.
  if (right && (r.state & LVIS_SELECTED)) {
    m_list.SetRowState(row, LVIS_FOCUSED, LVIS_FOCUSED);
    return;
  }
  // Ctrl flips this row's selection and leaves the other rows to themselves. In a single-selection
  // list it is ignored, and the press acts like a plain one.
  if ((keys & MK_CONTROL) && !(m_list.GetStyle() & LVS_SINGLESEL)) {
    m_list.SetRowState(row, (r.state & LVIS_SELECTED) ? 0 : LVIS_SELECTED, LVIS_SELECTED);
    m_list.SetRowState(row, LVIS_FOCUSED, LVIS_FOCUSED);
  } else {
    m_list.MoveFocus(row);
  }
  // The edit is only armed here; OnButtonUp starts it if the button is released over the same row.
  if (!right && wasCurrent && (m_list.GetStyle() & LVS_EDITLABELS) && hit.flags == LVHT_ONITEMLABEL)
    m_list.m_pendingEdit = row;
}

// A click is reported to the parent with the item and sub-item under it.
void CListCtrl::Input::OnButtonUp(bool right, POINT point) {
  LVHITTESTINFO hit;
  NMLISTVIEW nm = ClickAt(point, hit);
  m_list.Notify(&nm.hdr, right ? NM_RCLICK : NM_CLICK);
  // Any release uses up the pending edit, even a right one or one over another row. Pressed on row
  // 4 and released on row 5, the label is not opened.
  const int pending = std::exchange(m_list.m_pendingEdit, -1);
  if (!right && pending >= 0 && pending == nm.iItem) m_list.EditLabel(pending);
}

void CListCtrl::Input::OnDoubleClick(POINT point) {
  // Without this, the release that follows a double click could still open the label for editing.
  m_list.m_pendingEdit = -1;
  LVHITTESTINFO hit;
  NMLISTVIEW nm = ClickAt(point, hit);
  // The second press of a quick pair arrives as a double click instead of a button press, so the
  // check box is toggled here too, before the parent is notified.
  if (nm.iItem >= 0 && hit.flags == LVHT_ONITEMSTATEICON && (m_list.m_exStyle & LVS_EX_CHECKBOXES))
    m_list.ToggleCheck(nm.iItem);
  m_list.Notify(&nm.hdr, NM_DBLCLK);
}

// The hit test fills in hit, so the sub-item is read after it, and callers can go on to use
// hit.flags.
NMLISTVIEW CListCtrl::Input::ClickAt(POINT point, LVHITTESTINFO& hit) {
  hit.pt = point;
  NMLISTVIEW nm;
  nm.iItem = m_list.HitTestRow(&hit, true);
  nm.iSubItem = hit.iSubItem;
  nm.ptAction = hit.pt;
  return nm;
}

void CListCtrl::Input::OnMouseMove(POINT point) {
  if (!(m_list.m_exStyle & (LVS_EX_UNDERLINEHOT | LVS_EX_ONECLICKACTIVATE | LVS_EX_TWOCLICKACTIVATE))) return;
  LVHITTESTINFO hit;
  hit.pt = point;
  const int row = m_list.HitTestRow(&hit, false);
  // Moves within one row cause no repaint.
  if (row != m_list.m_hot) {
    m_list.m_hot = row;
    m_list.Invalidate();
  }
  // A leave request is used up once WM_MOUSELEAVE has been delivered, so it is renewed on each
  // move; otherwise a row could stay hot after the pointer has gone.
  TRACKMOUSEEVENT track;
  track.dwFlags = TME_LEAVE;
  track.hwndTrack = m_list.m_hWnd;
  TrackMouseEvent(&track);
}

void CListCtrl::Input::OnVScroll(UINT code, int position) {
  // At least one row, so that paging still moves when no full row fits in the view.
  const int page = std::max(1, m_list.GetCountPerPage());
  switch (code) {
    case SB_LINEUP:
      m_list.ScrollTo(m_list.m_top - 1);
      break;
    case SB_LINEDOWN:
      m_list.ScrollTo(m_list.m_top + 1);
      break;
    case SB_PAGEUP:
      m_list.ScrollTo(m_list.m_top - page);
      break;
    case SB_PAGEDOWN:
      m_list.ScrollTo(m_list.m_top + page);
      break;
    case SB_TOP:
      m_list.ScrollTo(0);
      break;
    case SB_BOTTOM:
      m_list.ScrollTo(int(m_list.m_rows.size()));
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      m_list.ScrollTo(position);
      break;
    default:
      break;
  }
}

void CListCtrl::Input::OnHScroll(UINT code, int position) {
  RECT client;
  m_list.GetClientRect(&client);
  // The limit is 0 when the columns fit. With 500 pixels of columns and RowsRight at 300 it is
  // 200, so a step of 8 from 196 stops at 200.
  const int limit = std::max(0, m_list.TotalWidth() - m_list.RowsRight());
  int x = m_list.m_scrollX;
  switch (code) {
    case SB_LINEUP:
      x -= 8;
      break;
    case SB_LINEDOWN:
      x += 8;
      break;
    case SB_PAGEUP:
      x -= client.right;
      break;
    case SB_PAGEDOWN:
      x += client.right;
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      x = position;
      break;
    default:
      break;
  }
  m_list.m_scrollX = std::clamp(x, 0, limit);
  // The header is laid out again after m_scrollX changes, to keep the headings above their
  // columns.
  m_list.LayoutHeader();
  m_list.Invalidate();
}

void CListCtrl::Input::OnKeyDown(WPARAM key) {
  // This is -1 when no row has the focus, so Up and Down then both go to row 0 of a filled list,
  // while Space and F2 do nothing.
  const int focused = m_list.GetNextItem(-1, LVNI_FOCUSED);
  const int count = int(m_list.m_rows.size());
  const int page = std::max(1, m_list.GetCountPerPage());
  switch (key) {
    case VK_UP:
      m_list.MoveFocus(std::max(0, focused - 1));
      break;
    case VK_DOWN:
      m_list.MoveFocus(std::min(count - 1, focused + 1));
      break;
    case VK_HOME:
      m_list.MoveFocus(0);
      break;
    case VK_END:
      m_list.MoveFocus(count - 1);
      break;
    case VK_PRIOR:
      m_list.MoveFocus(std::max(0, focused - page));
      break;
    case VK_NEXT:
      // Stops at the last row: with 25 rows, focus on 20 and a page of 10, the focus goes to 24.
      m_list.MoveFocus(std::min(count - 1, focused + page));
      break;
    case VK_SPACE:
      if ((m_list.m_exStyle & LVS_EX_CHECKBOXES) && focused >= 0) m_list.ToggleCheck(focused);
      break;
    case VK_F2:
      if ((m_list.GetStyle() & LVS_EDITLABELS) && focused >= 0) m_list.EditLabel(focused);
      break;
    default:
      break;
  }
}
