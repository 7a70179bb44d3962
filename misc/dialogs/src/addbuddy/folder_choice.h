// The folder list of the add-contact dialogs: the contact folders in the folder service's
// order, without the recent-contacts folder, at most 30, and the folder id of each item.
#pragma once

#include <utility>
#include <vector>

#include <QString>

#include "addbuddy/add_buddy_env.h"
#include "frame/module_services.h"
#include "port/visibility.h"

class CComboBox;
class CWnd;

namespace sundrix::dialogs {

inline constexpr size_t kMaxListedFolders = 30;

class ZV_TEST_API FolderChoice {
 public:
  // Reads the folders anew and fills `combo` with their names, item 0 selected; the number of
  // folder ids the service gave.
  size_t Fill(const ServiceSource& lookUp, CComboBox& combo);
  // Fills `combo` anew when a command (a WM_COMMAND's wParam) says the list with id `listId`
  // opens, so it shows the folders as they are now; true when the command was that.
  bool RefillOnDropDown(WPARAM command, int listId, const ServiceSource& lookUp, CComboBox& combo);
  // Runs `newFolder` over `dialog`, then fills `combo` anew while the dialog still lives.
  void AddFolder(const NewFolderRunner& newFolder, CWnd& dialog, const ServiceSource& lookUp, CComboBox& combo);
  // The folder id of a selected item; item 0 and no selection give the default folder 1.
  DWORD FolderForAddition(int selected) const;
  // The folder id of a selected item; no selection counts as item 0.
  DWORD FolderOf(int selected) const;

 private:
  std::vector<DWORD> m_ids;
};

}  // namespace sundrix::dialogs
