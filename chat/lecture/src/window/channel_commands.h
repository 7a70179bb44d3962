// The group window's commands: the quick bar with its drop-down menus, the receive type, the
// message record, the session's menus relayed as control commands, the header's mouse events
// from the topic controls, questions, group management, the gift dialog and the recharge page.
#pragma once

#include "port/types.h"
#include "window/channel_dlg.h"

namespace talkpane {

class ChannelCommands {
 public:
  ChannelCommands(CChannelDlg& window, CChannelDlg::Parts& parts);

  // A WM_COMMAND's whole wParam (the teaching tool bar's commands do not fit in the low word);
  // false for a command the window's input handles.
  bool OnWindowCommand(DWORD command);
  // A tool bar button's drop-down arrow; false for a tool bar of no command here.
  bool OnToolBarDropDown(UINT barId, UINT button);
  HRESULT SetRecvMsgType(BYTE type);
  void UpdateRecvMsgTypeButton();
  // The question dialog for the group (asking about a stock), or the question centre.
  void OpenQuestion(bool centre);
  // The group-management dialog on its settings (0) or members (1) page.
  void OpenGroupManage(WPARAM page);

 private:
  bool sendControl(DWORD controlId, bool dropDown);
  void onQuickBarDropDown(UINT button);
  void onRecvTypeClicked();
  void onRecvTypeMenu();
  void showMessageRecord();
  void onQuestions();
  void openGiftDialog();

  CChannelDlg& m_window;
  CChannelDlg::Parts& m_parts;
};

}  // namespace talkpane
