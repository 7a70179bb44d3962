/*
 * Scans a text once, tracking the current run of digits, and asks the look-up about each run that
 * ends at exactly six.
 */
#include "manager/stock_codes.h"

namespace talkpane {

namespace {

bool IsDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

}  // namespace

std::vector<StockCodeHit> FindStockCodes(const QString& text, const StockLookUp& lookUp) {
  constexpr qsizetype kCodeLength = 6;
  std::vector<StockCodeHit> hits;
  qsizetype runStart = 0;
  qsizetype runLength = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (!IsDigit(text[i])) {
      runLength = 0;
      continue;
    }
    if (runLength == 0) runStart = i;
    ++runLength;
    const bool runEnds = i + 1 == text.size() || !IsDigit(text[i + 1]);
    // Deciding only at a run's end rejects longer runs: "1234567" reaches six at the 6, but a
    // digit follows, and it ends with length seven.
    if (!runEnds || runLength != kCodeLength) continue;
    const QString code = text.mid(runStart, kCodeLength);
    if (const std::optional<DWORD> index = lookUp ? lookUp(code) : std::nullopt)
      hits.push_back({DWORD(runStart), code, *index});
  }
  return hits;
}

}  // namespace talkpane
