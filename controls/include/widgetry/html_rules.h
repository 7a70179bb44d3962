// The web page control's rules, apart from any browser: which load failures show the local
// error page, how engine failures become the status codes the rules read, the retry
// address on the error page, and the click filter.
#pragma once

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

class QUrl;

namespace widgetry {

inline constexpr long INET_E_INVALID_URL = long(0x800C0002);
inline constexpr long INET_E_CANNOT_CONNECT = long(0x800C0004);
inline constexpr long INET_E_RESOURCE_NOT_FOUND = long(0x800C0005);
inline constexpr long INET_E_CONNECTION_TIMEOUT = long(0x800C000B);

// A failed load as a browser engine reports it.
struct LoadFailure {
  enum Kind { Http, Refused, UnknownHost, TimedOut, BadAddress, Other };
  Kind kind = Other;
  long code = 0;  // the HTTP status, or the engine's own code
};
// The HTTP status, or the INET_E_* code of a failure below HTTP; the engine's code otherwise.
ZV_API long NavigateErrorStatus(const LoadFailure& failure);

// The local error page's name under the skin folder, and its full path.
QString ErrorPageName();
QString ErrorPagePath();
// Whether the address is the error page itself (either separator).
ZV_TEST_API bool IsErrorPageAddress(const QString& address);
// A server status (100 to 505) or one of the four INET_E_* failures.
ZV_TEST_API bool ShowsErrorPage(long status);
// The value of "jtype" of a "jump.php?" address; empty when the address is no jump.
ZV_TEST_API QString JumpType(const QString& address);
// The error page's retry link: a jump address whose "jtype" is "404".
ZV_TEST_API bool IsRetryAddress(const QString& address);
// A left click with Shift and no other key or button (key state 5).
ZV_TEST_API bool SwallowsLeftClick(WPARAM keys);

}  // namespace widgetry
