// The day records the stock card's views read through the stock services.
#pragma once

#include <optional>

#include "port/types.h"
#include "port/visibility.h"
#include "shared/service_source.h"

struct IBaseArray;

namespace stockcharts {

// The day K-line records of a stock through the day K-line service, oldest first; null for
// stock index 0, without the service or without records.
ZV_TEST_API ComPtr<IBaseArray> DayRecordsOf(const ServiceSource& services, DWORD stockIndex);

struct DayBar {
  DWORD open = 0;  // prices in thousandths
  DWORD high = 0;
  DWORD low = 0;
  DWORD close = 0;
  INT64 volume = 0;
};

// The record at `day`; nothing when the list or the record is missing.
ZV_TEST_API std::optional<DayBar> ReadDayBar(IBaseArray* records, int day);
ZV_TEST_API int CountOf(IBaseArray* records);

}  // namespace stockcharts
