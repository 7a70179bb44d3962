// The report list's mouse, keyboard, focus and scrolling.
#include <algorithm>
#include <utility>

#include <QApplication>
#include <QWidget>

#include "list_ctrl_private.h"

namespace {

POINT pointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

}  // namespace

LRESULT CListCtrl::inputMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      onButtonDown(message == WM_RBUTTONDOWN, wParam, pointOf(lParam));
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      onButtonUp(message == WM_RBUTTONUP, pointOf(lParam));
      return 0;
    case WM_LBUTTONDBLCLK:
      onDoubleClick(pointOf(lParam));
      return 0;
    case WM_MOUSEMOVE:
      onMouseMove(pointOf(lParam));
      return 0;
    case WM_MOUSELEAVE:
      if (m_hot >= 0) {
        m_hot = -1;
        Invalidate();
      }
      return 0;
    case WM_MOUSEWHEEL: {
      const int delta = SHORT(HIWORD(DWORD(wParam)));
      scrollTo(m_top - (delta / 120) * 3);
      return 0;
    }
    case WM_VSCROLL:
      onVScroll(LOWORD(DWORD(wParam)), SHORT(HIWORD(DWORD(wParam))));
      return 0;
    case WM_HSCROLL:
      onHScroll(LOWORD(DWORD(wParam)), SHORT(HIWORD(DWORD(wParam))));
      return 0;
    case WM_KEYDOWN:
      onKeyDown(wParam);
      return 0;
    case WM_KEYUP:
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      Invalidate();
      return 0;
    default:
      return kNotInput;
  }
}

void CListCtrl::onButtonDown(bool right, WPARAM keys, POINT point) {
  if (widget() && !widget()->hasFocus()) widget()->setFocus();
  LVHITTESTINFO hit;
  hit.pt = point;
  const int row = hitTest(&hit, false);
  m_pendingEdit = -1;
  if (row < 0) {
    if (!(keys & MK_CONTROL)) selectOnly(-1);
    return;
  }
  if (!right && hit.flags == LVHT_ONITEMSTATEICON && (m_exStyle & LVS_EX_CHECKBOXES)) {
    toggleCheck(row);
    return;
  }
  const Row& r = m_rows[std::size_t(row)];
  const bool wasCurrent = (r.state & (LVIS_SELECTED | LVIS_FOCUSED)) == (LVIS_SELECTED | LVIS_FOCUSED);
  if (right && (r.state & LVIS_SELECTED)) {
    setState(row, LVIS_FOCUSED, LVIS_FOCUSED);
    return;
  }
  if ((keys & MK_CONTROL) && !(GetStyle() & LVS_SINGLESEL)) {
    setState(row, (r.state & LVIS_SELECTED) ? 0 : LVIS_SELECTED, LVIS_SELECTED);
    setState(row, LVIS_FOCUSED, LVIS_FOCUSED);
  } else {
    moveFocus(row);
  }
  if (!right && wasCurrent && (GetStyle() & LVS_EDITLABELS) && hit.flags == LVHT_ONITEMLABEL) m_pendingEdit = row;
}

// A click is reported to the parent with the item and sub-item under it.
void CListCtrl::onButtonUp(bool right, POINT point) {
  NMLISTVIEW nm;
  LVHITTESTINFO hit;
  hit.pt = point;
  nm.iItem = hitTest(&hit, true);
  nm.iSubItem = hit.iSubItem;
  nm.ptAction = hit.pt;
  notify(&nm.hdr, right ? NM_RCLICK : NM_CLICK);
  const int pending = std::exchange(m_pendingEdit, -1);
  if (!right && pending >= 0 && pending == nm.iItem) EditLabel(pending);
}

void CListCtrl::onDoubleClick(POINT point) {
  m_pendingEdit = -1;
  NMLISTVIEW nm;
  LVHITTESTINFO hit;
  hit.pt = point;
  nm.iItem = hitTest(&hit, true);
  nm.iSubItem = hit.iSubItem;
  nm.ptAction = hit.pt;
  if (nm.iItem >= 0 && hit.flags == LVHT_ONITEMSTATEICON && (m_exStyle & LVS_EX_CHECKBOXES)) toggleCheck(nm.iItem);
  notify(&nm.hdr, NM_DBLCLK);
}

void CListCtrl::onMouseMove(POINT point) {
  if (!(m_exStyle & (LVS_EX_UNDERLINEHOT | LVS_EX_ONECLICKACTIVATE | LVS_EX_TWOCLICKACTIVATE))) return;
  LVHITTESTINFO hit;
  hit.pt = point;
  const int row = hitTest(&hit, false);
  if (row != m_hot) {
    m_hot = row;
    Invalidate();
  }
  TRACKMOUSEEVENT track;
  track.dwFlags = TME_LEAVE;
  track.hwndTrack = m_hWnd;
  TrackMouseEvent(&track);
}

void CListCtrl::onVScroll(UINT code, int position) {
  const int page = std::max(1, GetCountPerPage());
  switch (code) {
    case SB_LINEUP:
      scrollTo(m_top - 1);
      break;
    case SB_LINEDOWN:
      scrollTo(m_top + 1);
      break;
    case SB_PAGEUP:
      scrollTo(m_top - page);
      break;
    case SB_PAGEDOWN:
      scrollTo(m_top + page);
      break;
    case SB_TOP:
      scrollTo(0);
      break;
    case SB_BOTTOM:
      scrollTo(int(m_rows.size()));
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      scrollTo(position);
      break;
    default:
      break;
  }
}

void CListCtrl::onHScroll(UINT code, int position) {
  RECT client;
  GetClientRect(&client);
  const int limit = std::max(0, totalWidth() - rowsRight());
  int x = m_scrollX;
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
  m_scrollX = std::clamp(x, 0, limit);
  layoutHeader();
  Invalidate();
}

void CListCtrl::onKeyDown(WPARAM key) {
  const int focused = GetNextItem(-1, LVNI_FOCUSED);
  const int count = int(m_rows.size());
  const int page = std::max(1, GetCountPerPage());
  switch (key) {
    case VK_UP:
      moveFocus(std::max(0, focused - 1));
      break;
    case VK_DOWN:
      moveFocus(std::min(count - 1, focused + 1));
      break;
    case VK_HOME:
      moveFocus(0);
      break;
    case VK_END:
      moveFocus(count - 1);
      break;
    case VK_PRIOR:
      moveFocus(std::max(0, focused - page));
      break;
    case VK_NEXT:
      moveFocus(std::min(count - 1, focused + page));
      break;
    case VK_SPACE:
      if ((m_exStyle & LVS_EX_CHECKBOXES) && focused >= 0) toggleCheck(focused);
      break;
    case VK_F2:
      if ((GetStyle() & LVS_EDITLABELS) && focused >= 0) EditLabel(focused);
      break;
    default:
      break;
  }
}
