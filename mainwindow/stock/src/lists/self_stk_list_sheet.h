// The own-stock area of the stock panel: the sort band on top, the status strip below it
// while visible, and one list page per own-stock folder, of which one is shown. The pages
// share the sheet's scroll state.
#pragma once

#include <memory>
#include <vector>

#include "lists/list_scroll_state.h"
#include "lists/reply_sink.h"
#include "lists/self_stk_header.h"
#include "lists/self_stk_list_page.h"
#include "lists/self_stk_yellow_tip.h"
#include "lists/stock_sort_strip.h"
#include "lookkit/tool_tip.h"
#include "panel/own_stock_sheet.h"
#include "port/ui/wnd.h"

namespace lookkit {
class SkinScrollBar;
}

namespace homedeck::stock {

inline constexpr UINT kIdSelfStkListSheet = 26113;
inline constexpr int kSortStripHeight = 77;
inline constexpr int kScrollBarWidth = 14;
inline constexpr int kHeaderTipWidth = 250;

class ZV_TEST_API CSelfStkListSheet : public CWnd, public OwnStockSheet {
 public:
  // `strip` is the stock panel's sort band (may be null), owned by the sheet; `source` what
  // the pages ask of the stock services.
  CSelfStkListSheet(ServiceSource services, StockListSource& source, std::unique_ptr<StockSortStrip> strip);
  // The program's sheet: its pages ask the platform core's services.
  CSelfStkListSheet(ServiceSource services, std::unique_ptr<StockSortStrip> strip);
  ~CSelfStkListSheet() override;

  bool CreateSheet(const CRect& rect, CWnd* parent) override;
  CWnd* Window() override { return GetSafeHwnd() ? this : nullptr; }
  bool AddPage(DWORD folder) override;
  bool ShowPage(DWORD folder, bool activate) override;
  void RemovePage(DWORD folder) override;
  CSelfStkListPage* FindPage(DWORD folder) const;
  CSelfStkListPage* CurrentPage() const;
  void ApplyStockChanges(DWORD folder, IBaseArray* changes) override;
  void UpdateQuotes(IBaseArray* ids) override;
  // Invalidates the header, the status strip and the current page.
  void Repaint() override;
  // The same, then redraws every page when the array holds anything.
  void RepaintAfterChange(IBaseArray* changes) override;
  void SelectStock(const StockEntry& key) override;
  void ResortAllPages();
  // Asks the service to move a stock between folders; the reply selects it in its new folder.
  bool MoveStockToFolder(const StockKey& key, DWORD from, DWORD to);
  // A move reply: selects the first moved stock in the first target folder that has a page.
  bool OnMoveStockReply(IBaseData* reply);
  void LayoutSheet();
  // Timer 2: a status strip left visible in the online state is hidden.
  void CheckStatusStrip();

  const ServiceSource& Services() const { return m_services; }
  CSelfStkHeader& Header() { return m_header; }
  CSelfStkYellowTip& StatusStrip() { return m_statusStrip; }
  ListScrollState& ScrollState() { return *m_scroll; }
  // The skinned vertical bar beside the pages, shown while the current page scrolls.
  lookkit::SkinScrollBar* VerticalBar() const { return m_bar; }
  // The tip of the header column under the pointer.
  const gToolTip& HeaderTip() const { return m_headerTip; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CSelfStkListSheet(ServiceSource services, std::unique_ptr<StockListSource> own, StockListSource* source,
                    std::unique_ptr<StockSortStrip> strip);
  int IndexOf(DWORD folder) const;
  void Attach(CSelfStkListPage& page);
  void Detach(CSelfStkListPage& page);
  void ShowBars();
  // Moves the pages and the bar into the area below the strips.
  void PlacePages();
  void ShowHeaderTip(const QString& text);

  ServiceSource m_services;
  std::unique_ptr<StockListSource> m_ownSource;
  StockListSource& m_source;
  std::unique_ptr<StockSortStrip> m_strip;
  CSelfStkHeader m_header;
  gToolTip m_headerTip;
  CSelfStkYellowTip m_statusStrip;
  std::vector<std::unique_ptr<CSelfStkListPage>> m_pages;
  int m_current = -1;
  UINT m_pageNumber = 0;
  bool m_created = false;
  ListScrollState* m_scroll;
  ComPtr<ReplySink> m_moveSink;
  lookkit::SkinScrollBar* m_bar = nullptr;  // owned by the sheet's widget
};

// The process's one shared scroll state, made on first use and held by each sheet until it
// releases it; the last release destroys it.
ZV_TEST_API ListScrollState& SharedListScrollState();
ZV_TEST_API void ReleaseSharedListScrollState();

}  // namespace homedeck::stock
