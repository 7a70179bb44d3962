// The calendar time of a moment in the user's time zone.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>

#include "port/visibility.h"

namespace port {

// The local time of `secondsSince1970`; none when the system cannot tell it.
ZV_API std::optional<std::tm> LocalTime(std::int64_t secondsSince1970);

}  // namespace port
