// What the lecture model of one group reaches outside itself: the group, the contacts, the
// lecture-start pop-up, the broadcast of lecture events and the views that redraw.
#pragma once

#include <functional>

#include <QString>

#include "port/com.h"
#include "port/types.h"

struct IBaseData;
struct IGroup;

namespace lecture {

// Where lecture events go: every room-event sink of the group, in the shipped program.
class LectureBroadcast {
 public:
  virtual void Broadcast(DWORD event, IBaseData* data) = 0;

 protected:
  ~LectureBroadcast() = default;
};

struct LectureLinks {
  DWORD ownerId = 0;
  DWORD selfUin = 0;
  std::function<ComPtr<IGroup>()> group;          // the group object of ownerId, null when there is none
  std::function<WORD(DWORD uin)> contactStatus;   // a contact's online status, 0 when offline or unknown
  std::function<QString(DWORD uin)> contactName;  // a contact's display name
  // The modal lecture-start pop-up and its closing; room notices arriving while it is open are
  // handled meanwhile.
  std::function<void(DWORD group, IBaseData* notice)> showLectureNotice;
  std::function<void(DWORD group)> closeLectureNotice;
  LectureBroadcast* broadcast = nullptr;
  HWND window = nullptr;  // the playback device's window
  // Runs after every reply: the tree or the room's users may have changed, so views redraw.
  std::function<void()> changed;
};

}  // namespace lecture
