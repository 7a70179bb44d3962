// The intraday view's table of 240 trading minutes (9:30 to 11:29 and 13:00 to 14:59), filled
// from the minute records of the stock service.
#pragma once

#include <array>

#include "port/com.h"
#include "port/visibility.h"

struct IBaseArray;

namespace stockcharts {

inline constexpr int kMinuteSlots = 240;

struct MinuteSlot {
  BYTE flag = 255;  // 255 empty, else the seconds of the record's time
  INT64 time = 0;   // seconds since 1970
  float high = 0;   // prices in currency units
  float low = 0;
  float last = 0;
  float volume = 0;  // cumulative over the day
  float amount = 0;
  bool empty() const { return flag == 255; }
};

// The slot of a moment given as seconds after local midnight: earlier than 9:30 is slot 0,
// the lunch break belongs to 11:29 (slot 119) and 13:00 (slot 120), 15:00 and later to 239.
ZV_TEST_API int MinuteIndexOfDay(int seconds);
// The slot of a time (seconds since 1970), by its local time of day.
ZV_TEST_API int MinuteIndexOfTime(INT64 time);

class ZV_TEST_API MinuteTable {
 public:
  MinuteTable() { Clear(); }
  // Every slot empty, the last slot 0 and no open price.
  void Clear();
  // Writes each record into the slot of its "dwStkTxtime"; slots not named keep their
  // contents, and the last slot only moves forward. E_OUTOFMEMORY when a record cannot be read.
  HRESULT Apply(IBaseArray* records);
  // Empties the table and writes record i into slot i for every i below `lastSlot`.
  HRESULT Reload(IBaseArray* records, int lastSlot);

  const MinuteSlot& Slot(int i) const { return m_slots[size_t(i)]; }
  int LastSlot() const { return m_lastSlot; }
  float OpenPrice() const { return m_openPrice; }

 private:
  HRESULT Write(IBaseArray* records, UINT record, int slot);

  std::array<MinuteSlot, kMinuteSlots> m_slots;
  int m_lastSlot = 0;
  float m_openPrice = 0;
};

}  // namespace stockcharts
