// How the stock searcher matches a search text against a stock and orders its hits.
#pragma once

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

namespace stock {

// The fields a search text is tried against, by the text's kind.
enum SearchField : DWORD { kSearchName = 1, kSearchSpell = 2, kSearchCode = 4 };
// What matched, as told to callers in "matchtype".
enum MatchType : DWORD { kMatchCode = 0, kMatchSpell = 1, kMatchName = 2 };

// 7 for decimal digits only; 1 when a character's high byte opens a two-byte character of
// the ANSI code page (names only); else 3.
ZV_TEST_API DWORD SearchMaskOf(const QString& upperText);

// Whether a stock of this market type takes part in searches: the searchable class, one of
// the two exchanges and a security type other than 11 to 13.
ZV_TEST_API bool IsSearchable(DWORD marketType);

struct SearchHit {
  DWORD index = 0;
  DWORD marketType = 0;
  QString code;
  QString matched;  // the matched field as stored
  DWORD matchType = kMatchCode;
};

// Relevance order for the upper-case search text: earlier position of the text, then
// security type, then the shape of the field around the text, then the stock code.
ZV_TEST_API bool SearchHitBefore(const SearchHit& a, const SearchHit& b, const QString& upperText);

}  // namespace stock
