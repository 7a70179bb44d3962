// The moving average of closes and the average volume.
#pragma once

#include "lists/kline_indicator.h"

namespace homedeck::stock {

// Moving averages of the close: kind 1 simple, kind 2 exponential.
class ZV_TEST_API CMAIndicator : public CKLineIndicator {
 public:
  static constexpr int kSimple = 1;
  static constexpr int kExponential = 2;

  explicit CMAIndicator(int kind = kSimple) : m_kind(kind) {}

  // The average of `period` days ending at `index`. With `resume` set, `value` holds the
  // exponential average of index - 1 and the step continues from it. False without a value.
  bool CalcValue(double& value, int index, int period, bool resume);
  // The range of the 5- and 10-day averages.
  std::optional<IndicatorRange> GetRange(int first, int last) override;

 private:
  int m_kind;
};

// The volume bars and their average.
class ZV_TEST_API CVolIndicator : public CKLineIndicator {
 public:
  bool CalcValue(double& value, int index, int period, bool resume);
  std::optional<IndicatorRange> GetRange(int first, int last) override;
};

}  // namespace homedeck::stock
