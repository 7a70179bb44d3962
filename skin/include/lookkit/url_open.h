// Opening web addresses from controls: only http and https addresses reach the desktop's
// browser; anything else (files, programs, other schemes) is refused.
#pragma once

#include <functional>

#include <QString>

#include "port/visibility.h"

class QUrl;

namespace lookkit {

// Opens the address when it is http or https; false otherwise or when opening failed.
ZV_API bool OpenUrl(const QString& address);
// Replaces how an accepted address is opened (tests); an empty function restores the
// desktop's browser. Returns the previous opener.
ZV_API std::function<bool(const QUrl&)> SetUrlOpener(std::function<bool(const QUrl&)> opener);

}  // namespace lookkit
