// What the stock card's three views reach outside themselves: the stock services, the event
// registrations of their sinks, the web pages a click opens and the day indicator calculators.
// Programs use the defaults; tests hand in their own.
#pragma once

#include <functional>

#include "charts/day_indicators.h"
#include "port/com.h"
#include "port/visibility.h"
#include "shared/service_source.h"

namespace stockcharts {

// The stock's web pages a click opens.
enum class StockEntry { Chart105002, Diagnosis105006 };

struct ViewLinks {
  ServiceSource services;
  std::function<bool(REFGUID event, IUnknown* sink)> registerSink;
  std::function<void(REFGUID event, IUnknown* sink)> unregisterSink;
  std::function<void(StockEntry entry, DWORD stockIndex)> openEntry;
  DayIndicatorMaker indicators;
};

// The platform core's services and registrations and the web entry service's pages; the
// indicators are those set with SetDayIndicatorMaker.
ZV_TEST_API ViewLinks DefaultViewLinks();
// The calculators the day K-line charts of DefaultViewLinks use; none until set.
ZV_TEST_API void SetDayIndicatorMaker(DayIndicatorMaker maker);

}  // namespace stockcharts
