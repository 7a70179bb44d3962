// CListBase: extended style, colours, custom and owner drawing, hot tracking, check boxes.
#include <QFontMetrics>
#include <QWidget>

#include "lookkit/list_base.h"
#include "port/ui/button.h"
#include "port/ui/gdi.h"
#include "port/ui/header_ctrl.h"
#include "port/ui/image_list.h"
#include "port/ui/list_ctrl.h"
#include "reportlist/list_base_records.h"

namespace {

// Paints the list and follows the mouse and keys over it. Custom drawing colours the control's own
// cells, while DrawItem paints a whole row itself, walking the header in display order and handing
// each cell to the icon and text helpers. Both paths, and the hit tests, convert between the
// logical column numbers callers use and the physical ones the control knows. Mouse moves feed
// updateHot, whose m_hotItem DrawItem reads on the next paint. Check box clicks and the space key
// meet in toggleChecks, which writes the state image number that DrawStateIcon later turns into a
// picture.
constexpr DWORD kHotStyles = LVS_EX_UNDERLINEHOT | LVS_EX_ONECLICKACTIVATE | LVS_EX_TWOCLICKACTIVATE;

}  // namespace

// Keeps the application's styles in m_extendedStyle and hands the control only those this class
// does not handle itself. The previous value is returned, so a caller can restore it.
LRESULT CListBase::OnSetExtendedStyle(WPARAM wParam, LPARAM lParam) {
  // A zero mask means that all bits are meant, so lParam is then taken whole.
  const DWORD mask = wParam ? DWORD(wParam) : 0xFFFFFFFF;
  const DWORD old = m_extendedStyle;
  m_extendedStyle = DWORD(lParam) & mask;
  if (mask & LVS_EX_INFOTIP) m_infoTips = (DWORD(lParam) & LVS_EX_INFOTIP) ? 1 : 0;
  if (mask & LVS_EX_LABELTIP) m_labelTips = (DWORD(lParam) & LVS_EX_LABELTIP) ? 1 : 0;
  // The tip styles are held back from the control because m_infoTips and m_labelTips record them
  // for the class's own tips.
  DWORD copy = m_extendedStyle & ~(LVS_EX_INFOTIP | LVS_EX_LABELTIP);
  // An owner-drawn list does its own hot tracking in updateHot, so the control is not given these
  // styles. When the new value has no hot style left, the hot row is forgotten too; otherwise
  // DrawItem would go on painting it as hot.
  if (ownerDrawn() && (mask & kHotStyles)) {
    copy &= ~kHotStyles;
    if (!(DWORD(lParam) & kHotStyles)) m_hotItem = -1;
  }
  Default(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LPARAM(copy));
  return LRESULT(old);
}

// Sets the row background. The colour is remembered in m_savedBkColour once it is accepted or
// deferred; a refusal by the control returns 0 and leaves all fields as they were.
LRESULT CListBase::OnSetBkColor(WPARAM wParam, LPARAM lParam) {
  const COLORREF colour = COLORREF(lParam);
  // Under a picture the rows stay transparent: the colour waits for the picture to go.
  if (m_bkImageSet && colour != CLR_NONE) {
    m_savedBkColour = colour;
    m_bkColourSaved = 1;
    return 1;
  }
  if (!Default(LVM_SETBKCOLOR, wParam, lParam)) return 0;
  // CLR_NONE means transparent rather than a colour, so it goes to the control but never replaces
  // the saved colour.
  if (colour != CLR_NONE) {
    m_savedBkColour = colour;
    m_bkColourSaved = 1;
  }
  m_colourSetByUser = 1;
  // The sort column's highlight is applied again after the background changes. The flag is cleared
  // first so that ColorSortColumn starts from the off state.
  if (m_colorSortColumn) {
    m_colorSortColumn = 0;
    ColorSortColumn(true, 0);
  }
  m_list->Invalidate();
  return 1;
}

// Each return value asks the control for the next, finer stage: the list stage requests items, the
// item stage requests sub-items, and the sub-item stage requests a call after painting, which goes
// to subItemPostPaint.
LRESULT CListBase::OnCustomDraw(NMHDR* header) {
  auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
  switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
      return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
      // The sign of m_sortColumn is dropped to get the column: -3 and 3 both mean logical column
      // 3, and 0 gives no tint. The control reports iSubItem as a physical number, so the logical
      // one is converted before comparing, and a hidden sort column is ruled out first.
      const int sort = std::abs(m_sortColumn);
      if (m_colorSortColumn && m_sortColumn != 0 && shown(sort) && physicalIndex(sort) == draw->iSubItem)
        draw->clrTextBk = m_sortColour;
      else
        draw->clrTextBk = m_list->GetBkColor();
      return CDRF_NEWFONT | CDRF_NOTIFYPOSTPAINT;
    }
    case CDDS_ITEMPOSTPAINT | CDDS_SUBITEM:
      return subItemPostPaint(draw);
    default:
      return 0;
  }
}

// Tells whether the text fits its cell without being cut, returning 1 or 0. A hidden column or a
// failed rectangle query also gives 0.
int CListBase::IsSubItemWidthSufficient(int item, int subItem, const QString& text) {
  if (!shown(subItem)) return 0;
  RECT label;
  if (!m_list->GetSubItemRect(item, subItem, LVIR_LABEL, label)) return 0;
  const QFont font = m_list->GetFont() ? m_list->GetFont()->font() : m_list->widget()->font();
  const bool labelColumn = physicalIndex(subItem) == 0;
  // Needed width is the text, the column's text offset and a margin of 2 for logical column 0 in
  // the label column or 6 elsewhere. With text 80 wide and an offset of 4, the label needs 86
  // pixels.
  const int needed = QFontMetrics(font).horizontalAdvance(text) + (labelColumn ? m_iFirstColXOff : m_iNextColXOff) +
                     (subItem == 0 && labelColumn ? 2 : 6);
  return label.right - label.left >= needed ? 1 : 0;
}

void CListBase::DrawSmallIcon(CDC* dc, LVITEMW* item, const RECT& rect) {
  CImageList* images = m_list->GetImageList(LVSIL_SMALL);
  // A negative image index means the cell has no icon.
  if (item->iImage < 0 || !images) return;
  images->Draw(dc, item->iImage, POINT{rect.left, rect.top});
}

// Draws the state image, or a check mark when there is no state image list but check boxes are on.
// Either the stored style or the control's own style is enough to turn them on.
void CListBase::DrawStateIcon(CDC* dc, LVITEMW* item, const RECT& rect) {
  // The state image number sits in bits 12 to 15 and starts at 1, with 0 for none. A state of
  // 0x2000 gives number 2, which is image 1 in the zero-based list.
  const UINT number = (item->state & LVIS_STATEIMAGEMASK) >> 12;
  if (!number) return;
  CImageList* images = m_list->GetImageList(LVSIL_STATE);
  if (images) {
    const int height = images->GetImageSize().cy;
    // Centred only when the row is more than 2 pixels taller than the image; tighter rows align it
    // to the top. For a row from 10 to 40 and an image 16 high, y is (10 + 40 - 16) / 2 = 17.
    const int y = rect.bottom - rect.top > height + 2 ? (rect.top + rect.bottom - height) / 2 : rect.top;
    images->Draw(dc, int(number) - 1, POINT{rect.left, y});
    return;
  }
  if (!(m_extendedStyle & LVS_EX_CHECKBOXES) && !(m_list->GetExtendedStyle() & LVS_EX_CHECKBOXES)) return;
  // The mark is a 13 pixel square centred in the row. Number 2 is checked, and any other non-zero
  // number is drawn unchecked.
  const int y = (rect.top + rect.bottom - 13) / 2;
  port::ui::DrawCheckMark(dc, RECT{rect.left + 1, y, rect.left + 14, y + 13}, number == 2 ? BST_CHECKED : BST_UNCHECKED,
                          false, port::ui::ButtonLook::Normal);
}

void CListBase::DrawSubItemText(CDC* dc, LVITEMW* item, LVCOLUMNW* column, RECT& rect) {
  dc->SetTextColor(RGB(0, 0, 0));
  const QString text = item->pszText ? QString::fromUtf16(item->pszText) : QString();
  if (text.isEmpty() || rect.right <= rect.left) return;
  UINT align = DT_LEFT;
  if ((column->fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER) align = DT_CENTER;
  if ((column->fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT) align = DT_RIGHT;
  // DT_NOPREFIX keeps an ampersand in the data visible instead of turning it into an underline,
  // and text that is too long ends in an ellipsis.
  const UINT format = align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
  dc->DrawText(text, rect, format);
}

// Paints one row: first the full-row background if that style is set, then each cell from left to
// right with its background, state image, icon and text, and the focus frame last so that no cell
// covers it.
void CListBase::DrawItem(DRAWITEMSTRUCT* draw) {
  CDC* dc = draw->hDC;
  const int item = int(draw->itemID);
  const bool focus = m_list->widget() && m_list->widget()->hasFocus();
  const bool selected = draw->itemState & ODS_SELECTED;
  // Without focus a selection shows only under LVS_SHOWSELALWAYS, and then in the button face
  // colour, because the highlight and hot colours need both selection and focus.
  const bool shownSelected = selected && (focus || (m_list->GetStyle() & LVS_SHOWSELALWAYS));
  const bool active = selected && focus;
  const bool fullRow = m_extendedStyle & LVS_EX_FULLROWSELECT;
  COLORREF brush = GetSysColor(COLOR_BTNFACE);
  if (active) brush = item == m_hotItem ? m_hotColour : GetSysColor(COLOR_HIGHLIGHT);
  // Two-click activation underlines selected rows. One-click activation underlines the hot row,
  // and only if LVS_EX_UNDERLINEHOT is set as well.
  const bool underline =
      ((m_extendedStyle & LVS_EX_TWOCLICKACTIVATE) && selected) ||
      ((m_extendedStyle & LVS_EX_UNDERLINEHOT) && (m_extendedStyle & LVS_EX_ONECLICKACTIVATE) && item == m_hotItem);
  CFont underlined;
  CFont* oldFont = nullptr;
  if (underline) {
    LOGFONTW log;
    if (m_list->GetFont()) m_list->GetFont()->GetLogFont(&log);
    log.lfUnderline = 1;
    underlined.CreateFontIndirect(&log);
    oldFont = dc->SelectObject(&underlined);
  }
  CRect bounds = draw->rcItem;
  COLORREF textColour = GetSysColor(COLOR_WINDOWTEXT);
  if (fullRow) {
    dc->FillSolidRect(bounds, shownSelected ? brush : m_list->GetBkColor());
    if (shownSelected) textColour = active ? GetSysColor(COLOR_HIGHLIGHTTEXT) : textColour;
  }
  if (underline && !active) textColour = m_hotColour;
  const int count = int(m_list->GetHeaderCtrl() ? m_list->GetHeaderCtrl()->GetItemCount() : 0);
  // The order array maps display position to physical column. With {2, 0, 1} the leftmost cell is
  // physical column 2, and x grows by each width in that order.
  std::vector<int> order(static_cast<std::size_t>(count), 0);
  if (count) m_list->GetHeaderCtrl()->GetOrderArray(order.data(), count);
  int x = bounds.left;
  for (int position = 0; position < count; ++position) {
    const int physical = order[std::size_t(position)];
    const int logical = logicalIndex(physical);
    HDITEMW width;
    width.mask = HDI_WIDTH;
    m_list->GetHeaderCtrl()->GetItem(physical, &width);
    const CRect cell(x, bounds.top, x + width.cxy, bounds.bottom);
    x += width.cxy;
    // The label cell carries the state image and the selection bar. With m_keepLabelLeft it is
    // whichever column stands first on screen; otherwise it follows logical column 0 wherever the
    // user drags it.
    const bool labelCell = m_keepLabelLeft ? position == 0 : logical == 0;
    char16_t buffer[260] = {};
    LVITEMW sub;
    sub.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_STATE;
    sub.iItem = item;
    // The logical number is used here because this message goes to the list window, not through
    // Default, and OnGetItem expects logical columns.
    sub.iSubItem = logical;
    sub.stateMask = 0xFFFF;
    sub.pszText = buffer;
    sub.cchTextMax = 260;
    m_list->SendMessage(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&sub));
    if (sub.pszText == LPSTR_TEXTCALLBACKW) {
      m_list->SendMessage(LVM_GETITEMTEXTW, WPARAM(item), reinterpret_cast<LPARAM>(&sub));
      sub.pszText = buffer;
    }
    CRect text = cell;
    if (!fullRow) {
      const bool tint = m_colorSortColumn && m_sortColumn != 0 && std::abs(m_sortColumn) == logical;
      dc->FillSolidRect(cell, tint ? m_sortColour : m_list->GetBkColor());
    }
    if (labelCell) {
      RECT state;
      RECT label;
      m_list->GetItemRect(item, &label, LVIR_LABEL);
      // The state image gets a fixed strip 16 pixels wide, starting 4 pixels into the cell. The
      // text begins after it or at the control's label edge, whichever is further right.
      state = RECT{cell.left + 4, cell.top, cell.left + 20, cell.bottom};
      DrawStateIcon(dc, &sub, state);
      text.left = std::max(label.left, state.right) + m_iFirstColXOff;
      text.right = cell.right - (logical == 0 ? 2 : 6);
      if (!fullRow && shownSelected) {
        const int extent = dc->GetTextExtent(QString::fromUtf16(buffer)).cx;
        // Without full-row select the bar covers only the text, cut to the room left in the cell.
        // A text 200 wide in 120 pixels of room gets a bar of 120.
        dc->FillSolidRect(text.left, cell.top, std::min<int>(extent, text.Width()), cell.Height(), brush);
        if (active) textColour = GetSysColor(COLOR_HIGHLIGHTTEXT);
      }
    } else {
      text.DeflateRect(6, 0);
    }
    if ((m_extendedStyle & LVS_EX_SUBITEMIMAGES) && sub.iImage >= 0) {
      DrawSmallIcon(dc, &sub, RECT{text.left, cell.top, text.right, cell.bottom});
    }
    LVCOLUMNW column;
    column.mask = LVCF_FMT;
    m_list->SendMessage(LVM_GETCOLUMNW, WPARAM(logical), reinterpret_cast<LPARAM>(&column));
    dc->SetBkMode(TRANSPARENT);
    RECT textRect = text;
    DrawSubItemText(dc, &sub, &column, textRect);
    if (m_hasExtendIcon && m_extendIconColumn == position) DrawExtendIcon(item, dc, text.right + 2, text.top + 1);
  }
  (void)textColour;
  if ((draw->itemState & ODS_FOCUS) && focus) {
    CBrush frame(GetSysColor(COLOR_WINDOWTEXT));
    dc->FrameRect(bounds, &frame);
  }
  // The old font must go back before the local underlined font is destroyed, since a GDI font may
  // not be deleted while it is selected into a device context.
  if (oldFont) dc->SelectObject(oldFont);
}

// Works out which row is hot under the point, or -1 for none, and updates m_hotItem. Owner-drawn
// lists get their cursor and repaint here; otherwise the control is told and draws the effect
// itself.
void CListBase::updateHot(POINT point) {
  if (!(m_extendedStyle & kHotStyles)) return;
  LVHITTESTINFO hit;
  hit.pt = point;
  const int item = int(Default(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  int hot = -1;
  // Default bypasses OnHitTest, so the sub-item comes back as a physical number and is translated
  // here.
  const bool onLabelColumn = item >= 0 && logicalIndex(hit.iSubItem) == 0;
  // With full-row select a hit on an icon or label in any column counts; without it only logical
  // column 0 does.
  const bool place =
      item >= 0 && (((m_extendedStyle & LVS_EX_FULLROWSELECT) && (hit.flags & (LVHT_ONITEMICON | LVHT_ONITEMLABEL))) ||
                    (onLabelColumn && (hit.flags & (LVHT_ONITEMICON | LVHT_ONITEMLABEL))));
  if (place) {
    const bool selected = Default(LVM_GETITEMSTATE, WPARAM(item), LVIS_SELECTED) != 0;
    // One-click activation makes any row hot, while two-click activation requires the row to be
    // selected already.
    if (((m_extendedStyle & LVS_EX_TWOCLICKACTIVATE) && selected) || (m_extendedStyle & LVS_EX_ONECLICKACTIVATE))
      hot = item;
  }
  if (ownerDrawn()) {
    SetCursor(LoadCursor(nullptr, hot >= 0 ? IDC_HAND : IDC_ARROW));
    // Repainting only when the hot row changes keeps ordinary mouse moves from redrawing the list.
    if (hot != m_hotItem) {
      m_hotItem = hot;
      m_list->Invalidate();
    }
  } else {
    m_hotItem = hot;
    Default(LVM_SETHOTITEM, WPARAM(hot), 0);
  }
}

void CListBase::OnMouseMove(WPARAM, LPARAM lParam) {
  updateHot(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
  relayTips(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
  // A leave request is used up once WM_MOUSELEAVE is delivered, so it is made again on each move.
  // Without it OnMouseLeave would not run and the last hot row would stay lit.
  TRACKMOUSEEVENT track;
  track.dwFlags = TME_LEAVE;
  track.hwndTrack = m_list->m_hWnd;
  TrackMouseEvent(&track);
}

void CListBase::OnMouseLeave() {
  refreshTips();
  if (m_hotItem < 0) return;
  m_hotItem = -1;
  if (!ownerDrawn()) Default(LVM_SETHOTITEM, WPARAM(-1), 0);
  m_list->Invalidate();
}

// Flips the check of the given item. If that item is selected, every selected item takes its new
// state rather than flipping its own, so a mixed selection becomes uniform.
void CListBase::toggleChecks(int item) {
  const UINT number = UINT(Default(LVM_GETITEMSTATE, WPARAM(item), LVIS_STATEIMAGEMASK)) >> 12;
  // Number 2 goes to 1; anything else, including an item with no state image yet, goes to 2.
  const UINT toggled = INDEXTOSTATEIMAGEMASK(number == 2 ? 1 : 2);
  LVITEMW state;
  state.state = toggled;
  state.stateMask = LVIS_STATEIMAGEMASK;
  const bool selected = Default(LVM_GETITEMSTATE, WPARAM(item), LVIS_SELECTED) != 0;
  if (!selected) {
    Default(LVM_SETITEMSTATE, WPARAM(item), reinterpret_cast<LPARAM>(&state));
    return;
  }
  const int count = int(Default(LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i)
    if (Default(LVM_GETITEMSTATE, WPARAM(i), LVIS_SELECTED))
      Default(LVM_SETITEMSTATE, WPARAM(i), reinterpret_cast<LPARAM>(&state));
}

// Returns TRUE when the press was on a check box and has been used up, FALSE to let normal
// handling go on.
BOOL CListBase::OnButtonPress(UINT, WPARAM, LPARAM lParam) {
  if (!(m_list->GetExtendedStyle() & LVS_EX_CHECKBOXES)) return FALSE;
  LVHITTESTINFO hit;
  hit.pt = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  const int item = int(Default(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  // The flags must equal the state icon flag exactly, so presses on the label or icon fall through
  // to selection.
  if (item < 0 || hit.flags != LVHT_ONITEMSTATEICON) return FALSE;
  toggleChecks(item);
  return TRUE;
}

BOOL CListBase::OnKeyDown(WPARAM wParam) {
  // Space is consumed whenever check boxes are on, even if no item has the focus.
  if (wParam == VK_SPACE && (m_list->GetExtendedStyle() & LVS_EX_CHECKBOXES)) {
    const int focused = int(Default(LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED));
    if (focused >= 0) toggleChecks(focused);
    return TRUE;
  }
  if (wParam == VK_CONTROL && m_keepLabelLeft) {
    m_controlHeld = true;
    return TRUE;
  }
  // Ctrl with the numeric plus key fits all shown columns to their contents. m_controlHeld is set
  // only when m_keepLabelLeft is on, so the shortcut works only in that mode.
  if (wParam == VK_ADD && m_controlHeld) {
    // LVSCW_AUTOSIZE is negative, so it is packed as a 16-bit value in the low word, where the
    // control reads the width.
    for (int i = 0; i < GetColumnCount(); ++i)
      if (shown(i)) Default(LVM_SETCOLUMNWIDTH, WPARAM(physicalIndex(i)), MAKELPARAM(WORD(SHORT(LVSCW_AUTOSIZE)), 0));
    return TRUE;
  }
  return FALSE;
}

void CListBase::OnKeyUp(WPARAM wParam) {
  if (wParam == VK_CONTROL) m_controlHeld = false;
}

// Draws the vertical column lines below the header, when they are turned on.
void CListBase::OnPaint(CDC* dc) {
  if (!m_columnSeparators) return;
  CHeaderCtrl* header = m_list->GetHeaderCtrl();
  if (!header) return;
  RECT client;
  m_list->GetClientRect(&client);
  const int count = header->GetItemCount();
  std::vector<int> order(static_cast<std::size_t>(count), 0);
  if (count) header->GetOrderArray(order.data(), count);
  CPen pen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE));
  CPen* old = dc->SelectObject(&pen);
  // Starts left of the client area by the scrolled distance. Scrolled by 30 with widths 100 and
  // 50, the running edges are 70 and 120, and the lines fall on 69 and 119.
  int x = -m_list->GetScrollPos(SB_HORZ);
  for (const int physical : order) {
    HDITEMW item;
    item.mask = HDI_WIDTH;
    header->GetItem(physical, &item);
    x += item.cxy;
    // Columns are visited from left to right, so once one edge is past the client area the rest
    // are too.
    if (x - 1 > client.right) break;
    dc->MoveTo(x - 1, m_list->headerHeight());
    dc->LineTo(x - 1, client.bottom);
  }
  dc->SelectObject(old);
}
