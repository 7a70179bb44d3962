// A stand-in for the room tree window: keeps a copy of every room record the dialogs send,
// since a record lives only during its message.
#pragma once

#include <tuple>
#include <vector>

#include "dialogs/room_dialog_ids.h"
#include "model/lecture_records.h"
#include "port/ui/wnd.h"

namespace room_dialogs_test {

struct SentRoom {
  UINT message;
  lecture::RoomEditRecord record;
  LPARAM lParam;
};

inline auto Fields(const lecture::RoomEditRecord& r) {
  return std::tuple(r.id, r.parentRoomId, r.strRoomName, r.strPassWord, r.strRoomBoard, r.wMicOrderTime,
                    r.wRoomMaxUserCount);
}

class RoomTarget : public CWnd {
 public:
  RoomTarget() { (void)CreateEx(0, QStringLiteral("RoomTarget"), {}, WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0); }
  ~RoomTarget() override { DestroyWindow(); }

  std::vector<SentRoom> sent;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == lecture::kMsgCreateRoom || message == lecture::kMsgModifyRoom) {
      sent.push_back({message, *reinterpret_cast<const lecture::RoomEditRecord*>(wParam), lParam});
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

}  // namespace room_dialogs_test
