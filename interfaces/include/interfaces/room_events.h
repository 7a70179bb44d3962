// The room event interface through which Kernel tells the group and lecture windows what
// happens in a group's rooms. Windows register sinks on the extension point of this
// identifier; Kernel collects them afresh for every event.
#pragma once

#include "interfaces/group_notices.h"
#include "port/com.h"

struct IBaseData;

// Known elsewhere as IRoomEvtSink, IRoomEventSink and IGiftEventSink.
struct ZV_INTERFACE IGroupRoomEventSink : IUnknown {
  static constexpr IID iid = "{6A70FD2B-04BD-41D3-8A57-FD571C4EE109}"_guid;
  // `data` belongs to the caller; a sink that keeps it takes a reference. The result is ignored.
  virtual HRESULT OnGroupRoomEvent(DWORD eventId, DWORD group, IBaseData* data) = 0;

 protected:
  ~IGroupRoomEventSink() = default;
};

namespace RoomEvent {
inline constexpr DWORD kAdminChanged = 4;
inline constexpr DWORD kLessonTakenOver = 56;
// "@CallbackResult_strFailPrompt" holds a text for the user (may be empty).
inline constexpr DWORD kPrompt = 126;
inline constexpr DWORD kGiftPresented = 129;
// Numbered as the group notice of the same meaning.
inline constexpr DWORD kMemberJoined = GroupNotice::kMemberJoined;
inline constexpr DWORD kSelfLeft = GroupNotice::kMemberLeft;
inline constexpr DWORD kAdminOrCreatorChanged = GroupNotice::kAdminOrCreatorChanged;
inline constexpr DWORD kMemberLeft = 0xFFFF;
// The room notices (GroupNotice::kLessonStarted to kTeacherChanged) are raised under their own
// command.
}  // namespace RoomEvent
