// The stock page of the main window: the news strip, the search button with the own-stock
// add box under it, and the own-stock folder tabs with their list sheet. The panel hands the
// Stock events to the sheet and answers which own-stock folder is current. The main window's
// panes own it.
#pragma once

#include <memory>

#include "port/com.h"
#include "port/types.h"
#include "port/visibility.h"

struct IBaseArray;
class CButtonEx;
class CSelfStockAddBox;
class CStockMarketMsgWnd;
class CStockTabPanel;
class CWnd;

namespace homedeck::stock {
class StockPanelCore;
template <typename Owner>
class CMarketSink;
template <typename Owner>
class CStockLoginSink;
template <typename Owner>
class CStockStatusSink;
template <typename Owner>
class CReferenceSink;
template <typename Owner>
class COwnStockSink;
template <typename Owner>
class CCurFolderSink;
}  // namespace homedeck::stock

class ZV_TEST_API CStockPanel {
 public:
  static constexpr UINT kSearchButtonId = 7066;
  static constexpr int kTickerHeight = 47;

  explicit CStockPanel(std::shared_ptr<homedeck::stock::StockPanelCore> core);
  ~CStockPanel();
  CStockPanel(const CStockPanel&) = delete;
  CStockPanel& operator=(const CStockPanel&) = delete;

  // Registers the sinks and makes the windows under `parent` at the origin (x, y).
  BOOL Create(CWnd* parent, int x, int y);
  bool Created() const { return m_parent != nullptr; }
  // Places the windows in the stock page's rectangle, with or without the add box.
  void Layout(const CRect& area, BOOL showAddBox);
  // Shows or hides every window of the panel (the add box only while it is on).
  void Show(bool visible);
  // Closes the add box's drop-down list.
  void HideDropDown();
  // Gives the add box's search edit the focus.
  void FocusSearch();

  HRESULT OnMarketDataUpdated(IBaseArray* indexes);
  HRESULT OnLoginStart();
  HRESULT OnLoginEnd();
  HRESULT OnLoginSucceeded(LONG reserved, LONG times);
  HRESULT OnStatusChanged(BOOL onlineOld, BOOL online, BOOL initOld, BOOL init);
  HRESULT OnReferenceUpdated(BOOL changed, IBaseArray* indexes);
  HRESULT OnSelfStockChanged(DWORD folder, IBaseArray* keys);
  HRESULT GetCurFolderID(DWORD* folder);

  CStockMarketMsgWnd& Ticker() { return *m_ticker; }
  CButtonEx& SearchButton() { return *m_searchButton; }
  CSelfStockAddBox& AddBox() { return *m_addBox; }
  CStockTabPanel& Tabs() { return *m_tabs; }

 private:
  void UnregisterSinks();

  std::shared_ptr<homedeck::stock::StockPanelCore> m_core;
  CWnd* m_parent = nullptr;
  ComPtr<homedeck::stock::CMarketSink<CStockPanel>> m_marketSink;
  ComPtr<homedeck::stock::CStockLoginSink<CStockPanel>> m_loginSink;
  ComPtr<homedeck::stock::CStockStatusSink<CStockPanel>> m_statusSink;
  ComPtr<homedeck::stock::CReferenceSink<CStockPanel>> m_referenceSink;
  ComPtr<homedeck::stock::COwnStockSink<CStockPanel>> m_ownStockSink;
  std::unique_ptr<CStockMarketMsgWnd> m_ticker;
  std::unique_ptr<CButtonEx> m_searchButton;
  std::unique_ptr<CSelfStockAddBox> m_addBox;
  std::unique_ptr<CStockTabPanel> m_tabs;
  ComPtr<homedeck::stock::CCurFolderSink<CStockPanel>> m_curFolderSink;
  bool m_addBoxShown = false;
};
