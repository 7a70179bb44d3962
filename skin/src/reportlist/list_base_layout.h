// The column layout as the application's profile keeps it: the column count and the sort
// column, then per column the shown flag, the width and the order (little-endian).
#pragma once

#include <QByteArray>

#include "lookkit/list_base.h"
#include "port/visibility.h"

class ZV_LOCAL CListBase::SavedLayout {
 public:
  static QByteArray Encode(const CListBase& base);
  // 1 when taken or when the layout is of another column count, 0 when it is damaged.
  static int Apply(CListBase& base, const QByteArray& state);
};
