/*
 * Decides which addresses the hall may load and which may choose a group. JudgeChoice first
 * compares origins and only then reads the number, so a choice from elsewhere is ForeignOrigin
 * even when its number is bad too. The functions work on the address text alone and keep no state.
 */
#include "hall/hall_address.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace homedeck::hall {

namespace {

const QString kChoiceMark = u"&type=double"_s;
const QString kIdMark = u"#id="_s;
const QString kTypeMark = u"&type="_s;

bool IsWeb(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == u"http"_s || scheme == u"https"_s) && !url.host().isEmpty();
}

bool SameOrigin(const QUrl& a, const QUrl& b) {
  // An address without a port gets its scheme's default, so an https address with no port matches
  // one naming 443.
  const auto port = [](const QUrl& url) { return url.port(url.scheme().toLower() == u"https"_s ? 443 : 80); };
  return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
         a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && port(a) == port(b);
}

}  // namespace

bool IsGroupChoice(const QString& address) { return address.contains(kChoiceMark); }

QString ChoiceNumberText(const QString& address) {
  const qsizetype id = address.indexOf(kIdMark);
  if (id < 0) return {};
  const qsizetype start = id + kIdMark.size();
  const qsizetype end = address.indexOf(kTypeMark, start);
  if (end < 0) return {};
  return address.mid(start, end - start);
}

Choice JudgeChoice(const QString& address, const QString& hallAddress) {
  const QUrl hall(hallAddress);
  const QUrl from(address);
  if (!IsWeb(hall) || !IsWeb(from) || !SameOrigin(hall, from)) return {ChoiceVerdict::ForeignOrigin, 0};
  const QString number = ChoiceNumberText(address);
  // Ten digits are enough for 4294967295, the largest DWORD, and keep the conversion below from
  // overflowing; 4294967296 passes here and fails the range test.
  if (number.isEmpty() || number.size() > 10) return {ChoiceVerdict::BadNumber, 0};
  for (QChar c : number)
    if (c < u'0' || c > u'9') return {ChoiceVerdict::BadNumber, 0};
  const qulonglong value = number.toULongLong();
  if (value == 0 || value > 0xFFFFFFFFull) return {ChoiceVerdict::BadNumber, 0};
  return {ChoiceVerdict::Accepted, DWORD(value)};
}

bool IsLoadableHallAddress(const QString& address) { return IsWeb(QUrl(address)); }

}  // namespace homedeck::hall
