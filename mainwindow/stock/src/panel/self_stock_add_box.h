// The own-stock add box: the own-stock search control with its drop-down result list. It
// searches the stock names as the text changes, keeps the stock picked from the list and
// adds it to the current own-stock folder (the last answer of the objects registered as
// ISelfStockCurFolder, folder 1 without one).
#pragma once

#include <functional>
#include <memory>

#include "port/com.h"
#include "port/types.h"
#include "port/visibility.h"
#include "questions/select_stk_wnd.h"
#include "widgetry/self_stock_search_ctrl.h"
#include "widgetry/self_stock_search_list.h"
#include "widgetry/stock_entry.h"

struct IBaseData;
class CWnd;

namespace homedeck::stock {
class StockPanelCore;
template <typename Owner>
class CSearchEventSink;
}  // namespace homedeck::stock
namespace homedeck::events {
template <typename Owner>
class CRequestSink;
}

class ZV_TEST_API CSelfStockAddBox final : public homedeck::stockpanels::PickerAddBox {
 public:
  // Shows a stock that the current folder already holds: the own-stock list selects it.
  using ShowStock = std::function<void(const StockEntry&)>;

  CSelfStockAddBox(std::shared_ptr<homedeck::stock::StockPanelCore> core, ShowStock showStock);
  ~CSelfStockAddBox() override;
  CSelfStockAddBox(const CSelfStockAddBox&) = delete;
  CSelfStockAddBox& operator=(const CSelfStockAddBox&) = delete;

  BOOL Create(CWnd* parent, int left, int top, int right, int bottom);
  // As the stock picker hosts it.
  bool Create(CWnd* parent, const CRect& rect) override;
  CWnd* SearchControl() override;
  void Destroy() override;

  HRESULT OnCtrlEvent(int code, IBaseData* data);
  HRESULT OnAddResult(LONG code, IBaseData* result);

  CSelfStockSearchCtrl& Control() { return m_ctrl; }
  CSelfStockSearchList& List() { return m_list; }
  DWORD ChosenStock() const { return m_chosen; }

 private:
  void Search(const QString& text);
  void Pick(int code, IBaseData* data);
  void Add();
  CRect ListRect() const;
  bool ListVisible() const;
  DWORD CurrentFolder();
  void Message(const QString& text);

  std::shared_ptr<homedeck::stock::StockPanelCore> m_core;
  ShowStock m_showStock;
  CSelfStockSearchCtrl m_ctrl;
  CSelfStockSearchList m_list;
  ComPtr<homedeck::stock::CSearchEventSink<CSelfStockAddBox>> m_eventSink;
  ComPtr<homedeck::events::CRequestSink<CSelfStockAddBox>> m_addSink;
  DWORD m_chosen = DWORD(-1);
  // The list's "no result" state counts only once a search has shown the list.
  bool m_listShown = false;
};
