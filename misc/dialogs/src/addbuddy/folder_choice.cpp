/*
 * Fills a combo box with contact folders and turns a selected index back into a folder id. Fill
 * writes the items and m_ids in step, and the two lookups rely on that match.
 */
#include "addbuddy/folder_choice.h"

#include "interfaces/contact_folders.h"
#include "port/ui/combo_box.h"
#include "port/ui/wnd.h"
#include "shared/base_data.h"

namespace sundrix::dialogs {

size_t FolderChoice::Fill(const ServiceSource& lookUp, CComboBox& combo) {
  const auto folders = FindService<IContactFolderMgr>(lookUp);
  if (!folders) return 0;
  ComPtr<IBaseArray> list;
  // Leaving before anything is cleared keeps the previous items and ids together when the service
  // fails.
  if (FAILED(folders->GetFolderIds(list.Put())) || !list) return 0;
  combo.ResetContent();
  m_ids.clear();
  const std::vector<DWORD> ids = BaseData::DwordsOf(list.get());
  for (const DWORD id : ids) {
    if (m_ids.size() == kMaxListedFolders) break;
    if (id == ContactFolder::kRecent) continue;
    ComPtr<IBaseData> folder;
    if (FAILED(folders->GetFolder(id, folder.Put())) || !folder) continue;
    // The id is stored only when its name is added too, so skipped folders leave no gap between
    // item index and id.
    m_ids.push_back(id);
    (void)combo.AddString(ReadStr(folder.get(), u"strFolderName"));
  }
  (void)combo.SetCurSel(0);
  return ids.size();
}

bool FolderChoice::RefillOnDropDown(WPARAM command, int listId, const ServiceSource& lookUp, CComboBox& combo) {
  if (LOWORD(command) != listId || HIWORD(command) != CBN_DROPDOWN) return false;
  (void)Fill(lookUp, combo);
  return true;
}

void FolderChoice::AddFolder(const NewFolderRunner& newFolder, CWnd& dialog, const ServiceSource& lookUp,
                             CComboBox& combo) {
  if (newFolder) newFolder(&dialog);
  // The dialog may have been closed while the runner was at work.
  if (dialog.m_hWnd) (void)Fill(lookUp, combo);
}

DWORD FolderChoice::FolderForAddition(int selected) const {
  if (selected <= 0 || size_t(selected) >= m_ids.size()) return ContactFolder::kDefault;
  return m_ids[size_t(selected)];
}

DWORD FolderChoice::FolderOf(int selected) const {
  // Unlike FolderForAddition, item 0 gives its own id: with ids 5 and 7, selection 0 gives 5 here
  // but the default folder there.
  const size_t index = selected < 0 ? 0 : size_t(selected);
  return index < m_ids.size() ? m_ids[index] : ContactFolder::kDefault;
}

}  // namespace sundrix::dialogs
