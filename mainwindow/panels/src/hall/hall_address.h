// The group hall's address protocol: a page address holding "&type=double" is a group choice,
// its group number the text between "#id=" and the next "&type=". A choice counts only when
// it comes from the hall page's own origin and names a real group.
#pragma once

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

namespace homedeck::hall {

ZV_TEST_API bool IsGroupChoice(const QString& address);

// The group number text of a choice address; empty when a marker is missing.
ZV_TEST_API QString ChoiceNumberText(const QString& address);

enum class ChoiceVerdict {
  Accepted,
  ForeignOrigin,  // not from the hall page's scheme, host and port
  BadNumber,      // missing, not decimal, beyond 32 bits or 0
};

struct Choice {
  ChoiceVerdict verdict = ChoiceVerdict::BadNumber;
  DWORD group = 0;
};

// Judges a choice address against the hall page's address.
ZV_TEST_API Choice JudgeChoice(const QString& address, const QString& hallAddress);

// Only web addresses are loaded into the hall.
ZV_TEST_API bool IsLoadableHallAddress(const QString& address);

}  // namespace homedeck::hall
