// What the finance view shows of a stock's asset records: the last five reports, the axes of
// net assets and net profits in powers of ten, the bar heights and the quarter labels.
#pragma once

#include <vector>

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

struct IBaseArray;

namespace stockcharts {

struct AssetRecord {
  DWORD date = 0;  // seconds since 1970
  INT64 netAsset = 0;
  INT64 netProfit = 0;
};

struct FinanceAxis {
  double min = 0;
  double max = 0;
  int exponent = 0;  // the axis shows values divided by 10^exponent
};

struct FinanceScales {
  FinanceAxis asset;
  FinanceAxis profit;
};

// The last five records of the list, in list order.
ZV_TEST_API std::vector<AssetRecord> LastAssetRecords(IBaseArray* list);
// The number of divisions by 10 that bring `maximum` down to 100 or less.
ZV_TEST_API int ScaleExponent(INT64 maximum);
// The axes over the records: the asset axis starts at 0 unless an asset is negative, the profit
// axis at the smallest profit. `previous` stays when there is no record.
ZV_TEST_API FinanceScales ScaleFinance(const std::vector<AssetRecord>& records, const FinanceScales& previous);
// The top of a bar of `value` on the axis whose `height` pixels stand above `bottom`: at least
// one pixel tall, and one pixel for an axis whose maximum equals its minimum.
ZV_TEST_API int FinanceBarTop(INT64 value, const FinanceAxis& axis, int bottom, int height);
// "11Q2" for a date in May 2011; `previous` when the date has no local time.
ZV_TEST_API QString QuarterLabel(DWORD date, const QString& previous);
// "(万元)" for 4 and so on up to "(万亿元)" for 12; empty for other exponents.
ZV_TEST_API QString UnitSuffix(int exponent);

}  // namespace stockcharts
