// The lecture state of one group: the room tree, the current room's lesson and users, the
// own microphone and the speaker count. Room and lesson replies change it; what the other
// windows of the group need to know leaves as lecture events through the broadcast. No
// screen: the tree window paints from it and forwards input to it. The voice link and the
// server's notices are parts of their own over the shared state.
#pragma once

#include <utility>
#include <vector>

#include "model/lecture_links.h"
#include "model/lecture_model_state.h"
#include "model/lecture_records.h"
#include "model/lesson_requests.h"
#include "model/mic_notices.h"
#include "model/room_notices.h"
#include "model/room_tree.h"
#include "model/voice_link.h"
#include "port/com.h"
#include "port/visibility.h"

struct IBaseData;
struct IGroupRequestCallback;
struct IAudioDeviceMgr;
struct IAudioCenter;

namespace lecture {

template <typename Owner>
class GroupReplySink;

class ZV_TEST_API LectureModel final : private LessonRequests {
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
  bool VoiceLinkOpen() const { return m_voice.IsOpen(); }
  HRESULT OnAudioCenterEvent(DWORD eventId);
  // The last voice link found no sound device: the user was told, and cannot hear or speak.
  bool SoundMissing() const { return m_voice.SoundMissing(); }
  // The group window was hidden: the own user quits a lesson it takes part in and the link closes.
  void LeaveLessonAndAudio();

  const LessonState& Lesson() const { return m_state.lesson; }
  RoomTree& Tree() { return m_state.tree; }
  int MicState() const { return m_state.micState; }
  int SpeakerCount() const { return m_state.speakerCount; }
  DWORD HeldSpeaker() const { return m_state.heldSpeakerUin; }
  bool MicEnabled() const { return m_state.micEnabled; }
  void SetMicEnabled(bool enabled) { m_state.micEnabled = enabled; }
  bool SpeakerEnabled() const { return m_voice.SpeakerEnabled(); }
  void SetSpeakerEnabled(bool enabled) { m_voice.SetSpeakerEnabled(enabled); }
  IAudioDeviceMgr* AudioDevices() const { return m_state.devices.get(); }
  void SetImReconnected() { m_bImReconnected = true; }
  RoomUserEntry* FindRoomUser(DWORD uin);

  // Requests built here; each answers the group object's result, E_FAIL without a group.
  HRESULT CreateRoom(const RoomEditRecord& record);
  HRESULT ModifyRoom(const RoomEditRecord& record, WORD chatInterval);
  HRESULT SetRoomBoard(const QString& board);
  HRESULT QueryRoomLessonInfo(DWORD room) override;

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
    if (m_state.links.changed) m_state.links.changed();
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

  IGroupRequestCallback* QuitLessonReplySink() override;
  // Quits, without waiting for the reply, the lesson of the own room when the own user takes part.
  void QuitOwnLesson();
  void StopImDropTimer();
  void OnImDropTimeout();

  LectureModelState m_state;
  VoiceLink m_voice;
  MicNotices m_micNotices;
  RoomNotices m_roomNotices;
  bool m_bImReconnected = false;
  bool m_bImDropPending = false;  // the IM link broke and the wait for a new login runs
  std::vector<std::pair<Handler, ComPtr<Sink>>> m_sinks;
};

}  // namespace lecture
