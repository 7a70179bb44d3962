// The folder dialog for someone who is already a contact: shows the caller's prompt, files the
// contact into a folder with a remark and may open a chat with it. One object serves every
// showing; its window exists only while shown.
#pragma once

#include <QString>

#include "addbuddy/add_buddy_env.h"
#include "addbuddy/folder_choice.h"
#include "lookkit/button_ex.h"
#include "lookkit/common_dlg.h"
#include "lookkit/flat_edit.h"
#include "lookkit/graph_combo.h"
#include "port/ui/static.h"
#include "port/visibility.h"

namespace sundrix::dialogs {

class ReplySink;

inline constexpr UINT kAddToGroupTemplate = 3650;
inline constexpr int kIdAddToGroupPrompt = 3655;
inline constexpr int kIdAddToGroupFolders = 3666;
inline constexpr int kIdAddToGroupRemark = 3652;
inline constexpr int kIdAddToGroupNewFolder = 3670;
inline constexpr int kIdAddToGroupOk = 3681;
inline constexpr int kIdAddToGroupOkAndChat = 3691;

class ZV_TEST_API CAddToGroup : public CCommonDlg {
 public:
  CAddToGroup(AddBuddyEnvironment environment, NewFolderRunner newFolder);
  ~CAddToGroup() override;

  // Creates the window (no parent) for that contact with the prompt and shows it.
  BOOL ShowFor(const QString& prompt, DWORD uin);

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // Asks for the move into the selected folder; false when it could not be asked.
  bool MoveToFolder();
  void UploadRemark(const QString& remark);
  void Confirm(bool openChat);

  AddBuddyEnvironment m_env;
  NewFolderRunner m_newFolder;
  QString m_prompt;
  DWORD m_uin = 0;
  FolderChoice m_folderChoice;
  ComPtr<ReplySink> m_moveSink;

  CStatic m_promptLine;
  CGraphComboBox m_folders;
  CFlatEdit m_remark;
  CButtonEx m_newFolderButton;
  CButtonEx m_ok;
  CButtonEx m_okAndChat;
};

}  // namespace sundrix::dialogs
