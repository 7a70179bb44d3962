/*
 * Creates the ask dialog's two stock controls, fills the search box and reads back the first
 * chosen stock.
 */
#include "panel/ask_stock_controls.h"

using namespace Qt::StringLiterals;

bool CAskStockControls::Create(CWnd* dialog) {
  // The chosen-stock window is attempted only after the search box was made.
  return m_search.Create(dialog, CRect()) && m_chosen.Create({}, u"CStockWnd"_s, WS_CHILD | WS_VISIBLE, CRect(), dialog,
                                                             homedeck::questions::kIdChosenStock);
}

void CAskStockControls::SetSearchText(const QString& text) {
  if (m_search.m_edit.GetSafeHwnd()) m_search.m_edit.SetWindowText(text);
}

bool CAskStockControls::FirstChosen(homedeck::stockpanels::StockEntry* entry) {
  return entry && m_chosen.GetFirstEntry(entry->code, entry->name) != 0;
}
