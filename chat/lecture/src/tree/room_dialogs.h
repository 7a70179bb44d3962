// The room dialogs the tree's commands open: the password question, the delete confirmation,
// the room information and the create-room dialog. The dialogs report their results to the
// tree as messages 2026 (a new room) and 2027 (changed settings).
#pragma once

#include <QString>

#include "model/lecture_records.h"

class CWnd;

namespace lecture {

inline constexpr UINT kCreateRoomMsg = 2026;  // wParam: const RoomEditRecord*
inline constexpr UINT kModifyRoomMsg = 2027;  // wParam: const RoomEditRecord*, lParam: wChatInterval

class RoomDialogs {
 public:
  virtual ~RoomDialogs() = default;
  // Modal, a nested loop for `parent`: true when the user typed `expected` and confirmed while
  // `parent` stayed.
  virtual bool AskPassword(CWnd* parent, const QString& expected) = 0;
  // Modal, a nested loop for `parent`: true when the user confirms deleting a room while `parent`
  // stayed.
  virtual bool ConfirmDeleteRoom(CWnd* parent) = 0;
  // Modeless: the room's settings, editable for managers; changes go to `target` as 2027.
  virtual void ShowRoomInfo(CWnd* target, const RoomInfo& room, bool editable) = 0;
  // Modeless: a new sub-room of `parent`; the result goes to `target` as 2026 with the parent
  // in the record.
  virtual void ShowCreateRoom(CWnd* target, DWORD groupId, DWORD parent, const QString& parentName) = 0;
};

}  // namespace lecture
