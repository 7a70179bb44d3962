/*
 * Converts seconds since 1970 to local calendar time, using the reentrant localtime_r.
 */
#include "port/local_time.h"

namespace port {

std::optional<std::tm> LocalTime(std::int64_t secondsSince1970) {
  const std::time_t moment = std::time_t(secondsSince1970);
  std::tm local{};
  if (!localtime_r(&moment, &local)) return std::nullopt;
  return local;
}

}  // namespace port
