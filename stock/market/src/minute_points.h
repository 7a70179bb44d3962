// The minute line of a trading day: 240 points, one per trading minute (09:30 to 11:30 and
// 13:00 to 15:00 local time), each a data object with the point's time, prices and totals.
#pragma once

#include <optional>

#include <QByteArray>
#include <QTimeZone>

#include "port/com.h"
#include "port/visibility.h"

struct IBaseArray;
struct IBaseData;

namespace stock {

inline constexpr DWORD kMinutesPerDay = 240;
inline constexpr DWORD kEmptyPointTime = 0xFFFFFFFF;

// The point's values before its two derived ones.
struct MinuteValues {
  DWORD time = 0;
  DWORD open = 0;
  DWORD high = 0;
  INT low = 0;
  INT last = 0;
  UINT64 volume = 0;
  UINT64 amount = 0;
};

// The minute index (0 to 239) of a time, counted from local midnight of its day in `zone`;
// none when the time cannot be placed in a local day.
ZV_TEST_API std::optional<DWORD> MinuteIndexOf(INT64 seconds, const QTimeZone& zone);

// A new point: the values with "nUpDecline" against the previous close and "dwAveragePx".
ZV_TEST_API ComPtr<IBaseData> MakeMinutePoint(const MinuteValues& values, DWORD preClose);
// A new point with time 0xFFFFFFFF and every value 0.
ComPtr<IBaseData> MakeEmptyPoint();
// Fills `list` with 240 empty points.
void ResetMinuteList(IBaseArray* list);

// 240 bytes: 255 for an empty point (or one whose time has no local time), else the seconds
// (0 to 59) of the point's local time.
ZV_TEST_API QByteArray HeldMinutesMap(IBaseArray* list, const QTimeZone& zone);

// Copies `point` into its minute of `list` when that minute is empty or older; true when the
// list changed. A list that does not hold 240 points is never changed.
ZV_TEST_API bool MergeMinutePoint(IBaseArray* list, IBaseData* point, const QTimeZone& zone);

}  // namespace stock
