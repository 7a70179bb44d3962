// The stock pop-up of the chat windows: the hovered stock's name, price and change, with
// buttons to add it to the own stocks and to open its quote page. The host window sets the
// stock and place, opens it, and hides it by its hover timers.
#pragma once

#include <QString>

#include "lookkit/button_ex.h"
#include "module/talkpane_service.h"
#include "port/com.h"
#include "port/ui/dialog.h"
#include "port/ui/gdi.h"
#include "port/visibility.h"
#include "shared/service_source.h"

struct IBaseArray;
struct IBaseData;

namespace talkpane {
inline constexpr UINT kStockInfoTemplate = 7047;
inline constexpr UINT kStockAddButton = 7038;
inline constexpr UINT kStockPageButton = 7039;
inline constexpr UINT kStockRepaintTimer = 10001;
// The own-stock folder the strip adds to and looks in.
inline constexpr DWORD kOwnStockFolder = 1;
}  // namespace talkpane

class ZV_TEST_API CChatStockInfoDlg : public CDialog {
 public:
  explicit CChatStockInfoDlg(CWnd* host = nullptr, ServiceSource services = talkpane::PlatformService);
  ~CChatStockInfoDlg() override;

  void SetStock(DWORD stockId, int left, int top);
  // Creates the window the first time and shows it topmost.
  BOOL Open();
  // Moves to the stock's place at the fixed size and refreshes the added state.
  void Reposition();
  // Formats the quote; without data, subscribes the stock at the market service.
  void EnsureQuote();
  void Hide();

  // What the strip shows.
  const QString& NameText() const { return m_name; }
  const QString& QuoteText() const { return m_quote; }
  COLORREF QuoteColour() const { return m_colour; }
  // The add button shows the stock as one of the own stocks.
  bool IsAdded() const { return m_added; }

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  class MarketSink;
  class AddReplySink;

  // Fills the name, quote and colour; false without the stock's reference record or data.
  bool Format();
  void RefreshAdded();
  void AddToOwnStocks();
  void OnAddReply(LONG code);
  void OnMarketUpdated(IBaseArray* indexes);
  // "dwMarketType" and "strStockCode" of the stock; null without its reference record.
  ComPtr<IBaseData> StockKey() const;
  void SetAddImages(bool added);
  void Paint(CDC* dc);

  DWORD m_stockId = 0;
  int m_left = 0;
  int m_top = 0;
  bool m_added = false;
  QString m_name;
  QString m_quote;
  COLORREF m_colour = 0;
  CBitmap m_background;
  CFont m_font;
  CButtonEx m_add;
  CButtonEx m_page;
  ComPtr<MarketSink> m_marketSink;
  ComPtr<AddReplySink> m_addSink;
  ServiceSource m_services;  // where the market, the stock reference, the own stocks and the main window are found
};
