/*
 * Sorts addresses and load results for the HTML control: load failures become status numbers, and
 * the status decides whether the error page replaces the failed one. The functions keep no state
 * between calls.
 */
#include "widgetry/html_rules.h"

#include "kernel/web/url_encode.h"
#include "lookkit/drawing.h"

using namespace Qt::StringLiterals;

namespace widgetry {

long NavigateErrorStatus(const LoadFailure& failure) {
  switch (failure.kind) {
    case LoadFailure::Http:
      return failure.code;
    case LoadFailure::Refused:
      return INET_E_CANNOT_CONNECT;
    case LoadFailure::UnknownHost:
      return INET_E_RESOURCE_NOT_FOUND;
    case LoadFailure::TimedOut:
      return INET_E_CONNECTION_TIMEOUT;
    case LoadFailure::BadAddress:
      return INET_E_INVALID_URL;
    case LoadFailure::Other:
      break;
  }
  return failure.code;
}

QString ErrorPageName() { return u"DORHtmlCtrlEx\\NormalErr.htm"_s; }

QString ErrorPagePath() { return lookkit::SkinPath(ErrorPageName()); }

bool IsErrorPageAddress(const QString& address) {
  QString name = ErrorPageName();
  // The first test must run before replace, which changes name itself; the || keeps that order.
  // The second form matches file URLs, which use forward slashes.
  return address.contains(name) || address.contains(name.replace(u'\\', u'/'));
}

bool ShowsErrorPage(long status) {
  // Both ends count: 404 and 505 show the error page, 506 does not and is left to the engine.
  if (status >= 100 && status <= 505) return true;
  return status == INET_E_INVALID_URL || status == INET_E_CANNOT_CONNECT || status == INET_E_RESOURCE_NOT_FOUND ||
         status == INET_E_CONNECTION_TIMEOUT;
}

QString JumpType(const QString& address) { return CUtilUrlPaser(address).GetJumpType(); }

bool IsRetryAddress(const QString& address) { return JumpType(address) == u"404"_s; }

// Key state 5: MK_LBUTTON | MK_SHIFT and nothing else.
bool SwallowsLeftClick(WPARAM keys) { return keys == 5; }

}  // namespace widgetry
