// The dialog about another user's add request: in the added form it tells the user that
// someone added them and files the new contact into a folder with a remark, optionally opening
// a chat; in the answer form the user accepts or rejects the request, with a reason and
// optionally putting the requester on the black list. Each is made for one notice and deletes
// itself when it closes.
#pragma once

#include <memory>

#include <QString>

#include "addbuddy/add_buddy_env.h"
#include "addbuddy/folder_choice.h"
#include "lookkit/button_ex.h"
#include "lookkit/flat_edit.h"
#include "lookkit/graph_combo.h"
#include "modeless/self_deleting_dlg.h"
#include "port/ui/button.h"
#include "port/ui/static.h"
#include "port/ui/tooltip.h"
#include "port/visibility.h"

struct IBaseData;

namespace sundrix::dialogs {

class ReplySink;

inline constexpr UINT kAddByOtherTemplate = 3702;
inline constexpr int kIdRequesterInfo = 3712;
inline constexpr int kIdRequesterSign = 3699;
inline constexpr int kIdRequestMessage = 3716;
inline constexpr int kIdAddedPrompt = 3655;
inline constexpr int kIdAddedFolders = 3666;
inline constexpr int kIdAddedRemark = 3661;
inline constexpr int kIdFolderLabel = 3762;
inline constexpr int kIdRemarkLabel = 3763;
inline constexpr int kIdAddedNewFolder = 3707;
inline constexpr int kIdAccept = 3818;
inline constexpr int kIdReject = 3802;
inline constexpr int kIdAlsoBlock = 3709;
inline constexpr int kIdRejectReason = 3822;
inline constexpr int kIdIgnore = 3672;
inline constexpr int kIdSendMessage = 3700;
inline constexpr UINT kRejectReasonLimit = 18;

class ZV_TEST_API CAddByOther : public CSelfDeletingDlg {
 public:
  CAddByOther(AddBuddyEnvironment environment, NewFolderRunner newFolder);
  ~CAddByOther() override;

  // Takes the notice ("dwUin", "strAccount", "strIdentity"), asks for the requester's
  // information and creates and shows the window (the desktop as parent). On failure the
  // object is deleted.
  static CAddByOther* Open(AddBuddyEnvironment environment, NewFolderRunner newFolder, IBaseData* request,
                           bool needsAnswer);

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Prepare(IBaseData* request, bool needsAnswer);
  void OnUserInfo(LONG code, IBaseData* data);
  void Answer();
  // False when the black list could not be read: nothing is sent and the dialog stays.
  bool Reject();
  void FileContact(bool openChat);
  void ChooseAccept(bool accept);
  void close();

  AddBuddyEnvironment m_env;
  NewFolderRunner m_newFolder;
  bool m_needsAnswer = false;
  DWORD m_uin = 0;
  QString m_account;
  QString m_requestMessage;
  QString m_sign;
  FolderChoice m_folderChoice;
  CRect m_headRect{36, 58, 98, 120};
  CRect m_nameRect;
  ComPtr<ReplySink> m_userInfoSink;

  CStatic m_info;
  CStatic m_signLine;
  CStatic m_message;
  CStatic m_prompt;
  CGraphComboBox m_folders;
  CFlatEdit m_remark;
  CStatic m_folderLabel;
  CStatic m_remarkLabel;
  CButtonEx m_newFolderButton;
  CButton m_accept;
  CButton m_reject;
  CButton m_alsoBlock;
  CFlatEdit m_reason;
  CButtonEx m_ok;
  CButtonEx m_ignore;
  CButtonEx m_sendMessage;
  CToolTipCtrl m_tips;
};

}  // namespace sundrix::dialogs
