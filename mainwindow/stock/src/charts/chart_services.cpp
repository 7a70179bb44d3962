// Service look-up and day record reading of the stock card's views.
#include "charts/chart_services.h"

#include "interfaces/stock.h"
#include "shared/base_data.h"

namespace stockcharts {

// Fetches a stock's day records from the day K-line service and turns single records into plain
// DayBar values. Failures come back as a null list, a count of 0 or an empty optional, so callers
// test the result instead of an error code.
ComPtr<IBaseArray> DayRecordsOf(const ServiceSource& services, DWORD stockIndex) {
  if (stockIndex == 0) return {};
  const auto dayKLine = FindService<IStkDayKLine>(services);
  ComPtr<IBaseArray> records;
  if (!dayKLine || FAILED(dayKLine->GetDayKLineData(WORD(stockIndex), records.Put()))) return {};
  return records;
}

int CountOf(IBaseArray* records) {
  UINT count = 0;
  if (!records || FAILED(records->GetCount(&count))) return 0;
  return int(count);
}

std::optional<DayBar> ReadDayBar(IBaseArray* records, int day) {
  ComPtr<IBaseData> record;
  // A negative day is refused before the cast, which would turn it into a huge index.
  if (!records || day < 0 || FAILED(records->GetData(UINT(day), record.Put())) || !record) return std::nullopt;
  DayBar bar;
  (void)record->GetDword(u"dwOpenPx", &bar.open);
  (void)record->GetDword(u"dwHighPx", &bar.high);
  (void)record->GetDword(u"dwLowPx", &bar.low);
  (void)record->GetDword(u"dwClosePx", &bar.close);
  (void)record->GetInt64(u"n64TotalVolume", &bar.volume);
  return bar;
}

}  // namespace stockcharts
