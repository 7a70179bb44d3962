/*
 * Draws the report list in two ways: CustomDraw steers the control's own drawing and mends each
 * cell's icon area afterwards, while DrawItem paints a whole row by itself. The two number the
 * cells differently. DrawItem sends its messages through m_list with logical column numbers; the
 * custom-draw path gets physical ones from the control and asks through Default with the same
 * numbers. Pens and fonts made here are taken out of the device context before they are destroyed.
 */
#include "reportlist/list_base_paint.h"

#include <QWidget>

#include "port/ui/button.h"
#include "port/ui/gdi.h"
#include "port/ui/header_ctrl.h"
#include "port/ui/image_list.h"
#include "port/ui/list_ctrl.h"
#include "reportlist/list_base_records.h"

LRESULT CListBase::Painter::CustomDraw(NMHDR* header) {
  auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
  // Each answer asks for the next, finer stage; without the two notify flags the control would not
  // report single cells.
  switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
      return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
      const int sort = std::abs(m_base.m_sortColumn);
      // The sign of m_sortColumn is dropped to get the column, and 0 means none, so logical column
      // 0 is never tinted. Both branches set the colour, so no cell keeps another's.
      if (m_base.m_colorSortColumn && m_base.m_sortColumn != 0 && m_base.Shown(sort) &&
          m_base.PhysicalIndex(sort) == draw->iSubItem)
        draw->clrTextBk = m_base.m_sortColour;
      else
        draw->clrTextBk = m_list->GetBkColor();
      // CDRF_NEWFONT makes the control take up the changed colour; the post-paint flag is what
      // leads to SubItemPostPaint.
      return CDRF_NEWFONT | CDRF_NOTIFYPOSTPAINT;
    }
    case CDDS_ITEMPOSTPAINT | CDDS_SUBITEM:
      return SubItemPostPaint(draw);
    default:
      return 0;
  }
}

void CListBase::Painter::DrawItem(DRAWITEMSTRUCT* draw) {
  CDC* dc = draw->hDC;
  const int item = int(draw->itemID);
  const bool focus = m_list->Widget() && m_list->Widget()->hasFocus();
  const bool selected = draw->itemState & ODS_SELECTED;
  // Without focus a selection shows only under LVS_SHOWSELALWAYS, and then in the button-face
  // colour that brush starts with.
  const bool shownSelected = selected && (focus || (m_list->GetStyle() & LVS_SHOWSELALWAYS));
  const bool active = selected && focus;
  const bool fullRow = m_base.m_extendedStyle & LVS_EX_FULLROWSELECT;
  COLORREF brush = GetSysColor(COLOR_BTNFACE);
  if (active) brush = item == m_base.m_hotItem ? m_base.m_hotColour : GetSysColor(COLOR_HIGHLIGHT);
  const bool underline = ((m_base.m_extendedStyle & LVS_EX_TWOCLICKACTIVATE) && selected) ||
                         ((m_base.m_extendedStyle & LVS_EX_UNDERLINEHOT) &&
                          (m_base.m_extendedStyle & LVS_EX_ONECLICKACTIVATE) && item == m_base.m_hotItem);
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
  if (underline && !active) textColour = m_base.m_hotColour;
  const int count = int(m_list->GetHeaderCtrl() ? m_list->GetHeaderCtrl()->GetItemCount() : 0);
  std::vector<int> order(static_cast<std::size_t>(count), 0);
  // order[position] is the physical column at that place, so x adds up widths from left to right:
  // with bounds.left 0 and widths 50 and 80 the cells span 0 to 50 and 50 to 130.
  if (count) m_list->GetHeaderCtrl()->GetOrderArray(order.data(), count);
  int x = bounds.left;
  for (int position = 0; position < count; ++position) {
    const int physical = order[std::size_t(position)];
    const int logical = m_base.LogicalIndex(physical);
    HDITEMW width;
    width.mask = HDI_WIDTH;
    m_list->GetHeaderCtrl()->GetItem(physical, &width);
    const CRect cell(x, bounds.top, x + width.cxy, bounds.bottom);
    x += width.cxy;
    // With m_keepLabelLeft the leftmost cell gets the state icon and label treatment whichever
    // column stands there; otherwise logical column 0 keeps it wherever it is moved.
    const bool labelCell = m_base.m_keepLabelLeft ? position == 0 : logical == 0;
    char16_t buffer[260] = {};
    LVITEMW sub;
    sub.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_STATE;
    sub.iItem = item;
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
      const bool tint =
          m_base.m_colorSortColumn && m_base.m_sortColumn != 0 && std::abs(m_base.m_sortColumn) == logical;
      dc->FillSolidRect(cell, tint ? m_base.m_sortColour : m_list->GetBkColor());
    }
    if (labelCell) {
      RECT state;
      RECT label;
      m_list->GetItemRect(item, &label, LVIR_LABEL);
      state = RECT{cell.left + 4, cell.top, cell.left + 20, cell.bottom};
      m_base.DrawStateIcon(dc, &sub, state);
      // The text starts after the icon slot even when the label rectangle begins further left: in
      // a cell at 0 with label.left 10 it starts at 20 plus m_iFirstColXOff.
      text.left = std::max(label.left, state.right) + m_iFirstColXOff;
      text.right = cell.right - (logical == 0 ? 2 : 6);
      if (!fullRow && shownSelected) {
        const int extent = dc->GetTextExtent(QString::fromUtf16(buffer)).cx;
        dc->FillSolidRect(text.left, cell.top, std::min<int>(extent, text.Width()), cell.Height(), brush);
        if (active) textColour = GetSysColor(COLOR_HIGHLIGHTTEXT);
      }
    } else {
      text.DeflateRect(6, 0);
    }
    if ((m_base.m_extendedStyle & LVS_EX_SUBITEMIMAGES) && sub.iImage >= 0) {
      m_base.DrawSmallIcon(dc, &sub, RECT{text.left, cell.top, text.right, cell.bottom});
    }
    LVCOLUMNW column;
    column.mask = LVCF_FMT;
    m_list->SendMessage(LVM_GETCOLUMNW, WPARAM(logical), reinterpret_cast<LPARAM>(&column));
    dc->SetBkMode(TRANSPARENT);
    RECT textRect = text;
    m_base.DrawSubItemText(dc, &sub, &column, textRect);
    // m_extendIconColumn is compared with the place on screen, so the icon does not follow a
    // column that is moved.
    if (m_base.m_hasExtendIcon && m_base.m_extendIconColumn == position)
      m_base.DrawExtendIcon(item, dc, text.right + 2, text.top + 1);
  }
  (void)textColour;
  if ((draw->itemState & ODS_FOCUS) && focus) {
    CBrush frame(GetSysColor(COLOR_WINDOWTEXT));
    dc->FrameRect(bounds, &frame);
  }
  if (oldFont) dc->SelectObject(oldFont);
}

void CListBase::Painter::DrawSeparators(CDC* dc) {
  if (!m_base.m_columnSeparators) return;
  CHeaderCtrl* header = m_list->GetHeaderCtrl();
  if (!header) return;
  RECT client;
  m_list->GetClientRect(&client);
  const int count = header->GetItemCount();
  std::vector<int> order(static_cast<std::size_t>(count), 0);
  if (count) header->GetOrderArray(order.data(), count);
  CPen pen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE));
  CPen* old = dc->SelectObject(&pen);
  // Each line takes the last pixel of its column: with a scroll position of 20 and widths of 50
  // and 80 the lines stand at 29 and 109.
  int x = -m_list->GetScrollPos(SB_HORZ);
  for (const int physical : order) {
    HDITEMW item;
    item.mask = HDI_WIDTH;
    header->GetItem(physical, &item);
    x += item.cxy;
    if (x - 1 > client.right) break;
    dc->MoveTo(x - 1, m_list->HeaderHeight());
    dc->LineTo(x - 1, client.bottom);
  }
  dc->SelectObject(old);
}

// After the control drew a sub-item, its icon area is drawn again: the selection fill of a
// full-row select, the state icon of the first sub-item and the sub-item's small image.
LRESULT CListBase::Painter::SubItemPostPaint(NMLVCUSTOMDRAW* draw) {
  CDC* dc = draw->nmcd.hdc;
  CHeaderCtrl* header = m_list->GetHeaderCtrl();
  if (!dc || !header) return 0;
  const int item = int(draw->nmcd.dwItemSpec);
  const int s = draw->iSubItem;
  RECT column;
  if (!header->GetItemRect(s, &column)) return 0;
  const int x = column.left - m_list->GetScrollPos(SB_HORZ);
  // The header's rectangles do not move with the list's scrolling, so left is 0 for the leftmost
  // column at any scroll position; x is the scrolled place.
  const bool firstDisplayed = column.left == 0;
  const DWORD style = m_base.m_extendedStyle;
  RECT icon;
  // LVM_GETSUBITEMRECT reads the cell's number from top and the wanted part from left, then
  // overwrites the structure with the rectangle.
  icon.top = s;
  icon.left = LVIR_ICON;
  if (!m_base.Default(LVM_GETSUBITEMRECT, WPARAM(item), reinterpret_cast<LPARAM>(&icon))) return 0;
  if (s > 0) icon.right += (firstDisplayed && (style & LVS_EX_SUBITEMIMAGES)) ? 2 : m_base.m_stateIconOffset;

  LVITEMW sub;
  sub.mask = LVIF_STATE | LVIF_IMAGE;
  sub.iItem = item;
  sub.iSubItem = s;
  sub.stateMask = 0xFFFF;
  m_base.Default(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&sub));
  const bool selected = sub.state & LVIS_SELECTED;
  const bool focus = m_list->Widget() && m_list->Widget()->hasFocus();
  bool fill = false;
  COLORREF colour = 0;
  // The leftmost column is left out of the fill. For the others the hot colour goes before the
  // highlight, and without focus LVS_SHOWSELALWAYS decides whether a colour is used.
  if (!firstDisplayed && (style & LVS_EX_FULLROWSELECT) && selected) {
    if (focus && (style & (LVS_EX_UNDERLINEHOT | LVS_EX_ONECLICKACTIVATE | LVS_EX_TWOCLICKACTIVATE)) &&
        item == int(m_base.Default(LVM_GETHOTITEM, 0, 0))) {
      fill = true;
      colour = m_base.m_hotColour;
    } else if (focus) {
      fill = true;
      colour = GetSysColor(COLOR_HIGHLIGHT);
    } else if (m_list->GetStyle() & LVS_SHOWSELALWAYS) {
      fill = true;
      colour = GetSysColor(COLOR_BTNFACE);
    }
  }
  const int headerBottom = m_list->HeaderHeight();
  // A row partly under the header is cut at its lower edge: with headerBottom 20 an icon area from
  // 10 to 26 becomes 20 to 26. One wholly under it is skipped.
  if (icon.bottom <= headerBottom) return 0;
  icon.top = std::max<LONG>(icon.top, headerBottom);
  const RECT area{x, icon.top, icon.right, icon.bottom};
  const bool hasImage = sub.iImage >= 0 && m_list->GetImageList(LVSIL_SMALL);
  if (!fill) {
    if (area.right > area.left) {
      // The erase is clipped to the icon area; restoring the context lifts the clip for the icons
      // drawn next.
      const int saved = dc->SaveDC();
      dc->IntersectClipRect(area);
      m_list->SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
      dc->RestoreDC(saved);
    }
  } else if (s == 0 || ((style & LVS_EX_SUBITEMIMAGES) && hasImage)) {
    dc->FillSolidRect(area, colour);
  }
  const int width = column.right - column.left;
  if (s == 0 && m_base.m_stateIconOffset < width) {
    RECT state{column.left - m_list->GetScrollPos(SB_HORZ) + 2, icon.top, icon.left, icon.bottom};
    m_base.DrawStateIcon(dc, &sub, state);
  }
  // Image 0 is a picture like any other.
  if ((s == 0 || ((style & LVS_EX_SUBITEMIMAGES) && width > 0)) && hasImage) m_base.DrawSmallIcon(dc, &sub, icon);
  return 0;
}
