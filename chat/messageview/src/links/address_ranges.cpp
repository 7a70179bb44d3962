/*
 * Finds the words of a text that look like addresses, and separately decides which address strings
 * a click may open. The finder accepts more than the opener: "ftp:" and "mailto:" words get a
 * range, but OpenableAddress returns an empty string for them.
 */
#include "links/address_ranges.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kPrefixes[] = {u"http:", u"https:", u"ftp:", u"mailto:", u"www."};

bool StartsAddress(const QString& text, int at) {
  // An address starts a word.
  if (at > 0 && !text[at - 1].isSpace() && text[at - 1] != u'(' && text[at - 1] != u'<') return false;
  for (const QStringView prefix : kPrefixes)
    if (QStringView(text).mid(at).startsWith(prefix)) return true;
  return false;
}

}  // namespace

std::vector<AddressRange> FindAddressRanges(const QString& text) {
  std::vector<AddressRange> ranges;
  int i = 0;
  while (i < text.size()) {
    if (!StartsAddress(text, i)) {
      ++i;
      continue;
    }
    // The range runs to the next white space, punctuation included: "to http:x, ok" gives 3 to 10,
    // with the comma inside.
    int end = i;
    while (end < text.size() && !text[end].isSpace()) ++end;
    ranges.push_back({i, end});
    i = end;
  }
  return ranges;
}

QString OpenableAddress(const QString& address) {
  const QString trimmed = address.trimmed();
  if (trimmed.startsWith(u"http://"_s, Qt::CaseInsensitive) || trimmed.startsWith(u"https://"_s, Qt::CaseInsensitive))
    return trimmed;
  if (trimmed.startsWith(u"www."_s, Qt::CaseInsensitive)) return u"http://"_s + trimmed;
  return {};
}
