// Asks for a short message and sends the request to join one group; the answer closes the
// dialog, after a message when the request failed. The opener fills in the group and its owner
// before showing it and keeps the object for later showings.
#pragma once

#include <QString>

#include "frame/module_services.h"
#include "lookkit/button_ex.h"
#include "lookkit/common_dlg.h"
#include "notices/tip_rich_view.h"
#include "port/ui/edit.h"
#include "port/visibility.h"

namespace sundrix::dialogs {

class ReplySink;

inline constexpr UINT kAddGroupTemplate = 3809;
inline constexpr int kIdJoinText = 3816;
inline constexpr int kIdJoinSend = 3679;
inline constexpr int kIdJoinCancel = 3697;
inline constexpr int kIdJoinMessage = 3813;
inline constexpr UINT kJoinMessageLimit = 50;

// The message for a refused join request by the server's return code.
ZV_TEST_API QString JoinFailureText(DWORD returnCode);
// Why a join request for a group is not even asked: nobody may join (option 3), or the user
// is a member already; empty when it may be asked.
ZV_TEST_API QString JoinRefusal(DWORD option, bool member);

class ZV_TEST_API CAddGroupDlg : public CCommonDlg {
 public:
  explicit CAddGroupDlg(ServiceSource lookUp = LookUpService);
  ~CAddGroupDlg() override;

  // Set by the opener before the window is created.
  DWORD m_groupId = 0;
  DWORD m_ownerUin = 0;
  QString m_ownerName;
  QString m_groupName;

  // Creates the window (no parent) and shows it; an open window only comes to the front.
  BOOL ShowModeless();

  notices::CTipRichView& LinkText() { return m_linkText; }

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // NOLINTNEXTLINE(bugprone-parent-virtual-call): Enter reaches the dialog, past the skinned base that swallows it
  BOOL PreTranslateMessage(MSG* msg) override { return CDialog::PreTranslateMessage(msg); }
  void OnBnClickedButtonClose() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Send();
  void OnJoinReply(LONG code, IBaseData* data);

  ServiceSource m_lookUp;
  ComPtr<ReplySink> m_joinSink;
  notices::CTipRichView m_linkText;
  CEdit m_message;
  CButtonEx m_send;
  CButtonEx m_cancel;
};

}  // namespace sundrix::dialogs
