// Control, template and message numbers of the room dialogs: the password prompt, the
// create-room and delete-room dialogs and the room information dialog with its page.
#pragma once

#include "port/types.h"

namespace lecture {

// Sent to the room tree window with a RoomEditRecord* in wParam, valid during the call:
// a room to create (lParam 0) and a room's new settings (lParam the chat interval).
inline constexpr UINT kMsgCreateRoom = 2026;
inline constexpr UINT kMsgModifyRoom = 2027;

inline constexpr UINT kTemplateCreateRoom = 653;
inline constexpr UINT kTemplateRoomManage = 654;
inline constexpr UINT kTemplateRoomInfo = 655;
inline constexpr UINT kTemplatePassword = 658;
inline constexpr UINT kTemplateDeleteRoom = 659;

// The create-room dialog.
inline constexpr int kIdParentName = 683;
inline constexpr int kIdNewRoomName = 684;
inline constexpr int kIdNewRoomPassword = 685;
inline constexpr int kIdMicOrderTime = 690;  // also on the room information page
inline constexpr int kIdMaxUserCount = 696;

// The room information dialog and its page.
inline constexpr int kIdPageList = 657;
inline constexpr int kIdUnusedButton = 686;
inline constexpr int kIdRoomName = 688;
inline constexpr int kIdRoomPassword = 689;
inline constexpr int kIdRoomMaxUsers = 691;
inline constexpr int kIdRoomPageButton = 692;
inline constexpr int kIdChatInterval = 693;

// The password prompt.
inline constexpr int kIdPasswordEdit = 697;

inline constexpr int kRoomNameLimit = 15;
inline constexpr int kPasswordLimit = 6;
inline constexpr int kMicOrderTimeLimit = 4;

}  // namespace lecture
