// How a group's or discussion's receive setting and its count of waiting messages show in its
// row: the count after the name, blinking, or the name alone.
#pragma once

#include "port/types.h"
#include "port/visibility.h"

namespace homedeck::group {

struct RowLook {
  enum class Blink { Unchanged, Start, Stop };
  bool showCount = false;  // "name(count)" instead of the name
  Blink blink = Blink::Unchanged;

  bool operator==(const RowLook&) const = default;
};

// `common` is the setting shared by all groups (5: each group follows its own `own`).
ZV_TEST_API RowLook GroupRowLook(BYTE common, BYTE own, DWORD waiting, bool chatOpen);
ZV_TEST_API RowLook DiscussRowLook(DWORD setting, DWORD waiting, bool chatOpen);

}  // namespace homedeck::group
