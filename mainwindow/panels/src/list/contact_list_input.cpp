/*
 * Turns pointer, key and scroll messages into changes of the list's selection, hover, drag, fold
 * and scroll state. HitTest names the row under a point: a valid folder with item -1 is that
 * folder's header, and folder -1 is blank space. Press, move and release share a drag through
 * m_dragFolder, m_dragItem and m_dragging. OnMouseMove arms the tracking, OnMouseHover sets the
 * hovered row, and a move away or OnMouseLeave clears it. Row rectangles are in content
 * coordinates from the last layout, so they are compared with m_scrollOffset.
 */
#include "list/contact_list_input.h"

#include <algorithm>
#include <utility>

#include <QGuiApplication>
#include <QStyleHints>
#include <QWidget>

#include "homedeck/contact_list_ctrl.h"
#include "port/ui/commctrl.h"
#include "port/ui/gdi.h"
#include "port/ui/winuser.h"

namespace homedeck::list {
namespace {

// Height in pixels of the bands at the top and bottom of the client area where a drag scrolls the
// list.
constexpr int kDragEdge = 20;

}  // namespace

void ContactListInput::OnLButtonDown(POINT point) {
  m_list.m_selection.clear();
  int folder = -1, item = -1;
  bool onHead = false;
  m_list.HitTest(point, folder, item, onHead);
  m_list.m_selectedHeader = -1;
  if (m_list.IsValidFolder(folder)) {
    if (item >= 0) {
      if (m_list.m_listMode == CContactListCtrl::kContactMode) {
        // A press alone does not start a drag: it takes the capture and starts the drag timer, and
        // only in contact mode. The pressed item is recorded below in every mode.
        m_list.SetCapture();
        m_list.SetTimer(CContactListCtrl::kDragTimer, CContactListCtrl::kDragDelay);
      }
      m_list.m_dragFolder = folder;
      m_list.m_dragItem = item;
    }
    if (item == -1) {
      ++m_list.m_headerClicks;
      m_list.m_selectedHeader = folder;
      m_list.m_selection = {{folder, -1}};
    } else if (!onHead) {
      m_list.OnItemClick(point.x, point.y, folder, item);
      m_list.m_selection = {{folder, item}};
    } else {
      // The click on a head waits to see whether a double click follows.
      m_list.m_doubleClicked = 0;
      const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
      // The timer runs 10 ms past the system's double click interval, so a second click that still
      // counts as a double click arrives first; with an interval of 400 it is set to 410. The item
      // and the point are kept because the pointer may have moved by then.
      m_list.m_clickTimer = m_list.SetTimer(CContactListCtrl::kClickTimer, UINT(interval + 10));
      m_list.m_clickFolder = folder;
      m_list.m_clickItem = item;
      m_list.m_clickPoint = point;
      m_list.ClientToScreen(&m_list.m_clickPoint);
      m_list.m_selection = {{folder, item}};
    }
  }
  if (!m_list.m_hWnd) return;
  m_list.SetFocus();
  m_list.Invalidate();
  if (CWnd* parent = m_list.GetParent()) parent->SendMessage(WM_NCLBUTTONDOWN, WPARAM(HTNOWHERE), 0);
}

void ContactListInput::OnLButtonDblClk(POINT point) {
  int folder = -1, item = -1;
  bool onHead = false;
  m_list.HitTest(point, folder, item, onHead);
  if (!m_list.IsValidItem(folder, item)) return;
  // A double click ends a drag, and the flag is set before the callback runs, as OnKey does for
  // Enter.
  m_list.m_dragging = false;
  m_list.m_doubleClicked = 1;
  m_list.OnItemDblClick(folder, item);
  // The handle is tested after the callback, so one that went away during it is not used.
  if (m_list.m_hWnd) m_list.Invalidate();
}

// Only a release on a header does more than end the drag. While dragging, another folder's header
// takes the item; without a drag, the header folds or unfolds. A drag released on its own folder's
// header does neither. The first folder of recent mode does not react.
void ContactListInput::OnLButtonUp(POINT point) {
  int folder = -1, item = -1;
  bool onHead = false;
  m_list.HitTest(point, folder, item, onHead);
  const bool header = item == -1 && m_list.IsValidFolder(folder) &&
                      !(m_list.m_listMode == CContactListCtrl::kRecentMode && folder == 0);
  if (header) {
    if (m_list.m_dragging && folder != m_list.m_dragFolder) {
      m_list.OnItemDropped(m_list.m_dragFolder, m_list.m_dragItem, folder);
      // Both indexes are checked again because OnItemDropped may have changed the folders. The
      // target ends up folded and the source folder open.
      if (m_list.IsValidFolder(folder)) m_list.m_folders[folder].collapsed = 1;
      if (m_list.IsValidFolder(m_list.m_dragFolder)) m_list.m_folders[m_list.m_dragFolder].collapsed = 0;
      ++m_list.m_headerClicks;
    } else if (!m_list.m_dragging) {
      m_list.m_folders[folder].collapsed = m_list.m_folders[folder].collapsed ? 0 : 1;
      m_list.OnFolderToggled(folder);
    }
    if (m_list.IsValidFolder(folder) && m_list.m_folders[folder].collapsed)
      m_list.SetScrollPosition(m_list.m_scrollOffset);
    if (m_list.m_hWnd) m_list.Invalidate();
  }
  // The timer is stopped on every release, so a press shorter than the drag delay leaves no timer
  // behind to start a drag later.
  m_list.KillTimer(CContactListCtrl::kDragTimer);
  if (m_list.m_dragging && m_list.Widget()) m_list.Widget()->unsetCursor();
  m_list.m_dragging = false;
}

void ContactListInput::OnRButtonUp(POINT point) {
  m_list.m_selection.clear();
  int folder = -1, item = -1;
  bool onHead = false;
  m_list.HitTest(point, folder, item, onHead);
  if (m_list.IsValidFolder(folder) && item == -1) {
    m_list.m_selectedHeader = folder;
    m_list.Invalidate();
    // A folder that hosts a window gets no right click callback, though its header is still
    // selected.
    if (!m_list.m_folders[folder].HostsWindow()) m_list.OnFolderRClick(point.x, point.y, folder, -1);
    m_list.m_selection = {{folder, -1}};
  } else if (m_list.IsValidItem(folder, item)) {
    // The selection is set before the callback here, so OnItemRClick can already read the clicked
    // item from it.
    m_list.m_selection = {{folder, item}};
    m_list.m_selectedHeader = -1;
    m_list.Invalidate();
    m_list.OnItemRClick(point.x, point.y, folder, item);
  } else {
    m_list.OnBlankRClick(point.x, point.y);
  }
}

void ContactListInput::InvalidateHovered() {
  if (!m_list.IsValidFolder(m_list.m_hoverFolder)) return;
  // A header with a flash mark is left alone, open or folded, so hovering does not disturb it.
  if (m_list.m_hoverItem == -1 && m_list.m_folders[m_list.m_hoverFolder].flashMark) return;
  m_list.InvalidateItem(m_list.m_hoverItem, m_list.m_hoverFolder, FALSE);
}

void ContactListInput::OnMouseMove(WPARAM keys, POINT point) {
  TRACKMOUSEEVENT track;
  track.dwFlags = TME_HOVER | TME_LEAVE;
  track.hwndTrack = m_list.m_hWnd;
  track.dwHoverTime = 1;
  // Tracking is a one-shot request that ends once its message is sent, so each move asks again.
  // The hover time of 1 ms makes the hover message follow almost at once.
  TrackMouseEvent(&track);
  if ((keys & MK_LBUTTON) && m_list.m_dragging) {
    DragMove(point);
    return;
  }
  int folder = -1, item = -1;
  bool onHead = false;
  m_list.HitTest(point, folder, item, onHead);
  if (folder != m_list.m_hoverFolder || item != m_list.m_hoverItem)
    m_list.m_hoverWasOnItem = m_list.m_hoverIsOnItem = false;
  if (!m_list.IsValidFolder(folder)) {
    // The repaint and the leave callback both need the old hover indexes, so they come before the
    // reset.
    InvalidateHovered();
    m_list.OnItemLeave(m_list.m_hoverFolder, m_list.m_hoverItem, point.x, point.y);
    m_list.m_hoverFolder = m_list.m_hoverItem = -1;
    return;
  }
  // The pointer row is followed apart from the hovered one: it changes on the move itself, while
  // the hovered row waits for OnMouseHover. The row left is repainted, and so is the new one
  // unless it is selected.
  if (folder != m_list.m_pointerFolder || item != m_list.m_pointerItem) {
    m_list.InvalidateItem(m_list.m_pointerItem, m_list.m_pointerFolder, FALSE);
    m_list.m_pointerFolder = folder;
    m_list.m_pointerItem = item;
    const bool selected = std::find(m_list.m_selection.begin(), m_list.m_selection.end(), std::pair{folder, item}) !=
                          m_list.m_selection.end();
    if (!selected) m_list.InvalidateItem(item, folder, FALSE);
  }
  // True when the pointer goes from an item to a header, or onto an item other than the hovered
  // one. With item 2 of folder 0 hovered, moving to item 3 or to a header counts as leaving;
  // moving from one header to another does not.
  const bool leavesItem = (item == -1 && m_list.IsValidItem(m_list.m_hoverFolder, m_list.m_hoverItem)) ||
                          (item >= 0 && (folder != m_list.m_hoverFolder || item != m_list.m_hoverItem));
  if (leavesItem) {
    m_list.OnItemLeave(m_list.m_hoverFolder, m_list.m_hoverItem, point.x, point.y);
    InvalidateHovered();
    m_list.m_hoverFolder = m_list.m_hoverItem = -1;
  }
}

void ContactListInput::DragMove(POINT point) {
  // Folding comes before the hit test, which passes over the items of folded folders, so the drag
  // finds headers to drop on.
  m_list.CollapseAll();
  m_list.Invalidate();
  int folder = -1, item = -1;
  bool onHead = false;
  m_list.HitTest(point, folder, item, onHead);
  if (m_list.Widget()) {
    if (!m_list.IsValidFolder(folder))
      m_list.Widget()->setCursor(Qt::PointingHandCursor);
    else
      m_list.Widget()->setCursor(m_list.m_folders[folder].HostsWindow() ? Qt::ForbiddenCursor : Qt::DragMoveCursor);
  }
  // With a client height of 400, a point above 20 scrolls up a row and one below 380 scrolls down,
  // as long as content remains below. This runs on moves, so a pointer held still does not scroll.
  if (point.y < kDragEdge) {
    m_list.SendMessage(WM_VSCROLL, MAKEWPARAM(WORD(SB_LINEUP), 0), 0);
  } else if (point.y > m_list.ClientHeight() - kDragEdge) {
    if (CWnd* parent = m_list.GetParent()) parent->SetFocus();
    if (m_list.m_scrollOffset + m_list.ClientHeight() < m_list.m_contentHeight)
      m_list.SendMessage(WM_VSCROLL, MAKEWPARAM(WORD(SB_LINEDOWN), 0), 0);
  }
}

void ContactListInput::OnMouseHover(POINT point) {
  int folder = -1, item = -1;
  bool onHead = false;
  m_list.HitTest(point, folder, item, onHead);
  // The previous answer is kept before the new one is stored; OnMouseMove clears both when the row
  // changes.
  m_list.m_hoverWasOnItem = m_list.m_hoverIsOnItem;
  m_list.m_hoverIsOnItem = m_list.IsValidItem(folder, item);
  if (!m_list.IsValidFolder(folder)) return;
  const auto repaint = [this](int f, int i) {
    if (!m_list.IsValidFolder(f) || (i == -1 && m_list.m_folders[f].flashMark)) return;
    m_list.InvalidateItem(i, f, FALSE);
  };
  if (folder != m_list.m_hoverFolder || item != m_list.m_hoverItem) repaint(m_list.m_hoverFolder, m_list.m_hoverItem);
  m_list.m_hoverFolder = folder;
  repaint(folder, item);
  if (m_list.IsValidItem(folder, item)) {
    m_list.OnItemHover(folder, item, point.x, point.y);
    m_list.m_hoverItem = item;
  }
}

void ContactListInput::OnMouseLeave() {
  // The pointer may leave the window straight from an item (past the list's edge, where the row
  // ends): that leaves the item as well, so the item's card goes.
  if (m_list.IsValidItem(m_list.m_hoverFolder, m_list.m_hoverItem))
    m_list.OnItemLeave(m_list.m_hoverFolder, m_list.m_hoverItem, -1, -1);
  InvalidateHovered();
  // The hover mark is cleared on every item, not just the hovered one, so none is left set.
  for (tagListFolder& row : m_list.m_folders)
    for (tagListItem& item : row.items) item.miniBlogHover = 0;
  m_list.m_pointerFolder = m_list.m_pointerItem = -1;
  m_list.m_hoverFolder = m_list.m_hoverItem = -1;
}

bool ContactListInput::OnKey(UINT key) {
  if (key != VK_RETURN && key != VK_UP && key != VK_DOWN) return false;
  // With nothing selected, Up and Down are still taken but do nothing, while Enter is passed on.
  if (m_list.m_selection.empty()) return key != VK_RETURN;
  const auto [folder, item] = m_list.m_selection.front();
  if (key == VK_RETURN) {
    if (item == -1 && m_list.IsValidFolder(folder)) {
      m_list.m_folders[folder].collapsed = m_list.m_folders[folder].collapsed ? 0 : 1;
      m_list.OnFolderToggled(folder);
    } else if (m_list.IsValidItem(folder, item)) {
      m_list.m_doubleClicked = 1;
      m_list.OnItemDblClick(folder, item);
    }
    if (m_list.m_hWnd) m_list.Invalidate();
    return true;
  }
  if (!m_list.IsValidFolder(folder)) return true;
  std::pair<int, int> next{-1, -1};
  if (key == VK_UP) {
    if (item == -1) {
      if (folder == 0) return true;
      const tagListFolder& previous = m_list.m_folders[folder - 1];
      // Up from a header goes to the last item of the folder above if that is open, otherwise to
      // its header. With three items there, the selection becomes item 2.
      next = {folder - 1, !previous.collapsed && !previous.items.empty() ? int(previous.items.size()) - 1 : -1};
    } else if (item > 0) {
      next = {folder, item - 1};
    } else {
      // Outside contact mode the first folder's header cannot be reached, so Up stops at its first
      // item.
      if (m_list.m_listMode != CContactListCtrl::kContactMode && folder == 0) return true;
      next = {folder, -1};
    }
  } else {
    const tagListFolder& row = m_list.m_folders[folder];
    const bool lastRow = folder + 1 >= int(m_list.m_folders.size());
    if (item == -1 && !row.collapsed && !row.items.empty())
      next = {folder, 0};
    else if (item >= 0 && item + 1 < int(row.items.size()))
      next = {folder, item + 1};
    else if (!lastRow)
      next = {folder + 1, -1};
    else
      return true;
  }
  m_list.m_selection = {next};
  m_list.m_selectedHeader = next.second == -1 ? next.first : -1;
  const tagListFolder& row = m_list.m_folders[next.first];
  const CRect& rect = next.second == -1 ? row.headerRect : row.items[next.second].rowRect;
  // Scrolls only as far as needed to show the new row. With offset 0, a client height of 400 and a
  // row bottom at 450, Down sets the offset to 50.
  if (key == VK_UP && rect.top < m_list.m_scrollOffset) m_list.SetScrollPosition(rect.top);
  if (key == VK_DOWN && rect.bottom > m_list.m_scrollOffset + m_list.ClientHeight())
    m_list.SetScrollPosition(rect.bottom - m_list.ClientHeight());
  if (m_list.m_hWnd) m_list.Invalidate();
  return true;
}

void ContactListInput::ScrollBy(int delta) {
  // The limit never drops below 0, since std::clamp needs its upper bound no smaller than its
  // lower. Content of 1000 in a client of 400 gives 600, so a step of 30 from 590 stops at 600.
  const int limit = std::max(0, m_list.m_contentHeight - m_list.ClientHeight());
  m_list.SetScrollPosition(std::clamp(m_list.m_scrollOffset + delta, 0, limit));
}

void ContactListInput::OnVScroll(UINT code, int position) {
  if (CWnd* parent = m_list.GetParent()) parent->SetFocus();
  switch (code) {
    // Page and end codes move by a single row, just like the line codes.
    case SB_LINEUP:
    case SB_PAGEUP:
    case SB_TOP:
      ScrollBy(-m_list.m_rowHeight);
      break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
    case SB_BOTTOM:
      if (m_list.m_scrollOffset + m_list.ClientHeight() < m_list.m_contentHeight) ScrollBy(m_list.m_rowHeight);
      break;
    case SB_THUMBTRACK:
      // A position at or past the content's end is ignored and a negative one becomes 0. An open
      // in-place editor is told that it lost the focus, since its row is about to move.
      if (position < m_list.m_contentHeight) {
        m_list.m_scrollOffset = std::max(0, position);
        if (m_list.m_inPlaceEditor && m_list.m_inPlaceEditor->GetSafeHwnd())
          m_list.m_inPlaceEditor->SendMessage(WM_KILLFOCUS, 0, 0);
      }
      m_list.SetScrollPosition(m_list.m_scrollOffset);
      break;
    default:
      return;
  }
  if (m_list.m_hWnd) m_list.Invalidate();
}

// Only the sign of the delta counts: each message moves one row, and 0 counts as down.
void ContactListInput::OnWheel(int delta) { OnVScroll(delta <= 0 ? SB_LINEDOWN : SB_LINEUP, 0); }

}  // namespace homedeck::list
