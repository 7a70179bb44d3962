#include "rightpanel/room_dialogs_impl.h"

#include "dialogs/create_room_dlg.h"
#include "dialogs/del_room_dlg.h"
#include "dialogs/fold_manage_info.h"
#include "dialogs/input_psw_dlg.h"
#include "port/ui/nested_loop.h"

namespace lecture {

ChannelRoomDialogs::ChannelRoomDialogs() = default;
ChannelRoomDialogs::~ChannelRoomDialogs() = default;

// The dialogs have no owner window; the asker counts only while it is still there.
bool ChannelRoomDialogs::AskPassword(CWnd* parent, const QString& expected) {
  CDlgInPutPsw dialog;
  dialog.SetPassword(expected);
  return port::ui::RunNested(parent, [&dialog] { return *dialog.DoModal(); }).AnswerOr(IDCANCEL) == IDOK;
}

bool ChannelRoomDialogs::ConfirmDeleteRoom(CWnd* parent) {
  CDelRoom dialog;
  return port::ui::RunNested(parent, [&dialog] { return *dialog.DoModal(); }).AnswerOr(IDCANCEL) == IDOK;
}

void ChannelRoomDialogs::ShowRoomInfo(CWnd* target, const RoomInfo& room, bool editable) {
  if (!m_info) m_info = std::make_unique<CFoldManageInfo>();
  // An open dialog keeps its room: the fields it shows and the room its OK changes belong together.
  if (m_info->GetSafeHwnd()) {
    (void)m_info->SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return;
  }
  m_info->SetRoomData(room.strRoomName, room.strPassWord, room.wMicOrderTime, room.wRoomMaxUserCount, editable,
                      target ? target->m_hWnd : nullptr, room.dwRoomId);
  m_info->Open();
}

void ChannelRoomDialogs::ShowCreateRoom(CWnd* target, DWORD groupId, DWORD parent, const QString& parentName) {
  if (!m_create) m_create = std::make_unique<CCreateRoomDlg>();
  m_create->SetData(groupId, parent, parentName, target ? target->m_hWnd : nullptr);
  m_create->Open();
}

}  // namespace lecture
