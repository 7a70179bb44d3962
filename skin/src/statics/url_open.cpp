#include "lookkit/url_open.h"

#include <QDesktopServices>
#include <QUrl>

namespace lookkit {
namespace {

std::function<bool(const QUrl&)>& opener() {
  static std::function<bool(const QUrl&)> current;
  return current;
}

}  // namespace

bool OpenUrl(const QString& address) {
  const QUrl url(address.trimmed(), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
    return false;
  return opener() ? opener()(url) : QDesktopServices::openUrl(url);
}

std::function<bool(const QUrl&)> SetUrlOpener(std::function<bool(const QUrl&)> replacement) {
  return std::exchange(opener(), std::move(replacement));
}

}  // namespace lookkit
