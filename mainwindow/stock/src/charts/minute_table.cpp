// Minute slots of the intraday view.
#include "charts/minute_table.h"

#include <algorithm>

#include <QDateTime>

#include "shared/base_data.h"

namespace stockcharts {

// The limits are seconds after midnight: 34200 is 9:30, 41400 is 11:30, 46800 is 13:00 and 54000
// is 15:00. The lunch break is split at 12:30 (45000). For example, 13:05:30 is 47130, which gives
// 120 + 330 / 60 = slot 125.
int MinuteIndexOfDay(int seconds) {
  if (seconds < 34200) return 0;
  if (seconds < 41400) return (seconds - 34200) / 60;
  if (seconds < 45000) return 119;
  if (seconds < 46800) return 120;
  if (seconds < 54000) return 120 + (seconds - 46800) / 60;
  return 239;
}

int MinuteIndexOfTime(INT64 time) {
  const QDateTime moment = QDateTime::fromSecsSinceEpoch(time);
  const QDateTime midnight(moment.date(), QTime(0, 0));
  return MinuteIndexOfDay(int(midnight.secsTo(moment)));
}

void MinuteTable::Clear() {
  m_slots.fill(MinuteSlot{});
  m_lastSlot = 0;
  m_openPrice = 0;
}

HRESULT MinuteTable::Write(IBaseArray* records, UINT record, int slot) {
  ComPtr<IBaseData> data;
  // An unreadable record is skipped: S_FALSE does not stop the callers' loops.
  if (FAILED(records->GetData(record, data.Put())) || !data) return S_FALSE;
  DWORD time = 0, open = 0, high = 0, low = 0, last = 0;
  INT64 volume = 0, amount = 0;
  // All fields are read before the table is touched, so running out of memory leaves the slot as
  // it was. Other read failures do not reject the record.
  for (const HRESULT result :
       {data->GetDword(u"dwStkTxtime", &time), data->GetDword(u"dwOpenPx", &open), data->GetDword(u"dwHighPx", &high),
        data->GetDword(u"dwLowPx", &low), data->GetDword(u"dwLastPx", &last),
        data->GetInt64(u"n64TotalVolume", &volume), data->GetInt64(u"n64TotalAmount", &amount)}) {
    if (result == E_OUTOFMEMORY) return E_OUTOFMEMORY;
  }
  // A negative slot asks for the one that belongs to the record's own time.
  if (slot < 0) slot = MinuteIndexOfTime(time);
  // Each record overwrites the open price, so the last one written counts.
  m_openPrice = float(open / 1000.0);
  MinuteSlot& target = m_slots[size_t(slot)];
  // Seconds run from 0 to 59 and so cannot collide with 255, the mark of an empty slot.
  target.flag = BYTE(QDateTime::fromSecsSinceEpoch(time).time().second());
  target.time = time;
  target.high = float(high / 1000.0);
  target.low = float(low / 1000.0);
  target.last = float(last / 1000.0);
  target.volume = float(volume);
  target.amount = float(amount);
  if (slot > m_lastSlot) m_lastSlot = slot;
  return S_OK;
}

HRESULT MinuteTable::Apply(IBaseArray* records) {
  UINT count = 0;
  if (!records || FAILED(records->GetCount(&count))) return S_FALSE;
  for (UINT i = 0; i < count; ++i) {
    if (Write(records, i, -1) == E_OUTOFMEMORY) return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT MinuteTable::Reload(IBaseArray* records, int lastSlot) {
  Clear();
  // Must follow Clear, which resets it to 0. The clamp also keeps the loop inside the array: a
  // limit of 1000 becomes 239, and slots 0 to 238 can be filled.
  m_lastSlot = std::clamp(lastSlot, 0, kMinuteSlots - 1);
  UINT count = 0;
  if (!records || FAILED(records->GetCount(&count))) return S_FALSE;
  for (UINT i = 0; i < count && int(i) < m_lastSlot; ++i) {
    if (Write(records, i, int(i)) == E_OUTOFMEMORY) return E_OUTOFMEMORY;
  }
  return S_OK;
}

}  // namespace stockcharts
