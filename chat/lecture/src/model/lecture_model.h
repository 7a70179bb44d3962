// The lecture state of one group: the room tree, the current room's lesson and users, the
// own microphone and the speaker count. Room and lesson replies change it; what the other
// windows of the group need to know leaves as lecture events through the broadcast. No
// screen: the tree window paints from it and forwards input to it.
#pragma once

#include <functional>
#include <vector>

#include "model/lecture_records.h"
#include "model/room_tree.h"
#include "port/com.h"
#include "port/visibility.h"

struct IBaseData;
struct IGroup;
struct IGroupRequestCallback;
struct IAudioDeviceMgr;
struct IAudioCenter;

namespace lecture {

template <typename Owner>
class GroupReplySink;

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

class ZV_TEST_API LectureModel {
 public:
  explicit LectureModel(LectureLinks links);
  ~LectureModel();
  LectureModel(const LectureModel&) = delete;
  LectureModel& operator=(const LectureModel&) = delete;

  // The capture and playback devices and the voice-server client; null when there are none.
  void SetAudioDevices(IAudioDeviceMgr* devices);
  void SetAudioCenter(IAudioCenter* center);

  // The voice link of a lesson the own user starts or joins: `speaks` for a teacher starting in
  // chairman mode. Audio-centre events count only while the link is open.
  void OpenVoiceLink(bool speaks);
  void CloseVoiceLink();
  bool VoiceLinkOpen() const { return m_bVoiceLinkOpen; }
  HRESULT OnAudioCenterEvent(DWORD eventId);
  // The last voice link found no sound device: the user was told, and cannot hear or speak.
  bool SoundMissing() const { return m_soundMissing; }
  // The group window was hidden: the own user quits a lesson it takes part in and the link closes.
  void LeaveLessonAndAudio();

  const LessonState& Lesson() const { return m_lesson; }
  RoomTree& Tree() { return m_tree; }
  int MicState() const { return m_nMicState; }
  int SpeakerCount() const { return m_nSpeakerCount; }
  DWORD HeldSpeaker() const { return m_dwHeldSpeakerUin; }
  bool MicEnabled() const { return m_bMicEnabled; }
  void SetMicEnabled(bool enabled) { m_bMicEnabled = enabled; }
  bool SpeakerEnabled() const { return m_bSpeakerEnabled; }
  void SetSpeakerEnabled(bool enabled) { m_bSpeakerEnabled = enabled; }
  IAudioDeviceMgr* AudioDevices() const { return m_devices.get(); }
  void SetImReconnected() { m_bImReconnected = true; }
  RoomUserEntry* FindRoomUser(DWORD uin);

  // Requests built here; each answers the group object's result, E_FAIL without a group.
  HRESULT CreateRoom(const RoomEditRecord& record);
  HRESULT ModifyRoom(const RoomEditRecord& record, WORD chatInterval);
  HRESULT SetRoomBoard(const QString& board);
  HRESULT QueryRoomLessonInfo(DWORD room);

  // Reply handlers: 1 for another group, else 0. Result -2 is success.
  HRESULT OnRoomLessonInfoReply(LONG result, DWORD group, IBaseData* reply);
  HRESULT OnAddRoomReply(LONG result, DWORD group, IBaseData* reply);
  HRESULT OnDeleteRoomReply(LONG result, DWORD group, IBaseData* reply);
  HRESULT OnModifyRoomReply(LONG result, DWORD group, IBaseData* reply);
  HRESULT OnEnterRoomReply(LONG result, DWORD group, IBaseData* reply);
  HRESULT OnAllocateUserReply(LONG result, DWORD group, IBaseData* reply);
  HRESULT OnControlMicReply(LONG result, DWORD group, IBaseData* reply);
  HRESULT OnQuestionReply(LONG result, DWORD group, IBaseData* reply);
  HRESULT OnAllowQuestionReply(LONG result, DWORD group, IBaseData* reply);
  HRESULT OnEndQuestionReply(LONG result, DWORD group, IBaseData* reply);
  HRESULT OnChangeTeacherReply(LONG result, DWORD group, IBaseData* reply);
  HRESULT OnStartLessonReply(LONG result, DWORD group, IBaseData* reply);
  HRESULT OnJoinLessonReply(LONG result, DWORD group, IBaseData* reply);
  HRESULT OnEndLessonReply(LONG result, DWORD group, IBaseData* reply);
  HRESULT OnQuitLessonReply(LONG result, DWORD group, IBaseData* reply);
  HRESULT OnSetMicModeReply(LONG result, DWORD group, IBaseData* reply);
  HRESULT OnUpDownMicReply(LONG result, DWORD group, IBaseData* reply);
  // The reply sink of a handler, for the requests the tree's commands send.
  using Handler = HRESULT (LectureModel::*)(LONG, DWORD, IBaseData*);
  IGroupRequestCallback* SinkFor(Handler handler);
  // Called by the reply sinks after each handler.
  void AfterReply() {
    if (m_links.changed) m_links.changed();
  }
  // The own user was signed off by the server.
  void OnKickedOut();

  // The IM link broke: after 60 seconds without a new login the own user leaves the lesson
  // here. A login within the wait ends it and is reported in the next room-lesson state.
  void OnNetworkBroken();
  void OnLoginSucceeded();
  bool ImDropPending() const { return m_bImDropPending; }
  // Asks for the lesson of the room that holds the own user; false when no request went out.
  bool QueryOwnRoomLessonInfo();

  // Kernel's room notices of this group: 1 for another group, else 0. The lecture events this
  // model broadcasts itself pass by unhandled.
  HRESULT OnRoomEvt(DWORD event, DWORD group, IBaseData* data);

 private:
  using Sink = GroupReplySink<LectureModel>;

  bool Accepts(LONG result, DWORD group) const;
  bool IsCurrentRoom(DWORD room) const { return room == m_lesson.dwRoomId; }
  void Send(DWORD event, IBaseData* data);
  void SendMicOrder();
  void OpenCapture();
  void CloseCapture();
  void StopAudio();
  // Connects the audio centre to the voice server of a start or join reply.
  void ConnectVoiceServer(IBaseData* reply, DWORD room);
  void LeaveLessonForVoice(DWORD eventId);
  void HandleAudioCenterEvent(DWORD eventId);
  DWORD RoleOf(DWORD uin);
  bool IsOnline(DWORD uin) const;
  void SetAllStatuses(DWORD status);
  void RecomputeStatuses();
  void SendMicTurn(size_t waiting);
  // A held microphone is released: its speaker goes back to listening, and the speaker held
  // before it, or else the first in the order, speaks again.
  void ReleaseHeldMic();
  // The mic-control event of operation `type` with the speaking time that `source` gives.
  void SendMicControl(BYTE type, IBaseData* source);
  // The own Uin leaves the microphone order; the next in line speaks unless the microphone is held.
  void LeaveMicOrder();
  void QuestionAsked(IBaseData* data);
  void QuestionAllowed(IBaseData* data);
  void QuestionEnded(IBaseData* data);
  void MicModeSet(IBaseData* data);
  void MicControlled(IBaseData* data);
  void MicGrabbedOrLeft(IBaseData* data);
  void MicTurnPassed(IBaseData* data);
  HRESULT AdminChanged(DWORD event, IBaseData* data);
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
  void Prompt(const QString& text);
  // Re-sorts the current room's users (OrderRoomUsers).
  void SortMembers();
  // Quits, without waiting for the reply, the lesson of the own room when the own user takes part.
  void QuitOwnLesson();
  void StopImDropTimer();
  void OnImDropTimeout();
  DWORD OwnStatus();

  LectureLinks m_links;
  RoomTree m_tree;
  LessonState m_lesson;
  int m_nMicState = kMicOff;
  int m_nSpeakerCount = 0;
  DWORD m_dwHeldSpeakerUin = 0;
  bool m_bMicEnabled = true;
  bool m_bImReconnected = false;
  bool m_bLessonEnded = false;
  bool m_bImDropPending = false;  // the lesson's end arrived while the lecture-start pop-up was open
  ComPtr<IAudioDeviceMgr> m_devices;
  ComPtr<IAudioCenter> m_center;
  bool m_bVoiceLinkOpen = false;
  bool m_soundMissing = false;  // told once per voice link, though every device operation fails
  bool m_bSpeakerEnabled = true;
  DWORD m_dwVideoServerIP = 0;
  WORD m_wVideoServerPort = 0;
  std::vector<std::pair<Handler, ComPtr<Sink>>> m_sinks;
};

}  // namespace lecture
