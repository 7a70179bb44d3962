/*
 * Opens web addresses, accepting just valid http or https ones with a host and returning false for
 * others. A replacement opener, when set, receives the URL instead of the desktop service.
 */
#include "lookkit/url_open.h"

#include <QDesktopServices>
#include <QUrl>

namespace lookkit {
namespace {

std::function<bool(const QUrl&)>& Opener() {
  static std::function<bool(const QUrl&)> current;
  return current;
}

}  // namespace

bool OpenUrl(const QString& address) {
  const QUrl url(address.trimmed(), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
    return false;
  return Opener() ? Opener()(url) : QDesktopServices::openUrl(url);
}

// Hands back the previous opener, so a caller can restore it.
std::function<bool(const QUrl&)> SetUrlOpener(std::function<bool(const QUrl&)> replacement) {
  return std::exchange(Opener(), std::move(replacement));
}

}  // namespace lookkit
