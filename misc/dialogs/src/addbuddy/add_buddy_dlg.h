// The add-contact dialog: shows who is being added, asks the server which verification that
// person requires, takes a verification message and a folder, clears the person from the
// black list on request and sends the add request. One object serves every addition; its
// window exists only while it is shown.
#pragma once

#include <functional>

#include <QString>

#include "addbuddy/add_buddy_env.h"
#include "addbuddy/folder_choice.h"
#include "lookkit/button_ex.h"
#include "lookkit/common_dlg.h"
#include "lookkit/flat_edit.h"
#include "lookkit/graph_combo.h"
#include "port/ui/static.h"
#include "port/ui/tooltip.h"
#include "port/visibility.h"

struct IBaseData;

namespace sundrix::dialogs {

class ReplySink;

inline constexpr UINT kAddBuddyTemplate = 3626;
inline constexpr int kIdAddBuddyInfo = 3649;
inline constexpr int kIdAddBuddyPrompt = 3655;
inline constexpr int kIdVerification = 3660;
inline constexpr int kIdAddBuddyFolders = 3680;
inline constexpr int kIdAddBuddySign = 3699;
inline constexpr int kIdAddBuddyAdd = 3664;
inline constexpr int kIdAddBuddyCancel = 3665;
inline constexpr int kIdAddBuddyNewFolder = 3690;
inline constexpr UINT kVerificationLimit = 72;

// The verification edit, which tells the dialog when it first gets the focus.
class VerificationEdit : public CFlatEdit {
 public:
  std::function<void()> onFocus;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class ZV_TEST_API CAddBuddy : public CCommonDlg {
 public:
  using ShowMessage = std::function<void(const QString&)>;

  CAddBuddy(AddBuddyEnvironment environment, ShowMessage showMessage, NewFolderRunner newFolder);
  ~CAddBuddy() override;

  // Takes the person from the contact data ("dwUin", "strUserName", "cSex", "dwAreaCode",
  // "strSign", "qwBirth"); the long nickname, when known, replaces the sign.
  void Prepare(IBaseData* contact);
  // Creates the window (no parent) and shows it.
  BOOL ShowModeless();

  DWORD Uin() const { return m_uin; }
  BYTE AuthType() const { return m_authType; }

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnAuthReply(LONG code, IBaseData* data);
  void OnAddReply(LONG code);
  void OnBlackListReply(LONG code);
  void Add();
  // Sends the add request with the operation and text of the click and the folder chosen now.
  void SendRequest();
  // Uploads the black list without this person; the request follows the reply.
  void UnblockThenAdd();
  void LayOut();
  void FillInfo();

  AddBuddyEnvironment m_env;
  ShowMessage m_showMessage;
  NewFolderRunner m_newFolder;

  DWORD m_uin = 0;
  QString m_userName;
  BYTE m_sex = 0;
  DWORD m_areaCode = 0;
  INT64 m_birth = 0;
  QString m_sign;
  BYTE m_authType = 0;
  BYTE m_operation = 0;
  QString m_verificationText;
  bool m_verificationTouched = false;
  FolderChoice m_folderChoice;
  CRect m_headRect{36, 58, 88, 106};
  CRect m_nameRect;

  ComPtr<ReplySink> m_authSink;
  ComPtr<ReplySink> m_addSink;
  ComPtr<ReplySink> m_blackListSink;

  CStatic m_info;
  CStatic m_prompt;
  VerificationEdit m_verification;
  CGraphComboBox m_folders;
  CStatic m_signLine;
  CButtonEx m_add;
  CButtonEx m_cancel;
  CButtonEx m_newFolderButton;
  CToolTipCtrl m_tips;
};

}  // namespace sundrix::dialogs
