// Locale identifiers (Windows LCIDs such as 0x0804 for Chinese in China): the locale the
// application records for crash reports, and the calling thread's locale.
#pragma once

#include "port/types.h"
#include "port/visibility.h"

namespace LocaleUtil {

using LocaleId = DWORD;

// Stores the identifier, also one that is not valid; true when it names a known locale.
ZV_TEST_API bool SetAppLocale(LocaleId locale);
// The stored identifier; 0 when never set.
ZV_TEST_API LocaleId GetAppLocale();

// The calling thread's locale: the user's locale until the thread sets another.
ZV_TEST_API LocaleId GetThreadLocaleId();
// Sets the calling thread's locale; false (and nothing changes) for an unknown identifier.
ZV_TEST_API bool SetThreadLocaleId(LocaleId locale);

}  // namespace LocaleUtil
