// The text of a folder header: its name with the counts the list mode shows.
#pragma once

#include <QString>

#include "port/visibility.h"

struct tagListFolder;

namespace homedeck::list {

// Group, recent and discussion lists: "name(total)". Contact list: "name(online/total)",
// the own entry of folder 1 left out; rows hosting a window in slot 1 or 2 show the fixed
// "(5/5)", rows hosting one in slot 3 the name alone.
ZV_TEST_API QString FolderHeaderText(const tagListFolder& row, int listMode);

}  // namespace homedeck::list
