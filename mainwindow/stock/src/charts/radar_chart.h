// The diagnosis radar of the intraday view: five scores (0 to 100) as a filled pentagon
// around (143, 265).
#pragma once

#include <array>

#include "port/types.h"
#include "port/visibility.h"

class CDC;
struct IBaseData;

namespace stockcharts {

struct RadarScores {
  DWORD financeRisk = 0;
  DWORD priceRisk = 0;
  DWORD agencyRating = 0;
  DWORD companyOperation = 0;
  DWORD moneyFlow = 0;
};

// The scores of a score record, each above 100 stored as 100.
ZV_TEST_API RadarScores ReadRadarScores(IBaseData* record);

// The corners in drawing order: company operation, money flow, finance risk, price risk,
// agency rating.
ZV_TEST_API std::array<POINT, 5> RadarPoints(const RadarScores& scores);

// A black outline through the corners and a translucent light blue fill.
ZV_TEST_API void DrawRadar(CDC* dc, const RadarScores& scores);

}  // namespace stockcharts
