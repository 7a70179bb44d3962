// The find window's page for finding the people who hold a stock: a stock search box with
// its drop-down of hits, starting on a random popular stock. The stock chosen last is handed
// to the find action once.
#pragma once

#include <functional>
#include <memory>

#include "find/find_pages.h"
#include "frame/module_services.h"
#include "port/com.h"
#include "port/visibility.h"

class CSelfStockSearchCtrl;
class CSelfStockSearchList;
struct IBaseData;

namespace sundrix::dialogs {

inline constexpr UINT kFindByStockTemplate = 3787;

class StockBoxEvents;

class ZV_TEST_API CFindRecent : public CFindPage {
 public:
  // `hotStock` gives a random popular stock ("dwMarketType", "strStockCode"), or null.
  CFindRecent(ServiceSource lookUp, std::function<ComPtr<IBaseData>()> hotStock);
  ~CFindRecent() override;
  BOOL OnInitDialog() override;

  // The chosen stock {"dwMarketType", "strStockCode"}, handed over once; null when none, after
  // a message when no stock is chosen at all.
  ComPtr<IBaseData> GetSelectedStock();
  // Empties the search box (after the results window has closed).
  void ClearStockBox();
  // The box's and the list's events; never handled here, so their own handling goes on.
  void OnStockEvent(int event, IBaseData* data);

  CSelfStockSearchCtrl& SearchBox() { return *m_box; }
  CSelfStockSearchList& DropDown() { return *m_list; }
  const QString& CodeText() const { return m_code; }

 protected:
  CWnd& FirstField() override;

 private:
  void PresetHotStock();
  void Choose(DWORD market, const QString& code);
  void OnTextChanged(const QString& text);
  void OnItemChosen(IBaseData* data);
  CRect DropDownPlace() const;

  ServiceSource m_lookUp;
  std::function<ComPtr<IBaseData>()> m_hotStock;
  ComPtr<StockBoxEvents> m_events;
  std::unique_ptr<CSelfStockSearchCtrl> m_box;
  std::unique_ptr<CSelfStockSearchList> m_list;
  ComPtr<IBaseData> m_chosen;
  QString m_code;
  DWORD m_market = 0;
};

}  // namespace sundrix::dialogs
