/*
 * Joins a native list control with the shared list logic of CListBase and a custom header.
 * WindowProc hands list messages to handlers and passes the rest to Default, OnChildNotify answers
 * the notifications the control sends to its parent, and OnVScroll turns scroll requests into row
 * positions. Where a handler and Default both run, their order matters: painting and mouse moves
 * go to the control first, while focus, key and destroy messages reach the handler first.
 */
#include "lookkit/list_ctrl_ex.h"

#include "extlist/scroll_draw.h"
#include "lookkit/skin_scroll_bar.h"

CListCtrlEx::CListCtrlEx() : CListBase(this) {
  UseHeader(&m_header);
  // Column -1 means that no column is sorted, as in the test before the arrow is updated on a
  // click.
  m_header.SetSortArrow(-1, 1);
}

CListCtrlEx::~CListCtrlEx() {
  // The window has to go while this object is still whole: in a base class destructor, virtual
  // calls would no longer reach this WindowProc, and OnDestroy would be skipped.
  if (m_hWnd) DestroyWindow();
}

// Calls the base procedure by name, so handlers can reach the control's own behaviour without
// entering this class's WindowProc again.
LRESULT CListCtrlEx::Default(UINT message, WPARAM wParam, LPARAM lParam) {
  return CListCtrl::WindowProc(message, wParam, lParam);
}

void CListCtrlEx::PreSubclassWindow() {
  CListCtrl::PreSubclassWindow();
  InitializeSubCtrls();
}

QScrollBar* CListCtrlEx::CreateVerticalScrollBar(QWidget* parent) {
  return new lookkit::SkinScrollBar(Qt::Vertical, parent);
}

void CListCtrlEx::OnVScroll(UINT code, UINT position) {
  switch (code) {
    case SB_LINEUP:
    case SB_LINEDOWN:
      break;
    case SB_PAGEUP:
    case SB_TOP:
      // Page and end requests are reduced to the same single step as a line request.
      OnVScroll(SB_LINEUP, 0);
      break;
    case SB_PAGEDOWN:
    case SB_BOTTOM:
      OnVScroll(SB_LINEDOWN, 0);
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      // Tracking is sent on as a final thumb position. The position travels in 16 bits.
      Default(WM_VSCROLL, MAKEWPARAM(WORD(SB_THUMBPOSITION), WORD(position)), 0);
      return;
    default:
      Default(WM_VSCROLL, MAKEWPARAM(WORD(code), WORD(position)), 0);
      return;
  }
  if (code == SB_LINEUP || code == SB_LINEDOWN) {
    // The list scrolls by rows: 50 scroll units are 50 pixels of rows.
    const int rows = std::max(1, 50 / std::max(1, RowHeight()));
    const int top = GetTopIndex() + (code == SB_LINEUP ? -rows : rows);
    // The clamp must come before the cast: a top row of -1 would turn into 65535.
    Default(WM_VSCROLL, MAKEWPARAM(WORD(SB_THUMBPOSITION), WORD(std::max(0, top))), 0);
    return;
  }
  Default(WM_VSCROLL, MAKEWPARAM(WORD(code), WORD(position)), 0);
}

BOOL CListCtrlEx::OnMouseWheel(short delta) {
  // The sign of the delta picks the direction; its size is ignored, so one call is one step.
  OnVScroll(delta > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
  return TRUE;
}

BOOL CListCtrlEx::OnCommand(WPARAM wParam, LPARAM) {
  // A zero high word is what menu commands carry; other commands are swallowed without action.
  if (HIWORD(DWORD(wParam)) == 0) CListBase::OnCommand(wParam);
  return TRUE;
}

BOOL CListCtrlEx::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  return CListBase::OnNotify(wParam, lParam, result);
}

BOOL CListCtrlEx::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // What arrives here was meant for the parent window. Returning FALSE reports it as not handled,
  // so the parent can still act on it.
  if (message != WM_NOTIFY) return CListCtrl::OnChildNotify(message, wParam, lParam, result);
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  switch (header->code) {
    case LVN_COLUMNCLICK: {
      CListBase::TranslateColumnClick(header);
      CListBase::OnColumnclick(header, result);
      // The sort column and type are read after the click has been handled, so the arrow shows the
      // new order. With no sorted column the arrow is left alone.
      if (GetSortColumn() != -1) m_header.SetSortArrow(GetSortColumn(), GetSortType());
      return FALSE;
    }
    case LVN_GETDISPINFOW:
      return OnGetdispinfo(header, result);
    case LVN_ENDLABELEDITW:
      return OnEndLabelEdit(header, result);
    case lookkit::kScrollDrawCode:
      *result = lookkit::AnswerScrollDraw(header);
      return TRUE;
    case NM_CUSTOMDRAW:
      // An owner-drawn list paints its rows another way, so custom drawing is declined for it.
      if (GetStyle() & LVS_OWNERDRAWFIXED) return FALSE;
      *result = OnCustomDraw(header);
      return TRUE;
    default:
      return FALSE;
  }
}

LRESULT CListCtrlEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // No call to Default follows these handlers here, so a handler that wants the control to act
    // must pass the message on itself.
    case LVM_INSERTCOLUMNW:
      return OnInsertColumn(wParam, lParam);
    case LVM_DELETECOLUMN:
      return OnDeleteColumn(wParam, lParam);
    case LVM_GETCOLUMNW:
      return OnGetColumn(wParam, lParam);
    case LVM_SETCOLUMNW:
      return OnSetColumn(wParam, lParam);
    case LVM_GETCOLUMNWIDTH:
      return OnGetColumnWidth(wParam, lParam);
    case LVM_SETCOLUMNWIDTH:
      return OnSetColumnWidth(wParam, lParam);
    case LVM_GETCOLUMNORDERARRAY:
      return OnGetColumnOrderArray(wParam, lParam);
    case LVM_SETCOLUMNORDERARRAY:
      return OnSetColumnOrderArray(wParam, lParam);
    case LVM_INSERTITEMW:
      return OnInsertItem(wParam, lParam);
    case LVM_DELETEITEM:
      return OnDeleteItem(wParam, lParam);
    case LVM_DELETEALLITEMS:
      return OnDeleteAllItems(wParam, lParam);
    case LVM_GETITEMW:
      return OnGetItem(wParam, lParam);
    case LVM_SETITEMW:
      return OnSetItem(wParam, lParam);
    case LVM_GETITEMTEXTW:
      return OnGetItemText(wParam, lParam);
    case LVM_SETITEMTEXTW:
      return OnSetItemText(wParam, lParam);
    case LVM_FINDITEMW:
      return OnFindItem(wParam, lParam);
    case LVM_GETSUBITEMRECT:
      return OnGetSubItemRect(wParam, lParam);
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST:
      // Two messages share this handler, so it also receives the message number.
      return OnHitTest(message, wParam, lParam);
    case LVM_SORTITEMS:
      return OnSortItems(wParam, lParam);
    case LVM_SETEXTENDEDLISTVIEWSTYLE:
      return OnSetExtendedStyle(wParam, lParam);
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
      return OnGetExtendedStyle();
    case LVM_SETBKCOLOR:
      return OnSetBkColor(wParam, lParam);
    case LVM_SETBKIMAGEW:
      return OnSetBkImage(wParam, lParam);
    case WM_SYSCOLORCHANGE: {
      // The control takes the new system colours before OnSysColorChange runs, and its result is
      // kept for the return.
      const LRESULT result = Default(message, wParam, lParam);
      OnSysColorChange();
      return result;
    }
    case WM_MOUSEWHEEL:
      // The qualified name is needed: this class's own OnMouseWheel, which takes a delta, hides
      // the one in CListBase.
      CListBase::OnMouseWheel();
      return Default(message, wParam, lParam);
    case WM_SETFOCUS:
      OnSetFocus();
      return Default(message, wParam, lParam);
    case WM_KILLFOCUS:
      OnKillFocus();
      return Default(message, wParam, lParam);
    case WM_CONTEXTMENU:
      // A nonzero answer means the menu was dealt with, and the control does not see the message.
      return OnContextMenu(wParam, lParam) ? 0 : Default(message, wParam, lParam);
    case WM_MOUSEMOVE:
      // The control's result is dropped; the handler runs after it has processed the move.
      Default(message, wParam, lParam);
      OnMouseMove(wParam, lParam);
      return 0;
    case WM_MOUSELEAVE:
      OnMouseLeave();
      return Default(message, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // A press the handler claims does not reach the control, so its usual reaction to the click
      // does not happen.
      if (OnButtonPress(message, wParam, lParam)) return 0;
      return Default(message, wParam, lParam);
    case WM_KEYDOWN:
      if (OnKeyDown(wParam)) return 0;
      return Default(message, wParam, lParam);
    case WM_KEYUP:
      OnKeyUp(wParam);
      return Default(message, wParam, lParam);
    case WM_PAINT: {
      const LRESULT result = Default(message, wParam, lParam);
      // This runs after the control has painted, so whatever it draws lies on top. wParam carries
      // a CDC pointer.
      OnPaint(reinterpret_cast<CDC*>(wParam));
      return result;
    }
    case WM_DESTROY:
      // The handler runs before the base processes the destruction.
      OnDestroy();
      return Default(message, wParam, lParam);
    default:
      return Default(message, wParam, lParam);
  }
}
