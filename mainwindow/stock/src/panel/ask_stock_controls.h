// The ask dialog's stock boxes as the panel's controls: the stock search box and the
// chosen-stock window.
#pragma once

#include "panel/stock_search_ctrl.h"
#include "panel/stock_wnd.h"
#include "questions/ask_stock_boxes.h"

class ZV_TEST_API CAskStockControls final : public homedeck::questions::AskStockBoxes {
 public:
  bool Create(CWnd* dialog) override;
  CWnd* SearchBox() override { return &m_search; }
  CWnd* ChosenStock() override { return &m_chosen; }
  void SetSearchText(const QString& text) override;
  void ForwardKeysTo(HWND window) override { m_search.m_edit.SetNotifyWnd(window); }
  void ClearChosen() override { m_chosen.Clear(); }
  void AddChosen(const homedeck::stockpanels::StockEntry& entry) override { m_chosen.AddEntry(entry); }
  bool FirstChosen(homedeck::stockpanels::StockEntry* entry) override;

 private:
  CStockSearchCtrl m_search;
  CStockWnd m_chosen;
};
