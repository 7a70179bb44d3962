// Opening web addresses for the user: http and https only, through one replaceable opener.
#include <QDesktopServices>
#include <QUrl>

#include "kernel/web/web_entry.h"

using namespace Qt::StringLiterals;

namespace Util::Web {

namespace {

bool OpenWithDesktop(const QUrl& url) { return QDesktopServices::openUrl(url); }

UrlOpener g_opener = OpenWithDesktop;

}  // namespace

void SetUrlOpener(UrlOpener opener) { g_opener = opener ? opener : OpenWithDesktop; }

HRESULT GotoUrl(const QString& url) {
  const QUrl parsed(url, QUrl::StrictMode);
  if (!parsed.isValid() || (parsed.scheme() != u"http"_s && parsed.scheme() != u"https"_s)) return E_FAIL;
  return g_opener(parsed) ? S_OK : E_FAIL;
}

}  // namespace Util::Web
