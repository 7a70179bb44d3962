// The stock pop-up's texts: the stock's name, and its price, change rate and change in one
// line coloured by direction.
#pragma once

#include <optional>

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

namespace talkpane {

inline constexpr COLORREF kQuoteRising = 0x0000C8;   // RGB(200, 0, 0)
inline constexpr COLORREF kQuoteFalling = 0x149600;  // RGB(0, 150, 20)
inline constexpr COLORREF kQuoteFlat = 0;

// The latest market data of a stock: prices in thousandths, the change rate in hundredths of
// a per cent.
struct MarketFigures {
  bool filled = false;  // a last price is known
  DWORD lastPx = 0;
  LONG upDecline = 0;
  LONG upDownValue = 0;
};

struct StockQuoteText {
  QString quote;
  COLORREF colour = kQuoteFlat;
};

// "( price, rate%, change )" of filled figures; without figures or a price the placeholders.
ZV_TEST_API StockQuoteText FormatStockQuote(const std::optional<MarketFigures>& figures);

}  // namespace talkpane
