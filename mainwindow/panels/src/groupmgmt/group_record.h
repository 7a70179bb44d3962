// The request record the main-window manager opens the dialog with for a group the user
// does not belong to: (mode, group number, owner Uin, name, introduction, join option).
// Mode 3 asks the server for the record first.
#pragma once

#include <QString>

#include "port/types.h"

namespace homedeck::groupmgmt {

inline constexpr LONG kRecordModeRequest = 3;

struct GroupRecord {
  LONG mode = 0;
  DWORD group = 0;
  DWORD owner = 0;
  QString name;
  QString introduction;
  DWORD option = 0;
};

}  // namespace homedeck::groupmgmt
