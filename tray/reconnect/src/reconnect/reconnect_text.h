// The reconnection's waits and the tip's detail text.
#pragma once

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

namespace notibar {

inline constexpr UINT kFirstWaitSeconds = 20;
inline constexpr UINT kWaitSteps = 30;  // then 1, 2, ... 30 minutes; the last repeats

// The wait after the wait at `index` (0 based), in seconds, and the index that follows.
ZV_TEST_API UINT WaitSeconds(UINT index);
ZV_TEST_API UINT NextWaitIndex(UINT index);
// `format` with every "_DELAY_TIME" replaced by mm:ss of `seconds`.
ZV_TEST_API QString CountdownText(const QString& format, UINT seconds);
// A text longer than 18 characters breaks into two lines after the 18th.
ZV_TEST_API QString TipLines(const QString& text);

}  // namespace notibar
