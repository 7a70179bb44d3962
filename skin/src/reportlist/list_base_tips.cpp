/*
 * Decides on each mouse move which of two tip windows to show. Relay hit-tests the point, compares
 * item, sub-item and flags with the remembered place and, if something changed, gathers the texts:
 * the application's first, then the cell's own text if it does not fit. The application may also
 * hand its text over to the label tip. Refresh wipes the remembered place, which makes the next
 * move count as new.
 */
#include "reportlist/list_base_tips.h"

#include <QApplication>
#include <QFontMetrics>
#include <QWidget>

#include "lookkit/list_tip_window.h"
#include "port/ui/gdi.h"
#include "port/ui/list_ctrl.h"

CListBase::Tips::Tips(CListBase& base) : m_base(base), m_list(base.m_list) {}

CListBase::Tips::~Tips() = default;

void CListBase::Tips::Create() {
  if (m_appTip || !m_list->m_hWnd) return;
  m_appTip = std::make_unique<lookkit::ListTipWindow>();
  m_labelTip = std::make_unique<lookkit::ListTipWindow>();
  // Relay tests only m_appTip before it uses m_labelTip, so the two exist together or not at all.
  if (!m_appTip->Create(m_list) || !m_labelTip->Create(m_list)) {
    m_appTip.reset();
    m_labelTip.reset();
    return;
  }
  if (m_list->GetFont()) m_labelTip->SetFont(m_list->GetFont(), FALSE);
}

void CListBase::Tips::Hide() {
  if (m_labelTip) m_labelTip->Hide();
  if (m_appTip) m_appTip->Hide();
}

void CListBase::Tips::Refresh() {
  Hide();
  m_tipItem = -1;
  m_tipSubItem = -1;
  m_tipFlags = 0;
}

// The label tip lies over the label, its text where the cell's text is.
void CListBase::Tips::ShowLabel(int item, int subItem) {
  RECT label;
  if (!m_labelTip || !m_list->GetSubItemRect(item, subItem, LVIR_LABEL, label)) return;
  const bool labelColumn = m_base.PhysicalIndex(subItem) == 0;
  // These margins must match the ones Relay adds when it works out the needed width.
  m_labelTip->SetMargins(labelColumn ? m_iFirstColXOff : m_iNextColXOff, subItem == 0 && labelColumn ? 2 : 6);
  if (m_list->GetFont()) m_labelTip->SetFont(m_list->GetFont(), FALSE);
  m_labelTip->SetText(m_labelTipText);
  m_list->ClientToScreen(&label);
  m_labelTip->ShowAt(label);
}

void CListBase::Tips::Relay(POINT point) {
  if (!m_appTip) return;
  if (!QApplication::activeWindow()) {
    Refresh();
    return;
  }
  // While m_sortIdle is zero the move is dropped and the remembered place stays.
  if (!m_base.m_sortIdle) return;
  LVHITTESTINFO hit;
  hit.pt = point;
  const int item = int(m_list->SendMessage(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  if (item < 0 || hit.iSubItem < 0) {
    Refresh();
    return;
  }
  if (item == m_tipItem && hit.iSubItem == m_tipSubItem && hit.flags == m_tipFlags) return;
  const bool itemChanged = item != m_tipItem;
  m_labelTip->Hide();
  m_labelTipText.clear();
  if (m_infoTips) {
    if (m_base.m_subItemTips) {
      BOOL asLabel = FALSE;
      const QString text = m_base.GetToolTip(item, hit.iSubItem, hit.flags, asLabel);
      if (asLabel) {
        m_labelTipText = text;
        m_tipText.clear();
      } else {
        m_tipText = text;
      }
    } else {
      // Another cell of the same item empties the text, yet the application tip is left as it is,
      // because the last test hides it only when the item changed.
      m_tipText = itemChanged ? m_base.GetToolTip(item) : QString();
    }
  }
  RECT label;
  if (m_labelTipText.isEmpty() && m_labelTips && (hit.flags & LVHT_ONITEMLABEL) &&
      m_list->GetSubItemRect(item, hit.iSubItem, LVIR_LABEL, label)) {
    const QString text = m_list->GetItemText(item, hit.iSubItem);
    const QFont font = m_list->GetFont() ? m_list->GetFont()->GetQFont() : m_list->Widget()->font();
    const bool labelColumn = m_base.PhysicalIndex(hit.iSubItem) == 0;
    // With m_iNextColXOff at 6, a 90-pixel text in a later column needs 90 + 6 + 6 = 102, or 104
    // when the item just changed, so a label 103 wide gets the tip only then.
    const int needed = QFontMetrics(font).horizontalAdvance(text) + (labelColumn ? m_iFirstColXOff : m_iNextColXOff) +
                       (hit.iSubItem == 0 && labelColumn ? 2 : 6) + (itemChanged ? 2 : 0);
    if (label.right - label.left < needed) m_labelTipText = text;
  }
  m_tipItem = item;
  m_tipSubItem = hit.iSubItem;
  m_tipFlags = hit.flags;
  if (!m_labelTipText.isEmpty()) ShowLabel(item, hit.iSubItem);
  if (m_tipText.isEmpty() || !(m_base.m_subItemTips || itemChanged)) {
    if (m_base.m_subItemTips || itemChanged) m_appTip->Hide();
    return;
  }
  POINT screen = point;
  m_list->ClientToScreen(&screen);
  m_appTip->SetText(m_tipText);
  m_appTip->ShowLater(screen);
}

void CListBase::Tips::TakeStyle(DWORD mask, DWORD style) {
  if (mask & LVS_EX_INFOTIP) m_infoTips = (style & LVS_EX_INFOTIP) ? 1 : 0;
  if (mask & LVS_EX_LABELTIP) m_labelTips = (style & LVS_EX_LABELTIP) ? 1 : 0;
}

// The remembered place is kept, so the label tip stays away until the mouse reaches another one.
void CListBase::Tips::HideLabel() {
  if (m_labelTip) m_labelTip->Hide();
  m_labelTipText.clear();
}

void CListBase::Tips::Destroy() {
  for (auto* tip : {m_appTip.get(), m_labelTip.get()})
    if (tip) tip->DestroyWindow();
  m_appTip.reset();
  m_labelTip.reset();
}
