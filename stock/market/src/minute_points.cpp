/*
 * Keeps the minute line of a day as a list in which the position of a point is its minute index.
 * ResetMinuteList lays out 240 empty points, HeldMinutesMap tells which of them are filled, and
 * MergeMinutePoint puts an arriving point into the place that MinuteIndexOf gives. A point counts
 * as empty by its time alone, kEmptyPointTime, whatever its other values are.
 */
#include "minute_points.h"

#include <QDateTime>

#include "shared/base_data.h"
#include "shared/field_read.h"

namespace stock {
namespace {

// Seconds since local midnight where the sessions begin and end.
constexpr INT64 kFirstMinuteEnd = 34260;  // 09:31:00
constexpr INT64 kMorningOpen = 34200;     // 09:30:00
constexpr INT64 kMorningLast = 41400;     // 11:30:00
constexpr INT64 kLunchEnd = 45000;        // 12:30:00
constexpr INT64 kAfternoonFirst = 46860;  // 13:01:00
constexpr INT64 kAfternoonOpen = 46800;   // 13:00:00
constexpr INT64 kAfternoonClose = 54000;  // 15:00:00

// These must be all the keys that MakeMinutePoint sets, since a key left out here would keep its
// old value after a merge.
constexpr const char16_t* kPointKeys[] = {u"dwStkTxtime",    u"dwOpenPx",   u"dwHighPx",
                                          u"dwLowPx",        u"dwLastPx",   u"n64TotalVolume",
                                          u"n64TotalAmount", u"nUpDecline", u"dwAveragePx"};

DWORD PointTime(IBaseData* point) {
  DWORD time = kEmptyPointTime;
  if (point) (void)point->GetDword(u"dwStkTxtime", &time);
  return time;
}

// (amount / volume) * 1000 / 100, truncated; totals as the server sends them (unsigned), so
// arithmetic on hostile totals wraps instead of overflowing.
DWORD AveragePrice(UINT64 amount, UINT64 volume) {
  if (volume == 0) return 0;
  // Quotient and remainder are scaled apart, so the whole amount is never multiplied by 10. For
  // 3154000 and 300: 10513 * 10 + 100 * 10 / 300 = 105133.
  return DWORD(amount / volume * 10 + amount % volume * 10 / volume);
}

}  // namespace

std::optional<DWORD> MinuteIndexOf(INT64 seconds, const QTimeZone& zone) {
  const QDateTime local = QDateTime::fromSecsSinceEpoch(seconds, zone);
  if (!local.isValid()) return std::nullopt;
  const QDateTime midnight(local.date(), QTime(0, 0), zone);
  if (!midnight.isValid()) return std::nullopt;
  const INT64 s = seconds - midnight.toSecsSinceEpoch();
  // Everything before 09:31 goes into minute 0, including times before the opening.
  if (s < kFirstMinuteEnd) return 0;
  if (s < kMorningLast) return DWORD((s - kMorningOpen) / 60);
  // From 11:30 to 12:30 a time belongs to the last morning minute; after that, up to 13:01, it
  // belongs to the first one of the afternoon.
  if (s <= kLunchEnd) return 119;
  if (s < kAfternoonFirst) return 120;
  // 13:01:00 gives 120 + 60 / 60 = 121, and 14:59:59 gives 239, the index that later times keep.
  if (s < kAfternoonClose) return DWORD(120 + (s - kAfternoonOpen) / 60);
  return 239;
}

ComPtr<IBaseData> MakeMinutePoint(const MinuteValues& v, DWORD preClose) {
  ComPtr<IBaseData> point;
  if (!BaseData::CreateData(point.Put())) return {};
  // In thousandths of a percent: from 10500 to 10600 it is 952. The product is formed in 64 bits
  // because it can exceed 32, and a previous close of 0 gives 0 instead of a division by zero.
  const INT upDecline = preClose ? INT((INT64(v.last) - INT64(preClose)) * 100000 / INT64(preClose)) : 0;
  (void)point->SetDword(u"dwStkTxtime", v.time);
  (void)point->SetDword(u"dwOpenPx", v.open);
  (void)point->SetDword(u"dwHighPx", v.high);
  (void)point->SetDword(u"dwLowPx", DWORD(v.low));
  (void)point->SetDword(u"dwLastPx", DWORD(v.last));
  (void)point->SetInt64(u"n64TotalVolume", INT64(v.volume));
  (void)point->SetInt64(u"n64TotalAmount", INT64(v.amount));
  (void)point->SetInt(u"nUpDecline", upDecline);
  (void)point->SetDword(u"dwAveragePx", AveragePrice(v.amount, v.volume));
  return point;
}

ComPtr<IBaseData> MakeEmptyPoint() {
  MinuteValues values;
  values.time = kEmptyPointTime;
  return MakeMinutePoint(values, 0);
}

void ResetMinuteList(IBaseArray* list) {
  if (!list) return;
  (void)list->Clear();
  // Each place gets a point of its own, because MergeMinutePoint writes into the held point.
  for (DWORD i = 0; i < kMinutesPerDay; ++i) (void)list->AddData(MakeEmptyPoint().get());
}

QByteArray HeldMinutesMap(IBaseArray* list, const QTimeZone& zone) {
  // 0xFF can mark a missing minute because seconds end at 59. Places beyond the end of a short
  // list keep it.
  QByteArray map(kMinutesPerDay, char(0xFF));
  const UINT count = BaseData::CountOf(list);
  for (UINT i = 0; i < count && i < kMinutesPerDay; ++i) {
    ComPtr<IBaseData> point;
    if (FAILED(list->GetData(i, point.Put()))) continue;
    const DWORD time = PointTime(point.get());
    if (time == kEmptyPointTime) continue;
    const QDateTime local = QDateTime::fromSecsSinceEpoch(time, zone);
    if (local.isValid()) map[i] = char(local.time().second());
  }
  return map;
}

bool MergeMinutePoint(IBaseArray* list, IBaseData* point, const QTimeZone& zone) {
  const DWORD time = PointTime(point);
  if (time == kEmptyPointTime || BaseData::CountOf(list) != kMinutesPerDay) return false;
  const std::optional<DWORD> minute = MinuteIndexOf(time, zone);
  ComPtr<IBaseData> held;
  if (!minute || FAILED(list->GetData(*minute, held.Put())) || !held) return false;
  const DWORD heldTime = PointTime(held.get());
  // A point with the same time as the held one is refused too, so a repeated point does not report
  // a change.
  if (heldTime != kEmptyPointTime && heldTime >= time) return false;
  for (const char16_t* key : kPointKeys) (void)BaseData::CopyValue(point, held.get(), key, key);
  return true;
}

}  // namespace stock
