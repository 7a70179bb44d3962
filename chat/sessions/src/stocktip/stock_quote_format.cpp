/*
 * Turns market figures into the pop-up's quote line and picks its colour from the sign of the
 * change rate.
 */
#include "stocktip/stock_quote_format.h"

#include "sundrix/app_util.h"

using namespace Qt::StringLiterals;

namespace talkpane {

// A lastPx of 12340 prints as 12.34 and an upDownValue of -150 as -0.15; an upDecline of 0 gives
// the flat colour.
StockQuoteText FormatStockQuote(const std::optional<MarketFigures>& figures) {
  if (!figures || !figures->filled) return {u"   (-,    -,    -)"_s, kQuoteFlat};
  const MarketFigures& f = *figures;
  StockQuoteText text;
  // The price is unsigned: values from 2^31 are still prices.
  text.quote = QString::asprintf("( %.2f, ", double(f.lastPx) / 1000) + StkAppUtil::ChangeRateText(f.upDecline) +
               QString::asprintf(", %.2f )", double(f.upDownValue) / 1000);
  text.colour = f.upDecline >= 1 ? kQuoteRising : f.upDecline < 0 ? kQuoteFalling : kQuoteFlat;
  return text;
}

}  // namespace talkpane
