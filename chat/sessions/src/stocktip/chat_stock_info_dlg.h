// The stock pop-up of the chat windows: the hovered stock's name, price and change, with
// buttons to add it to the own stocks and to open its quote page. The host window sets the
// stock and place, opens it, and hides it by its hover timers.
#pragma once

#include "port/ui/dialog.h"

namespace talkpane {
inline constexpr UINT kStockInfoTemplate = 7047;
}  // namespace talkpane

class CChatStockInfoDlg : public CDialog {
 public:
  explicit CChatStockInfoDlg(CWnd* host = nullptr);
  ~CChatStockInfoDlg() override;

  void SetStock(DWORD stockId, int left, int top);
  // Creates the window the first time and shows it topmost.
  BOOL Open();
  // Moves to the stock's place at the fixed size and refreshes the added state.
  void Reposition();
  // Formats the quote; without data, subscribes the stock at the market service.
  void EnsureQuote();
  void Hide();
};
