/*
 * Draws the report list's background and its visible rows. Paint either hands whole rows to the
 * owner's DrawItem or walks rows and columns, asking the parent through CustomDraw before and
 * after the stages it wants to hear about. The parent's reply flags steer the walk: they request
 * finer notices or suppress the default drawing that PaintCell does. Row data, colours and
 * geometry are read from the list; only the background picture and its tiling flag are kept here.
 */
#include "list_ctrl_paint.h"

#include <QWidget>

#include "port/ui/button.h"
#include "port/ui/gdi.h"
#include "port/ui/image_list.h"

// Sends one stage to the parent and returns its reply flags. text and back go both ways: the
// parent sees the current colours and may replace them, and null means the caller has no use for a
// change. Row -1 marks a stage of the whole control, so the item fields stay unset.
LRESULT CListCtrl::Painter::CustomDraw(CDC* dc, DWORD stage, int row, int column, const RECT& rect, COLORREF* text,
                                       COLORREF* back) {
  NMLVCUSTOMDRAW nm;
  nm.nmcd.dwDrawStage = stage;
  nm.nmcd.hdc = dc;
  nm.nmcd.rc = rect;
  if (m_list.ValidRow(row)) {
    const Row& r = m_list.m_rows[std::size_t(row)];
    nm.nmcd.dwItemSpec = std::uintptr_t(row);
    nm.nmcd.lItemlParam = r.data;
    if (r.state & LVIS_SELECTED) nm.nmcd.uItemState |= CDIS_SELECTED;
    if (r.state & LVIS_FOCUSED) nm.nmcd.uItemState |= CDIS_FOCUS;
    if (row == m_list.m_hot) nm.nmcd.uItemState |= CDIS_HOT;
  }
  nm.iSubItem = column;
  nm.clrText = text ? *text : GetSysColor(COLOR_WINDOWTEXT);
  nm.clrTextBk = back ? *back : m_list.m_bkColour;
  const LRESULT result = m_list.Notify(&nm.nmcd.hdr, NM_CUSTOMDRAW);
  if (text) *text = nm.clrText;
  if (back) *back = nm.clrTextBk;
  return result;
}

void CListCtrl::Painter::DrawCheck(CDC* dc, const RECT& rect, bool checked) {
  // Centres the 13-pixel box in the row: a row from 20 to 40 puts it at 23 to 36.
  const int y = (rect.top + rect.bottom - 13) / 2;
  port::ui::DrawCheckMark(dc, RECT{rect.left + 1, y, rect.left + 14, y + 13}, checked ? BST_CHECKED : BST_UNCHECKED,
                          false, port::ui::ButtonLook::Normal);
}

// Paints in layers: background, images, selection, then text, so the selection fill has to come
// before the text it sits behind.
void CListCtrl::Painter::PaintCell(CDC* dc, int row, int column, const RECT& cell, COLORREF text, COLORREF back) {
  const Row& r = m_list.m_rows[std::size_t(row)];
  const bool focus = m_list.Widget() && m_list.Widget()->hasFocus();
  // Without the focus a selection shows only under LVS_SHOWSELALWAYS, and then in the button
  // colour with the text colour unchanged.
  const bool shownSelected = (r.state & LVIS_SELECTED) && (focus || (m_list.GetStyle() & LVS_SHOWSELALWAYS));
  const bool fullRow = (m_list.m_exStyle & LVS_EX_FULLROWSELECT) != 0;
  if (back != CLR_NONE) dc->FillSolidRect(cell, back);
  RECT textRect = m_list.SubItemRect(row, column, LVIR_LABEL);
  if (column == 0) {
    RECT state;
    RECT icon;
    m_list.ColumnZeroParts(row, &state, &icon, nullptr);
    // The state image number sits above bit 12 and counts from 1, with 0 for none: 0x2000 gives 2,
    // which is image 1 of the state list or, without such a list, a checked box.
    const UINT stateImage = (r.state & LVIS_STATEIMAGEMASK) >> 12;
    if (stateImage && m_list.m_stateImages)
      m_list.m_stateImages->Draw(dc, int(stateImage) - 1, POINT{state.left, state.top});
    else if (stateImage && (m_list.m_exStyle & LVS_EX_CHECKBOXES))
      DrawCheck(dc, state, stateImage == 2);
    if (m_list.m_small && r.cells[0].image >= 0)
      m_list.m_small->Draw(dc, r.cells[0].image,
                           POINT{icon.left, (icon.top + icon.bottom - m_list.m_small->GetImageSize().cy) / 2});
  } else if (m_list.m_small && (m_list.m_exStyle & LVS_EX_SUBITEMIMAGES) && r.cells[std::size_t(column)].image >= 0) {
    const RECT icon = m_list.SubItemRect(row, column, LVIR_ICON);
    m_list.m_small->Draw(dc, r.cells[std::size_t(column)].image, POINT{icon.left, icon.top});
  }
  if (shownSelected && (column == 0 || fullRow)) {
    // In column 0 just the label is filled, which leaves the check box and icon uncovered. This
    // fill replaces a background colour chosen by the parent.
    dc->FillSolidRect(column == 0 ? textRect : cell, GetSysColor(focus ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    if (focus) text = GetSysColor(COLOR_HIGHLIGHTTEXT);
  }
  CRect inner = textRect;
  inner.left += column == 0 ? 2 : 6;
  inner.right -= column == 0 ? 2 : 6;
  UINT align = DT_LEFT;
  const int format = m_list.m_columns[std::size_t(column)].format & LVCFMT_JUSTIFYMASK;
  if (format == LVCFMT_RIGHT) align = DT_RIGHT;
  if (format == LVCFMT_CENTER) align = DT_CENTER;
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(text);
  dc->DrawText(m_list.CellText(row, column), &inner,
               align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

void CListCtrl::Painter::Paint(CDC* dc) {
  RECT client;
  m_list.GetClientRect(&client);
  CFont* oldFont = m_list.GetFont() ? dc->SelectObject(m_list.GetFont()) : nullptr;
  const int header = m_list.HeaderHeight();
  // Keeps the rows from drawing over the header or the vertical scroll bar.
  dc->IntersectClipRect(RECT{0, header, m_list.RowsRight(), client.bottom});
  const int height = m_list.RowHeight();
  // Includes a partly visible last row: with 190 pixels of rows 18 high and top 5, last is 15, so
  // eleven rows are drawn. An empty list gives -1 and no row is drawn.
  const int last = std::min<int>(int(m_list.m_rows.size()) - 1, m_list.m_top + (client.bottom - header) / height);
  const bool focus = m_list.Widget() && m_list.Widget()->hasFocus();
  // An owner-drawn list gets one DrawItem call per visible row and no custom draw notices.
  if (m_list.GetStyle() & LVS_OWNERDRAWFIXED) {
    for (int row = m_list.m_top; row <= last; ++row) {
      const Row& r = m_list.m_rows[std::size_t(row)];
      DRAWITEMSTRUCT draw;
      draw.CtlType = ODT_LISTVIEW;
      draw.CtlID = UINT(m_list.GetDlgCtrlID());
      draw.itemID = UINT(row);
      draw.itemAction = ODA_DRAWENTIRE;
      if (r.state & LVIS_SELECTED) draw.itemState |= ODS_SELECTED;
      if ((r.state & LVIS_FOCUSED) && focus) draw.itemState |= ODS_FOCUS;
      draw.hwndItem = m_list.m_hWnd;
      draw.hDC = dc;
      draw.rcItem = m_list.RowBounds(row);
      draw.itemData = std::uintptr_t(r.data);
      m_list.DrawItem(&draw);
    }
  } else {
    const LRESULT pre = CustomDraw(dc, CDDS_PREPAINT, -1, 0, client, nullptr, nullptr);
    const std::vector<int> order = m_list.DisplayOrder();
    for (int row = m_list.m_top; row <= last && !(pre & CDRF_SKIPDEFAULT); ++row) {
      const RECT bounds = m_list.RowBounds(row);
      // Item notices are sent only when the parent asked for them at the first stage, and sub-item
      // notices below depend in turn on this reply.
      const LRESULT item =
          (pre & CDRF_NOTIFYITEMDRAW) ? CustomDraw(dc, CDDS_ITEMPREPAINT, row, 0, bounds, nullptr, nullptr) : 0;
      // Skipping a row also skips its post-paint notice and its focus frame.
      if (item & CDRF_SKIPDEFAULT) continue;
      for (const int column : order) {
        const int left = m_list.ColumnLeft(column);
        const RECT cell{left, bounds.top, left + m_list.ColWidth(column), bounds.bottom};
        // Columns scrolled fully out of view cost neither drawing nor a notice.
        if (cell.right <= 0 || cell.left >= client.right) continue;
        // The colours start afresh for each cell, so a change the parent makes for one does not
        // carry over to the next.
        COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
        COLORREF back = m_list.m_bkColour;
        LRESULT sub = 0;
        if (item & CDRF_NOTIFYSUBITEMDRAW)
          sub = CustomDraw(dc, CDDS_ITEMPREPAINT | CDDS_SUBITEM, row, column, cell, &text, &back);
        if (!(sub & CDRF_SKIPDEFAULT)) PaintCell(dc, row, column, cell, text, back);
        if (sub & CDRF_NOTIFYPOSTPAINT)
          CustomDraw(dc, CDDS_ITEMPOSTPAINT | CDDS_SUBITEM, row, column, cell, nullptr, nullptr);
      }
      if (item & CDRF_NOTIFYPOSTPAINT) CustomDraw(dc, CDDS_ITEMPOSTPAINT, row, 0, bounds, nullptr, nullptr);
      // The focus frame is drawn after the cells, whose fills would otherwise cover it.
      if (focus && (m_list.m_rows[std::size_t(row)].state & LVIS_FOCUSED)) {
        CBrush brush(GetSysColor(COLOR_WINDOWTEXT));
        const RECT frame = (m_list.m_exStyle & LVS_EX_FULLROWSELECT) ? bounds : m_list.SubItemRect(row, 0, LVIR_LABEL);
        dc->FrameRect(frame, &brush);
      }
    }
    if (pre & CDRF_NOTIFYPOSTPAINT) CustomDraw(dc, CDDS_POSTPAINT, -1, 0, client, nullptr, nullptr);
  }
  // The device context outlives this call, so its former font is put back.
  if (oldFont) dc->SelectObject(oldFont);
}

// A picture that fails to load leaves the present one in place. A source other than a URL, or a
// null name, removes the picture and answers FALSE, since TRUE means that a picture is now set.
LRESULT CListCtrl::Painter::SetBkImage(const LVBKIMAGEW* image) {
  if (!image) return FALSE;
  if ((image->ulFlags & LVBKIF_SOURCE_MASK) == LVBKIF_SOURCE_URL && image->pszImage) {
    QImage picture = port::ui::LoadImage(QString::fromUtf16(image->pszImage), std::nullopt);
    if (picture.isNull()) return FALSE;
    m_bkImage = std::move(picture);
    m_bkTile = (image->ulFlags & LVBKIF_STYLE_TILE) != 0;
  } else {
    m_bkImage = QImage();
  }
  m_list.Invalidate();
  return m_bkImage.isNull() ? FALSE : TRUE;
}

// The picture starts below the header and does not depend on m_top, so it stays put while the rows
// scroll.
void CListCtrl::Painter::EraseBackground(CDC* dc) {
  RECT client;
  m_list.GetClientRect(&client);
  if (m_list.m_bkColour != CLR_NONE) dc->FillSolidRect(client, m_list.m_bkColour);
  // Beyond skipping the work, this ensures a nonzero width and height, without which the tiling
  // loops would not advance.
  if (m_bkImage.isNull()) return;
  const int top = m_list.HeaderHeight();
  const int w = m_bkImage.width();
  const int h = m_bkImage.height();
  if (!m_bkTile) {
    dc->DrawImage(RECT{0, top, w, top + h}, m_bkImage);
    return;
  }
  // The last tiles may reach past the right and bottom edges; they are not cut to size.
  for (int y = top; y < client.bottom; y += h)
    for (int x = 0; x < client.right; x += w) dc->DrawImage(RECT{x, y, x + w, y + h}, m_bkImage);
}
