/*
 * Decides which fields a search text is compared with, which securities may be found at all, and
 * which of two hits comes first. The text must already be upper case, as the comparison does not
 * convert it. SearchHitBefore goes through its criteria from strongest to weakest and stops at the
 * first difference.
 */
#include "search_order.h"

#include <array>

#include "port/codepage.h"

namespace stock {
namespace {

// The rank of each security type (0 to 15) in the result order.
constexpr std::array<int, 16> kTypeRank = {3, 0, 1, 2, 5, 6, 7, 8, 4, 9, 10, 13, 14, 15, 11, 12};

// The mask keeps the value within the 16 entries of kTypeRank.
DWORD SecurityType(DWORD marketType) { return marketType & 0xF; }

// -1 < 0 < 1 as the ordinal comparison of UTF-16 code units.
int Ordinal(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseSensitive); }

}  // namespace

DWORD SearchMaskOf(const QString& upperText) {
  bool digitsOnly = true;
  for (const QChar c : upperText) {
    if (port::IsCp936LeadByte(uchar(c.unicode() >> 8))) return kSearchName;
    digitsOnly = digitsOnly && c >= u'0' && c <= u'9';
  }
  // Only digits can be part of a code, so "6000" is tried on all three fields and "PF" not on the
  // code. An empty text counts as digits.
  return digitsOnly ? kSearchCode | kSearchName | kSearchSpell : kSearchName | kSearchSpell;
}

bool IsSearchable(DWORD marketType) {
  const DWORD exchange = marketType & 0xF00;
  const DWORD type = SecurityType(marketType);
  // 0x1101 passes, while 0x110B fails because its type is 11.
  return (marketType & 0xF000) == 0x1000 && (exchange == 0x100 || exchange == 0x200) && (type < 11 || type > 13);
}

bool SearchHitBefore(const SearchHit& a, const SearchHit& b, const QString& upperText) {
  const qsizetype posA = a.matched.indexOf(upperText);
  const qsizetype posB = b.matched.indexOf(upperText);
  if (posA != posB) {
    // A hit without the text in its exact case comes after one that has it.
    if (posA < 0 || posB < 0) return posA >= 0;
    return posA < posB;
  }
  const int rankA = kTypeRank[SecurityType(a.marketType)];
  const int rankB = kTypeRank[SecurityType(b.marketType)];
  if (rankA != rankB) return rankA < rankB;
  if (a.matched != b.matched) {
    const QString upperA = a.matched.toUpper();
    const QString upperB = b.matched.toUpper();
    const qsizetype atA = upperA.indexOf(upperText);
    const qsizetype atB = upperB.indexOf(upperText);
    if (atA != atB) return atA < atB;
    const int before = Ordinal(upperA.left(atA), upperB.left(atB));
    if (before != 0) return before < 0;
    const qsizetype endA = atA + upperText.size();
    const qsizetype endB = atB + upperText.size();
    const bool endsA = endA == upperA.size();
    const bool endsB = endB == upperB.size();
    // A match that reaches the end of its text goes before one with more text behind it.
    if (endsA != endsB) return endsA;
    const int after = Ordinal(upperA.mid(endA), upperB.mid(endB));
    if (after != 0) return after < 0;
  }
  // Equal codes give false in both directions, as a sort requires.
  return Ordinal(a.code, b.code) < 0;
}

}  // namespace stock
