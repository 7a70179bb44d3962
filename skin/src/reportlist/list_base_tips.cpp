// CListBase: the application tip and the label tip, the background picture, focus and the
// repaint of the icon area after each sub-item.
#include <QApplication>
#include <QFontMetrics>
#include <QWidget>

#include "lookkit/list_base.h"
#include "lookkit/list_tip_window.h"
#include "port/ui/gdi.h"
#include "port/ui/header_ctrl.h"
#include "port/ui/image_list.h"
#include "port/ui/list_ctrl.h"
#include "reportlist/list_base_records.h"

QString CListBase::GetToolTip(int, int, UINT, BOOL&) { return {}; }

QString CListBase::GetToolTip(int) { return {}; }

void CListBase::InitializeSubCtrls() {
  if (m_appTip || !m_list->m_hWnd) return;
  m_appTip = std::make_unique<lookkit::ListTipWindow>();
  m_labelTip = std::make_unique<lookkit::ListTipWindow>();
  if (!m_appTip->Create(m_list) || !m_labelTip->Create(m_list)) {
    m_appTip.reset();
    m_labelTip.reset();
    return;
  }
  if (m_list->GetFont()) m_labelTip->SetFont(m_list->GetFont(), FALSE);
}

void CListBase::hideTips() {
  if (m_labelTip) m_labelTip->Hide();
  if (m_appTip) m_appTip->Hide();
}

void CListBase::refreshTips() {
  hideTips();
  m_tipItem = -1;
  m_tipSubItem = -1;
  m_tipFlags = 0;
}

// The label tip lies over the label, its text where the cell's text is.
void CListBase::showLabelTip(int item, int subItem) {
  RECT label;
  if (!m_labelTip || !m_list->GetSubItemRect(item, subItem, LVIR_LABEL, label)) return;
  const bool labelColumn = physicalIndex(subItem) == 0;
  m_labelTip->SetMargins(labelColumn ? m_iFirstColXOff : m_iNextColXOff, subItem == 0 && labelColumn ? 2 : 6);
  if (m_list->GetFont()) m_labelTip->SetFont(m_list->GetFont(), FALSE);
  m_labelTip->SetText(m_labelTipText);
  m_list->ClientToScreen(&label);
  m_labelTip->ShowAt(label);
}

void CListBase::relayTips(POINT point) {
  if (!m_appTip) return;
  if (!QApplication::activeWindow()) {
    refreshTips();
    return;
  }
  if (!m_sortIdle) return;
  LVHITTESTINFO hit;
  hit.pt = point;
  const int item = int(m_list->SendMessage(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  if (item < 0 || hit.iSubItem < 0) {
    refreshTips();
    return;
  }
  if (item == m_tipItem && hit.iSubItem == m_tipSubItem && hit.flags == m_tipFlags) return;
  const bool itemChanged = item != m_tipItem;
  m_labelTip->Hide();
  m_labelTipText.clear();
  if (m_infoTips) {
    if (m_subItemTips) {
      BOOL asLabel = FALSE;
      const QString text = GetToolTip(item, hit.iSubItem, hit.flags, asLabel);
      if (asLabel) {
        m_labelTipText = text;
        m_tipText.clear();
      } else {
        m_tipText = text;
      }
    } else {
      m_tipText = itemChanged ? GetToolTip(item) : QString();
    }
  }
  RECT label;
  if (m_labelTipText.isEmpty() && m_labelTips && (hit.flags & LVHT_ONITEMLABEL) &&
      m_list->GetSubItemRect(item, hit.iSubItem, LVIR_LABEL, label)) {
    const QString text = m_list->GetItemText(item, hit.iSubItem);
    const QFont font = m_list->GetFont() ? m_list->GetFont()->font() : m_list->widget()->font();
    const bool labelColumn = physicalIndex(hit.iSubItem) == 0;
    const int needed = QFontMetrics(font).horizontalAdvance(text) + (labelColumn ? m_iFirstColXOff : m_iNextColXOff) +
                       (hit.iSubItem == 0 && labelColumn ? 2 : 6) + (itemChanged ? 2 : 0);
    if (label.right - label.left < needed) m_labelTipText = text;
  }
  m_tipItem = item;
  m_tipSubItem = hit.iSubItem;
  m_tipFlags = hit.flags;
  if (!m_labelTipText.isEmpty()) showLabelTip(item, hit.iSubItem);
  if (m_tipText.isEmpty() || !(m_subItemTips || itemChanged)) {
    if (m_subItemTips || itemChanged) m_appTip->Hide();
    return;
  }
  POINT screen = point;
  m_list->ClientToScreen(&screen);
  m_appTip->SetText(m_tipText);
  m_appTip->ShowLater(screen);
}

void CListBase::OnMouseWheel() { refreshTips(); }

void CListBase::OnSetFocus() {
  const int first = int(Default(LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
  if (first < 0) return;
  LVITEMW state;
  state.state = LVIS_FOCUSED;
  state.stateMask = LVIS_FOCUSED;
  Default(LVM_SETITEMSTATE, WPARAM(first), reinterpret_cast<LPARAM>(&state));
}

void CListBase::OnKillFocus() {
  const int first = int(Default(LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
  if (first >= 0) {
    LVITEMW state;
    state.stateMask = LVIS_FOCUSED;
    Default(LVM_SETITEMSTATE, WPARAM(first), reinterpret_cast<LPARAM>(&state));
  }
  if (m_labelTip) m_labelTip->Hide();
  m_labelTipText.clear();
}

LRESULT CListBase::OnSetBkImage(WPARAM wParam, LPARAM lParam) {
  m_bkImageSet = Default(LVM_SETBKIMAGEW, wParam, lParam) ? 1 : 0;
  if (m_bkImageSet) {
    if (!m_bkColourSaved) {
      m_savedBkColour = COLORREF(Default(LVM_GETBKCOLOR, 0, 0));
      m_bkColourSaved = 1;
    }
    Default(LVM_SETBKCOLOR, 0, LPARAM(CLR_NONE));
  } else if (m_bkColourSaved) {
    Default(LVM_SETBKCOLOR, 0, LPARAM(m_savedBkColour));
  }
  return m_bkImageSet;
}

void CListBase::OnSysColorChange() {
  if (!m_colourSetByUser && !m_bkImageSet) Default(LVM_SETBKCOLOR, 0, LPARAM(GetSysColor(COLOR_WINDOW)));
  m_hotColour = GetSysColor(COLOR_HOTLIGHT);
  const int state = m_colorSortColumn;
  m_colorSortColumn = 0;
  if (state) ColorSortColumn(true, 0);
  m_list->Invalidate();
}

// After the control drew a sub-item, its icon area is drawn again: the selection fill of a
// full-row select, the state icon of the first sub-item and the sub-item's small image.
LRESULT CListBase::subItemPostPaint(NMLVCUSTOMDRAW* draw) {
  CDC* dc = draw->nmcd.hdc;
  CHeaderCtrl* header = m_list->GetHeaderCtrl();
  if (!dc || !header) return 0;
  const int item = int(draw->nmcd.dwItemSpec);
  const int s = draw->iSubItem;
  RECT column;
  if (!header->GetItemRect(s, &column)) return 0;
  const int x = column.left - m_list->GetScrollPos(SB_HORZ);
  const bool firstDisplayed = column.left == 0;
  const DWORD style = m_extendedStyle;
  RECT icon;
  icon.top = s;
  icon.left = LVIR_ICON;
  if (!Default(LVM_GETSUBITEMRECT, WPARAM(item), reinterpret_cast<LPARAM>(&icon))) return 0;
  if (s > 0) icon.right += (firstDisplayed && (style & LVS_EX_SUBITEMIMAGES)) ? 2 : m_stateIconOffset;

  LVITEMW sub;
  sub.mask = LVIF_STATE | LVIF_IMAGE;
  sub.iItem = item;
  sub.iSubItem = s;
  sub.stateMask = 0xFFFF;
  Default(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&sub));
  const bool selected = sub.state & LVIS_SELECTED;
  const bool focus = m_list->widget() && m_list->widget()->hasFocus();
  bool fill = false;
  COLORREF colour = 0;
  if (!firstDisplayed && (style & LVS_EX_FULLROWSELECT) && selected) {
    if (focus && (style & (LVS_EX_UNDERLINEHOT | LVS_EX_ONECLICKACTIVATE | LVS_EX_TWOCLICKACTIVATE)) &&
        item == int(Default(LVM_GETHOTITEM, 0, 0))) {
      fill = true;
      colour = m_hotColour;
    } else if (focus) {
      fill = true;
      colour = GetSysColor(COLOR_HIGHLIGHT);
    } else if (m_list->GetStyle() & LVS_SHOWSELALWAYS) {
      fill = true;
      colour = GetSysColor(COLOR_BTNFACE);
    }
  }
  const int headerBottom = m_list->headerHeight();
  if (icon.bottom <= headerBottom) return 0;
  icon.top = std::max<LONG>(icon.top, headerBottom);
  const RECT area{x, icon.top, icon.right, icon.bottom};
  const bool hasImage = sub.iImage >= 0 && m_list->GetImageList(LVSIL_SMALL);
  if (!fill) {
    if (area.right > area.left) {
      const int saved = dc->SaveDC();
      dc->IntersectClipRect(area);
      m_list->SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
      dc->RestoreDC(saved);
    }
  } else if (s == 0 || ((style & LVS_EX_SUBITEMIMAGES) && hasImage)) {
    dc->FillSolidRect(area, colour);
  }
  const int width = column.right - column.left;
  if (s == 0 && m_stateIconOffset < width) {
    RECT state{column.left - m_list->GetScrollPos(SB_HORZ) + 2, icon.top, icon.left, icon.bottom};
    DrawStateIcon(dc, &sub, state);
  }
  // Image 0 is a picture like any other.
  if ((s == 0 || ((style & LVS_EX_SUBITEMIMAGES) && width > 0)) && hasImage) DrawSmallIcon(dc, &sub, icon);
  return 0;
}
