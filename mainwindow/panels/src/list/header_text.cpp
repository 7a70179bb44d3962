/*
 * Builds a folder's header text from its items and the list mode.
 */
#include "list/header_text.h"

#include "homedeck/contact_list_ctrl.h"

using namespace Qt::StringLiterals;

namespace homedeck::list {

QString FolderHeaderText(const tagListFolder& row, int listMode) {
  int online = 0;
  int total = int(row.items.size());
  for (const tagListItem& item : row.items)
    if (item.status > 0 && item.status != 255) ++online;
  if (listMode != CContactListCtrl::kContactMode) return u"%1(%2)"_s.arg(row.name, QString::number(total));
  // With the own entry and one of two others online, the counts 2 and 3 become 1 and 2, shown as
  // "name(1/2)".
  if (row.folderId == 1) {
    if (online > 0) --online;
    if (total > 0) --total;
  }
  if (row.window1 || row.window2) return u"%1(5/5)"_s.arg(row.name);
  if (row.window3) return row.name;
  return u"%1(%2/%3)"_s.arg(row.name, QString::number(online), QString::number(total));
}

}  // namespace homedeck::list
