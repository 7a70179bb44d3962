// The stock codes in a chat text: runs of exactly six ASCII digits.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

namespace talkpane {

struct StockCodeHit {
  DWORD position;  // of the first digit in the text
  QString code;    // the six digits
  DWORD stockIndex;
};

// Looks a six-digit code up; nothing when no stock has it.
using StockLookUp = std::function<std::optional<DWORD>(const QString& code)>;

// The runs of exactly six digits that `lookUp` knows, in text order. Longer runs, full-width
// digits and codes the look-up does not know give nothing.
ZV_TEST_API std::vector<StockCodeHit> FindStockCodes(const QString& text, const StockLookUp& lookUp);

}  // namespace talkpane
