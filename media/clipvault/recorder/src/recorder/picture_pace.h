// How many pictures the recorder's push thread hands over when it wakes: one per interval of
// recording time. A late wake-up (a busy machine, a slow encode) makes up the intervals it missed
// with the latest picture, so the pictures keep pace with the sound; after a stall longer than
// `kMostCaughtUp` intervals (a suspended machine, when no sound came either) only that many are.
#pragma once

#include <cstdint>

namespace clipvault {

inline constexpr std::int64_t kMostCaughtUp = 5;

// `elapsedMs` since the recording began, `accounted` intervals handed over (or skipped) so far;
// after the pictures due, elapsedMs / intervalMs are accounted.
constexpr std::int64_t PicturesDue(std::int64_t elapsedMs, std::int64_t accounted, std::int64_t intervalMs) {
  const std::int64_t due = elapsedMs / intervalMs - accounted;
  if (due <= 0) return 0;
  return due < kMostCaughtUp ? due : kMostCaughtUp;
}

}  // namespace clipvault
