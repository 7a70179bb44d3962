// Scales, bars and labels of the finance view.
#include "charts/finance_figures.h"

#include <algorithm>
#include <cmath>

#include <QDateTime>

#include "shared/base_data.h"

using namespace Qt::StringLiterals;

namespace stockcharts {

// Turns a stock's asset records into what a bar chart needs. LastAssetRecords reads the records,
// ScaleFinance derives one axis each for assets and profits, and FinanceBarTop places a value on
// such an axis. The exponent chosen by ScaleExponent ties these together: the axis limits are
// already divided by that power of ten, so a raw value must be divided likewise.
std::vector<AssetRecord> LastAssetRecords(IBaseArray* list) {
  std::vector<AssetRecord> records;
  UINT count = 0;
  if (!list || FAILED(list->GetCount(&count))) return records;
  // The test comes before the subtraction because count is unsigned and would wrap below 5. With 8
  // records the loop starts at index 3.
  for (UINT i = count > 5 ? count - 5 : 0; i < count; ++i) {
    ComPtr<IBaseData> data;
    if (FAILED(list->GetData(i, data.Put())) || !data) continue;
    AssetRecord record;
    (void)data->GetDword(u"dwTxDate", &record.date);
    (void)data->GetInt64(u"i64NetAsset", &record.netAsset);
    (void)data->GetInt64(u"i64NetProfit", &record.netProfit);
    records.push_back(record);
  }
  return records;
}

int ScaleExponent(INT64 maximum) {
  int exponent = 0;
  // 12345 goes through 1234 and 123 to 12, giving 3. A maximum of 100 or less, including zero and
  // negatives, gives 0.
  while (maximum > 100) {
    maximum /= 10;
    ++exponent;
  }
  return exponent;
}

FinanceScales ScaleFinance(const std::vector<AssetRecord>& records, const FinanceScales& previous) {
  if (records.empty()) return previous;
  const auto [assetMin, assetMax] = std::minmax_element(
      records.begin(), records.end(), [](const auto& a, const auto& b) { return a.netAsset < b.netAsset; });
  const auto [profitMin, profitMax] = std::minmax_element(
      records.begin(), records.end(), [](const auto& a, const auto& b) { return a.netProfit < b.netProfit; });
  FinanceScales scales;
  // The maximum alone picks the exponent, and the minimum is divided by the same power so that
  // both ends share a unit. A maximum of 2500 gives exponent 2 and an axis end of 25.
  scales.asset.exponent = ScaleExponent(assetMax->netAsset);
  const double assetDivisor = std::pow(10.0, scales.asset.exponent);
  scales.asset.max = double(assetMax->netAsset) / assetDivisor;
  scales.asset.min = std::min(0.0, double(assetMin->netAsset) / assetDivisor);
  scales.profit.exponent = ScaleExponent(profitMax->netProfit);
  const double profitDivisor = std::pow(10.0, scales.profit.exponent);
  scales.profit.min = double(profitMin->netProfit) / profitDivisor;
  scales.profit.max = double(profitMax->netProfit) / profitDivisor;
  return scales;
}

int FinanceBarTop(INT64 value, const FinanceAxis& axis, int bottom, int height) {
  const double span = axis.max - axis.min;
  // Written as a negation so that a NaN span also ends here, before the division.
  if (!(span > 0)) return bottom - 1;
  // Value 2500 with exponent 2 on an axis from 0 to 50, with height 100 and bottom 200, is 25/50
  // of the height, so the top is 150.
  const int top = bottom - int((double(value) / std::pow(10.0, axis.exponent) - axis.min) / span * height);
  return top >= bottom ? bottom - 1 : top;
}

QString QuarterLabel(DWORD date, const QString& previous) {
  const QDateTime local = QDateTime::fromSecsSinceEpoch(date);
  if (!local.isValid()) return previous;
  // Integer division groups the months by three: November gives (11 - 1) / 3 + 1 = 4.
  return QString::asprintf("%02dQ%d", local.date().year() % 2000, (local.date().month() - 1) / 3 + 1);
}

QString UnitSuffix(int exponent) {
  static const QString kSuffixes[] = {u"(万元)"_s,   u"(十万元)"_s, u"(百万元)"_s, u"(千万元)"_s, u"(亿元)"_s,
                                      u"(十亿元)"_s, u"(百亿元)"_s, u"(千亿元)"_s, u"(万亿元)"_s};
  return exponent >= 4 && exponent <= 12 ? kSuffixes[exponent - 4] : QString();
}

}  // namespace stockcharts
