// The room tree's dialogs as the group window opens them: the password prompt and the delete
// confirmation modal, the room information and the create-room dialog modeless, kept here
// between openings. The information dialog opens only when it is not open.
#pragma once

#include <memory>

#include "port/visibility.h"
#include "tree/room_dialogs.h"

class CCreateRoomDlg;
class CFoldManageInfo;

namespace lecture {

class ZV_TEST_API ChannelRoomDialogs final : public RoomDialogs {
 public:
  ChannelRoomDialogs();
  ~ChannelRoomDialogs() override;

  bool AskPassword(CWnd* parent, const QString& expected) override;
  bool ConfirmDeleteRoom(CWnd* parent) override;
  void ShowRoomInfo(CWnd* target, const RoomInfo& room, bool editable) override;
  void ShowCreateRoom(CWnd* target, DWORD groupId, DWORD parent, const QString& parentName) override;

  CFoldManageInfo* RoomInfoDialog() const { return m_info.get(); }
  CCreateRoomDlg* CreateRoomDialog() const { return m_create.get(); }

 private:
  std::unique_ptr<CFoldManageInfo> m_info;
  std::unique_ptr<CCreateRoomDlg> m_create;
};

}  // namespace lecture
