// The stock helpers behind the exports, over a module environment.
#pragma once

#include <QString>

#include "frame/module_services.h"
#include "port/visibility.h"

namespace sundrix::stock {

// The dash shown for a value that cannot be had.
inline constexpr char16_t kNoValue[] = u"  －  ";

struct ShowText {
  QString name;
  QString lastPriceText = QString::fromUtf16(kNoValue);
  QString changePercentText = QString::fromUtf16(kNoValue);
  DWORD lastPrice = 0;   // thousandths
  LONG changeValue = 0;  // thousandths
  QString turnoverRateText = QString::fromUtf16(kNoValue);
  QString volumeRatioText = QString::fromUtf16(kNoValue);
  QString averagePriceText = QString::fromUtf16(kNoValue);
  LONG averageMinusReference = 0;
  QString code = QString::fromUtf16(kNoValue);
  QString changeValueText = QString::fromUtf16(kNoValue);
  QString highText = QString::fromUtf16(kNoValue);
  QString lowText = QString::fromUtf16(kNoValue);
};

// Fills `text` for the stock ("dwMarketType", "strStockCode"); 0 when the stock is known but
// no quote can be had, else 1.
ZV_TEST_API BOOL ShowTextOf(const ModuleEnvironment& environment, IBaseData* stock, ShowText& text);

// The ranking entry that `random` (0 to 32767) picks: (random mod 5) mod n of a list of n < 5
// entries, else one of the last five.
[[nodiscard]] ZV_TEST_API HRESULT PickHotStock(const ModuleEnvironment& environment, int random, IBaseData** stock);

}  // namespace sundrix::stock
