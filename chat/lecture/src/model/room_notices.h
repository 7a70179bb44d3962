// The server's notices about rooms, lessons, teachers, administrators, video and membership,
// as they change the lecture state of the group.
#pragma once

#include "port/types.h"

struct IBaseData;

namespace lecture {

class LessonRequests;
class VoiceLink;
struct LectureModelState;

class RoomNotices {
 public:
  // The state, the voice link and the requests are the lecture model's, which owns the notices
  // and outlives them.
  RoomNotices(LectureModelState& state, VoiceLink& voice, LessonRequests& requests)
      : m_state(state), m_voice(voice), m_requests(requests) {}

  // False when `event` is no notice of these.
  bool Handle(DWORD event, IBaseData* data);
  // The administrator notices: 1 when the own user is not the one changed, else 0.
  HRESULT AdminChanged(DWORD event, IBaseData* data);

 private:
  void TookOverLesson(IBaseData* data);
  void MemberJoinedGroup(IBaseData* data);
  void LessonStarted(IBaseData* data);
  void MemberJoinedLesson(IBaseData* data);
  void MemberEnteredRoom(IBaseData* data);
  void LessonEnded(IBaseData* data);
  void RoomDeleted(IBaseData* data);
  void MemberAllocated(IBaseData* data);
  void MemberQuitLesson(IBaseData* data);
  void RoomAdded(IBaseData* data);
  void RoomModified(IBaseData* data);
  void VideoSwitched(IBaseData* data);
  void VideoResized(IBaseData* data);
  void TeacherChanged(IBaseData* data);
  void MemberLeftGroup(IBaseData* data);
  // A user came into or left the current room.
  void FollowMemberRoom(DWORD room, DWORD uin);

  LectureModelState& m_state;
  VoiceLink& m_voice;
  LessonRequests& m_requests;
  bool m_lessonEnded = false;
};

}  // namespace lecture
