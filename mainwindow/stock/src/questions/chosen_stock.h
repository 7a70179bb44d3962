// A chosen stock as the ask dialog and the chosen-stock window hold it: code, name and the
// place where the window draws it.
#pragma once

#include <QString>

#include "port/ui/gdi.h"

namespace homedeck::stockpanels {

struct StockEntry {
  QString code;
  QString name;
  CRect rect;
};

}  // namespace homedeck::stockpanels
