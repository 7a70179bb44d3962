// MACD and KDJ: computed per index, cached, and filled for every item when bound.
#pragma once

#include "lists/kline_indicator.h"

namespace homedeck::stock {

struct MacdValues {
  double shortEma = 0;
  double longEma = 0;
  double dif = 0;
  double dea = 0;
};

class ZV_TEST_API CMACDIndicator : public CKLineIndicator {
 public:
  CMACDIndicator(int shortPeriod = 12, int longPeriod = 26, int deaPeriod = 9)
      : m_short(shortPeriod), m_long(longPeriod), m_dea(deaPeriod) {}

  // Also computes and caches every item.
  bool Bind(IBaseArray* records) override;
  // The values at `index`; with `resume` set, `out` holds those of index - 1.
  bool CalcMACD(MacdValues& out, int index, bool resume);
  // The range of DIF, DEA and the bar value 2 x (DIF - DEA).
  std::optional<IndicatorRange> GetRange(int first, int last) override;

 private:
  int m_short, m_long, m_dea;
};

struct KdjValues {
  double k = 0;
  double d = 0;
  double j = 0;
};

class ZV_TEST_API CKDJIndicator : public CKLineIndicator {
 public:
  static constexpr int kJFromK = 1;  // J = 3K - 2D; any other form J = 3D - 2K

  CKDJIndicator(int rsvPeriod = 9, int kSmoothing = 3, int dSmoothing = 3, int jForm = kJFromK)
      : m_rsv(rsvPeriod), m_k(kSmoothing), m_d(dSmoothing), m_jForm(jForm) {}

  bool Bind(IBaseArray* records) override;
  bool CalcKDJ(KdjValues& out, int index, bool resume);
  std::optional<IndicatorRange> GetRange(int first, int last) override;

 private:
  std::optional<double> Rsv(int index) const;
  bool Step(KdjValues& values, int index) const;

  int m_rsv, m_k, m_d, m_jForm;
};

}  // namespace homedeck::stock
