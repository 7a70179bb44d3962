// Mouse, keyboard, scrolling and the timers of the contact list.
#include <algorithm>

#include <QGuiApplication>
#include <QScrollBar>
#include <QStyleHints>
#include <QWidget>

#include "homedeck/contact_list_ctrl.h"
#include "lookkit/scroll_skin.h"
#include "port/ui/commctrl.h"
#include "port/ui/gdi.h"
#include "port/ui/tooltip.h"

namespace {

constexpr int kDragEdge = 20;

POINT pointOf(LPARAM lParam) { return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

}  // namespace

LRESULT CContactListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return onCreate();
    case WM_PAINT:
      onPaint(reinterpret_cast<CDC*>(wParam));
      return 0;
    case WM_ERASEBKGND:
      return TRUE;
    case WM_SIZE:
    case WM_KEYDOWN:
      return 0;
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (header && header->code == NM_COOLSB_CUSTOMDRAW)
        return HandleCustomDraw(0, reinterpret_cast<NMCSBCUSTOMDRAW*>(header));
      break;
    }
    case WM_TIMER:
      onTimer(UINT_PTR(wParam));
      return 0;
    case WM_LBUTTONDOWN:
      onLButtonDown(pointOf(lParam));
      return 0;
    case WM_LBUTTONDBLCLK:
      onLButtonDblClk(pointOf(lParam));
      return 0;
    case WM_LBUTTONUP:
      onLButtonUp(pointOf(lParam));
      return 0;
    case WM_RBUTTONUP:
      onRButtonUp(pointOf(lParam));
      return 0;
    case WM_MOUSEMOVE:
      onMouseMove(wParam, pointOf(lParam));
      return 0;
    case WM_MOUSEHOVER:
      onMouseHover(pointOf(lParam));
      return 0;
    case WM_MOUSELEAVE:
      onMouseLeave();
      return 0;
    case WM_MOUSEWHEEL:
      onWheel(SHORT(HIWORD(DWORD(wParam))));
      return 0;
    case WM_VSCROLL:
      onVScroll(LOWORD(DWORD(wParam)), SHORT(HIWORD(DWORD(wParam))));
      return 0;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void CContactListCtrl::onTimer(UINT_PTR id) {
  if (id == kDragTimer) {
    KillTimer(kDragTimer);
    m_dragging = true;
  } else if (id == m_clickTimer && id != 0) {
    KillTimer(m_clickTimer);
    m_clickTimer = 0;
    if (!m_doubleClicked && IsValidItem(m_clickFolder, m_clickItem))
      OnItemClick(m_clickPoint.x, m_clickPoint.y, m_clickFolder, m_clickItem);
  } else if (id == kMiniBlogTimer) {
    bool counted = false;
    for (tagListFolder& row : m_folders) {
      for (tagListItem& item : row.items) {
        if (item.miniBlogMark != 1) continue;
        counted = true;
        if (++item.miniBlogTicks <= 20) continue;
        item.miniBlogMark = 2;
        if (m_miniBlogMarks > 0) --m_miniBlogMarks;
        if (m_miniBlogMarks == 0) KillTimer(kMiniBlogTimer);
      }
    }
    if (counted) Invalidate();
  }
}

void CContactListCtrl::onLButtonDown(POINT point) {
  m_selection.clear();
  int folder = -1, item = -1;
  bool onHead = false;
  HitTest(point, folder, item, onHead);
  m_selectedHeader = -1;
  if (IsValidFolder(folder)) {
    if (item >= 0) {
      if (m_listMode == kContactMode) {
        SetCapture();
        SetTimer(kDragTimer, kDragDelay);
      }
      m_dragFolder = folder;
      m_dragItem = item;
    }
    if (item == -1) {
      ++m_headerClicks;
      m_selectedHeader = folder;
      m_selection = {{folder, -1}};
    } else if (!onHead) {
      OnItemClick(point.x, point.y, folder, item);
      m_selection = {{folder, item}};
    } else {
      // The click on a head waits to see whether a double click follows.
      m_doubleClicked = 0;
      const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
      m_clickTimer = SetTimer(kClickTimer, UINT(interval + 10));
      m_clickFolder = folder;
      m_clickItem = item;
      m_clickPoint = point;
      ClientToScreen(&m_clickPoint);
      m_selection = {{folder, item}};
    }
  }
  if (!m_hWnd) return;
  SetFocus();
  Invalidate();
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_NCLBUTTONDOWN, WPARAM(HTNOWHERE), 0);
}

void CContactListCtrl::onLButtonDblClk(POINT point) {
  int folder = -1, item = -1;
  bool onHead = false;
  HitTest(point, folder, item, onHead);
  if (!IsValidItem(folder, item)) return;
  m_dragging = false;
  m_doubleClicked = 1;
  OnItemDblClick(folder, item);
  if (m_hWnd) Invalidate();
}

void CContactListCtrl::onLButtonUp(POINT point) {
  int folder = -1, item = -1;
  bool onHead = false;
  HitTest(point, folder, item, onHead);
  const bool header = item == -1 && IsValidFolder(folder) && !(m_listMode == kRecentMode && folder == 0);
  if (header) {
    if (m_dragging && folder != m_dragFolder) {
      OnItemDropped(m_dragFolder, m_dragItem, folder);
      if (IsValidFolder(folder)) m_folders[folder].collapsed = 1;
      if (IsValidFolder(m_dragFolder)) m_folders[m_dragFolder].collapsed = 0;
      ++m_headerClicks;
    } else if (!m_dragging) {
      m_folders[folder].collapsed = m_folders[folder].collapsed ? 0 : 1;
      OnFolderToggled(folder);
    }
    if (IsValidFolder(folder) && m_folders[folder].collapsed) setScrollPosition(m_scrollOffset);
    if (m_hWnd) Invalidate();
  }
  KillTimer(kDragTimer);
  if (m_dragging && widget()) widget()->unsetCursor();
  m_dragging = false;
}

void CContactListCtrl::onRButtonUp(POINT point) {
  m_selection.clear();
  int folder = -1, item = -1;
  bool onHead = false;
  HitTest(point, folder, item, onHead);
  if (IsValidFolder(folder) && item == -1) {
    m_selectedHeader = folder;
    Invalidate();
    if (!m_folders[folder].hostsWindow()) OnFolderRClick(point.x, point.y, folder, -1);
    m_selection = {{folder, -1}};
  } else if (IsValidItem(folder, item)) {
    m_selection = {{folder, item}};
    m_selectedHeader = -1;
    Invalidate();
    OnItemRClick(point.x, point.y, folder, item);
  } else {
    OnBlankRClick(point.x, point.y);
  }
}

void CContactListCtrl::invalidateHovered() {
  if (!IsValidFolder(m_hoverFolder)) return;
  if (m_hoverItem == -1 && m_folders[m_hoverFolder].flashMark) return;
  InvalidateItem(m_hoverItem, m_hoverFolder, FALSE);
}

void CContactListCtrl::onMouseMove(WPARAM keys, POINT point) {
  TRACKMOUSEEVENT track;
  track.dwFlags = TME_HOVER | TME_LEAVE;
  track.hwndTrack = m_hWnd;
  track.dwHoverTime = 1;
  TrackMouseEvent(&track);
  if ((keys & MK_LBUTTON) && m_dragging) {
    dragMove(point);
    return;
  }
  int folder = -1, item = -1;
  bool onHead = false;
  HitTest(point, folder, item, onHead);
  if (folder != m_hoverFolder || item != m_hoverItem) m_hoverWasOnItem = m_hoverIsOnItem = false;
  if (!IsValidFolder(folder)) {
    invalidateHovered();
    OnItemLeave(m_hoverFolder, m_hoverItem, point.x, point.y);
    m_hoverFolder = m_hoverItem = -1;
    return;
  }
  if (folder != m_pointerFolder || item != m_pointerItem) {
    InvalidateItem(m_pointerItem, m_pointerFolder, FALSE);
    m_pointerFolder = folder;
    m_pointerItem = item;
    const bool selected =
        std::find(m_selection.begin(), m_selection.end(), std::pair{folder, item}) != m_selection.end();
    if (!selected) InvalidateItem(item, folder, FALSE);
  }
  const bool leavesItem = (item == -1 && IsValidItem(m_hoverFolder, m_hoverItem)) ||
                          (item >= 0 && (folder != m_hoverFolder || item != m_hoverItem));
  if (leavesItem) {
    OnItemLeave(m_hoverFolder, m_hoverItem, point.x, point.y);
    invalidateHovered();
    m_hoverFolder = m_hoverItem = -1;
  }
}

void CContactListCtrl::dragMove(POINT point) {
  CollapseAll();
  Invalidate();
  int folder = -1, item = -1;
  bool onHead = false;
  HitTest(point, folder, item, onHead);
  if (widget()) {
    if (!IsValidFolder(folder))
      widget()->setCursor(Qt::PointingHandCursor);
    else
      widget()->setCursor(m_folders[folder].hostsWindow() ? Qt::ForbiddenCursor : Qt::DragMoveCursor);
  }
  if (point.y < kDragEdge) {
    SendMessage(WM_VSCROLL, MAKEWPARAM(WORD(SB_LINEUP), 0), 0);
  } else if (point.y > clientHeight() - kDragEdge) {
    if (CWnd* parent = GetParent()) parent->SetFocus();
    if (m_scrollOffset + clientHeight() < m_contentHeight) SendMessage(WM_VSCROLL, MAKEWPARAM(WORD(SB_LINEDOWN), 0), 0);
  }
}

void CContactListCtrl::onMouseHover(POINT point) {
  int folder = -1, item = -1;
  bool onHead = false;
  HitTest(point, folder, item, onHead);
  m_hoverWasOnItem = m_hoverIsOnItem;
  m_hoverIsOnItem = IsValidItem(folder, item);
  if (!IsValidFolder(folder)) return;
  const auto repaint = [this](int f, int i) {
    if (!IsValidFolder(f) || (i == -1 && m_folders[f].flashMark)) return;
    InvalidateItem(i, f, FALSE);
  };
  if (folder != m_hoverFolder || item != m_hoverItem) repaint(m_hoverFolder, m_hoverItem);
  m_hoverFolder = folder;
  repaint(folder, item);
  if (IsValidItem(folder, item)) {
    OnItemHover(folder, item, point.x, point.y);
    m_hoverItem = item;
  }
}

void CContactListCtrl::onMouseLeave() {
  // The pointer may leave the window straight from an item (past the list's edge, where the row
  // ends): that leaves the item as well, so the item's card goes.
  if (IsValidItem(m_hoverFolder, m_hoverItem)) OnItemLeave(m_hoverFolder, m_hoverItem, -1, -1);
  invalidateHovered();
  for (tagListFolder& row : m_folders)
    for (tagListItem& item : row.items) item.miniBlogHover = 0;
  m_pointerFolder = m_pointerItem = -1;
  m_hoverFolder = m_hoverItem = -1;
}

BOOL CContactListCtrl::PreTranslateMessage(MSG* msg) {
  if (!msg) return FALSE;
  if (m_toolTip) m_toolTip->RelayEvent(msg);
  if (msg->message == WM_KEYDOWN && onKey(UINT(msg->wParam))) return TRUE;
  return CWnd::PreTranslateMessage(msg);
}

bool CContactListCtrl::onKey(UINT key) {
  if (key != VK_RETURN && key != VK_UP && key != VK_DOWN) return false;
  if (m_selection.empty()) return key != VK_RETURN;
  const auto [folder, item] = m_selection.front();
  if (key == VK_RETURN) {
    if (item == -1 && IsValidFolder(folder)) {
      m_folders[folder].collapsed = m_folders[folder].collapsed ? 0 : 1;
      OnFolderToggled(folder);
    } else if (IsValidItem(folder, item)) {
      m_doubleClicked = 1;
      OnItemDblClick(folder, item);
    }
    if (m_hWnd) Invalidate();
    return true;
  }
  if (!IsValidFolder(folder)) return true;
  std::pair<int, int> next{-1, -1};
  if (key == VK_UP) {
    if (item == -1) {
      if (folder == 0) return true;
      const tagListFolder& previous = m_folders[folder - 1];
      next = {folder - 1, !previous.collapsed && !previous.items.empty() ? int(previous.items.size()) - 1 : -1};
    } else if (item > 0) {
      next = {folder, item - 1};
    } else {
      if (m_listMode != kContactMode && folder == 0) return true;
      next = {folder, -1};
    }
  } else {
    const tagListFolder& row = m_folders[folder];
    const bool lastRow = folder + 1 >= int(m_folders.size());
    if (item == -1 && !row.collapsed && !row.items.empty())
      next = {folder, 0};
    else if (item >= 0 && item + 1 < int(row.items.size()))
      next = {folder, item + 1};
    else if (!lastRow)
      next = {folder + 1, -1};
    else
      return true;
  }
  m_selection = {next};
  m_selectedHeader = next.second == -1 ? next.first : -1;
  const tagListFolder& row = m_folders[next.first];
  const CRect& rect = next.second == -1 ? row.headerRect : row.items[next.second].rowRect;
  if (key == VK_UP && rect.top < m_scrollOffset) setScrollPosition(rect.top);
  if (key == VK_DOWN && rect.bottom > m_scrollOffset + clientHeight()) setScrollPosition(rect.bottom - clientHeight());
  if (m_hWnd) Invalidate();
  return true;
}

void CContactListCtrl::scrollBy(int delta) {
  const int limit = std::max(0, m_contentHeight - clientHeight());
  setScrollPosition(std::clamp(m_scrollOffset + delta, 0, limit));
}

void CContactListCtrl::onVScroll(UINT code, int position) {
  if (CWnd* parent = GetParent()) parent->SetFocus();
  switch (code) {
    case SB_LINEUP:
    case SB_PAGEUP:
    case SB_TOP:
      scrollBy(-m_rowHeight);
      break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
    case SB_BOTTOM:
      if (m_scrollOffset + clientHeight() < m_contentHeight) scrollBy(m_rowHeight);
      break;
    case SB_THUMBTRACK:
      if (position < m_contentHeight) {
        m_scrollOffset = std::max(0, position);
        if (m_inPlaceEditor && m_inPlaceEditor->GetSafeHwnd()) m_inPlaceEditor->SendMessage(WM_KILLFOCUS, 0, 0);
      }
      setScrollPosition(m_scrollOffset);
      break;
    default:
      return;
  }
  if (m_hWnd) Invalidate();
}

void CContactListCtrl::onWheel(int delta) { onVScroll(delta <= 0 ? SB_LINEDOWN : SB_LINEUP, 0); }
