// The lecture room's side of the voice link: connecting to the lesson's voice server, and the
// audio centre's reports on the link.
#include <QtEndian>

#include "interfaces/audio_center.h"
#include "interfaces/audio_device.h"
#include "interfaces/group.h"
#include "kernel/groups/room_state.h"
#include "model/lecture_events.h"
#include "model/lecture_model.h"
#include "port/bstr.h"
#include "port/ipv4_endpoint.h"
#include "shared/base_data.h"
#include "shared/field_read.h"
#include "shared/module_log.h"

namespace lecture {
namespace {

using namespace BaseData;
using namespace LectureEvent;

// Values of btServerType that ConnectVoiceServer picks out of the server list; entries of other
// types are ignored.
constexpr BYTE kAudioServer = 7;
constexpr BYTE kVideoServer = 8;
constexpr LONG kVoiceChannel = 2;

namespace AudioEvent {
// The audio centre's event numbers that HandleAudioCenterEvent acts on; other numbers are dropped
// there.
constexpr DWORD kLinkEstablished = 8;
constexpr DWORD kLoggedIn = 10;
constexpr DWORD kLoginFailed = 11;
constexpr DWORD kLinkBroken = 13;
constexpr DWORD kReconnecting = 14;
constexpr DWORD kNoSoundDevice = 15;
}  // namespace AudioEvent

// Server addresses travel with their first number in the most significant byte.
QString ServerAddressText(DWORD address) { return port::Ipv4Text(qToBigEndian(address)); }

constexpr const char16_t* kLinkBrokenText = u"通知:语音服务器网络断开,退出课堂";
constexpr const char16_t* kLoginFailedText = u" 登陆语音服务器失败,退出课堂";
constexpr const char16_t* kNoSoundDeviceText = u"提示:找不到声音设备,无法收听和发言";

}  // namespace

void LectureModel::SetAudioCenter(IAudioCenter* center) { m_center = center; }

// Prepares sound and marks the link as open, which lets OnAudioCenterEvent through. No device is
// opened yet: the state stored here decides at login whether capture starts. Clearing
// m_soundMissing allows one new prompt about a missing device for this link.
void LectureModel::OpenVoiceLink(bool speaks) {
  m_bVoiceLinkOpen = true;
  m_soundMissing = false;
  if (m_devices) (void)m_devices->InitSound(m_links.window, 0, 0, 0, 0);
  m_nMicState = speaks ? kMicOpen : kMicListening;
}

// Disconnects before stopping the audio. Once the flag is cleared, late reports of the audio
// centre are ignored by OnAudioCenterEvent. Without an audio centre the rest is still done.
void LectureModel::CloseVoiceLink() {
  if (m_center) (void)m_center->DisConnect();
  StopAudio();
  m_bVoiceLinkOpen = false;
  m_nMicState = kMicOff;
}

// Reads the server list from a lesson reply and connects to the audio server. The video server is
// only remembered, for the event sent after login. If a type occurs twice, the last entry wins; if
// no video server is listed, the former one stays.
void LectureModel::ConnectVoiceServer(IBaseData* reply, DWORD room) {
  DWORD audioIp = 0;
  WORD audioPort = 0;
  ComPtr<IBaseArray> servers;
  UINT count = 0;
  // A missing reply or list leaves the count at 0, so the loop below does not touch the null
  // array.
  if (reply && SUCCEEDED(reply->GetArray(u"arrayServerList", servers.put())) && servers)
    (void)servers->GetCount(&count);
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> server;
    if (FAILED(servers->GetSubData(i, server.put()))) continue;
    const BYTE type = ReadByte(server.get(), u"btServerType");
    const DWORD ip = ReadDword(server.get(), u"dwServerIP");
    const WORD port = ReadWord(server.get(), u"wServerPort");
    if (type == kAudioServer) {
      audioIp = ip;
      audioPort = port;
    } else if (type == kVideoServer) {
      m_dwVideoServerIP = ip;
      m_wVideoServerPort = port;
    }
  }
  const BStr address(ServerAddressText(audioIp));
  if (m_center) {
    (void)m_center->SetSrvInfo(address.get(), audioPort, m_links.ownerId, room, m_links.selfUin);
    (void)m_center->ConnectToSrv(address.get(), audioPort, m_links.ownerId, room, kVoiceChannel);
  }
  const QString video = ServerAddressText(m_dwVideoServerIP);
  ModuleLog::Write(u"-", 0, u"--", 2, u"NetDetectLog", u"获取音频服务器 ip=%s,port=%d\n", address.get(),
                   int(audioPort));
  ModuleLog::Write(u"-", 0, u"--", 2, u"NetDetectLog", u"获取视频服务器 ip=%s,port=%d\n", BaseData::Wide(video),
                   int(m_wVideoServerPort));
}

// The own user's request to start a lesson was answered. A reply for another group returns 1, and
// a failed request changes nothing. The connection is made for whichever room the reply names, but
// teacher, flag and status change only if it is the current room.
HRESULT LectureModel::OnStartLessonReply(LONG result, DWORD group, IBaseData* reply) {
  if (group != m_links.ownerId) return 1;
  if (result != GroupResult::Success) return S_OK;
  const DWORD room = ReadDword(reply, u"dwRoomId");
  ConnectVoiceServer(reply, room);
  const bool chairman = m_lesson.btMicMode == RoomState::kChairmanMode;
  if (chairman) m_nSpeakerCount = 1;
  if (IsCurrentRoom(room)) {
    m_lesson.dwTeacherUin = m_links.selfUin;
    // With the flag at 1, the server's LessonStarted notice for the same room stops before it
    // rewrites the lesson or sends its own lesson state.
    m_lesson.btTeachingFlag = 1;
    if (RoomUserEntry* own = FindRoomUser(m_links.selfUin)) own->dwRoomUserStatus = chairman ? kSpeaking : kListening;
  }
  for (DWORD event : {kLessonState, kLessonTakenOver})
    Send(event, MakeLectureEvent(event, {{u"btTeachingFlag", DWORD(0)},
                                         {u"btMicMode", m_lesson.btMicMode},
                                         {u"dwTeacherUin", m_lesson.dwTeacherUin}})
                    .get());
  Send(kLessonJoined, MakeLectureEvent(kLessonJoined, {{u"btMicMode", m_lesson.btMicMode},
                                                       {u"dwTeacherUin", m_lesson.dwTeacherUin},
                                                       {u"dwRoomId", room}})
                          .get());
  return S_OK;
}

// The own user joined a lesson as a listener, whatever the microphone mode. Without devices or an
// audio centre it fails before any state changes, as there would be nothing to hear the lesson
// with.
HRESULT LectureModel::OnJoinLessonReply(LONG result, DWORD group, IBaseData* reply) {
  if (group != m_links.ownerId) return 1;
  if (result != GroupResult::Success) return S_OK;
  if (!m_devices || !m_center) return E_FAIL;
  const DWORD room = ReadDword(reply, u"dwRoomId");
  ConnectVoiceServer(reply, room);
  if (IsCurrentRoom(room))
    if (RoomUserEntry* own = FindRoomUser(m_links.selfUin)) own->dwRoomUserStatus = kListening;
  SendMicOrder();
  // Unlike the event after starting a lesson, this one carries no dwRoomId.
  Send(kLessonJoined,
       MakeLectureEvent(kLessonJoined, {{u"btMicMode", m_lesson.btMicMode}, {u"dwTeacherUin", m_lesson.dwTeacherUin}})
           .get());
  SortMembers();
  return S_OK;
}

// Reports that arrive after CloseVoiceLink are dropped. The result is S_OK even when the handler
// throws, so no exception reaches the audio centre.
HRESULT LectureModel::OnAudioCenterEvent(DWORD eventId) {
  if (!m_bVoiceLinkOpen) return S_OK;
  // A failing handler keeps what it changed before it failed; the event is logged.
  try {
    HandleAudioCenterEvent(eventId);
  } catch (...) {
    ModuleLog::Write(u"-", 0, u"--", 2, u"AUDIOLog", u"OnAudioCenterEvent异常，dwEventID = %d", int(eventId));
  }
  return S_OK;
}

void LectureModel::HandleAudioCenterEvent(DWORD eventId) {
  switch (eventId) {
    case AudioEvent::kLoggedIn: {
      if (!m_devices) break;
      // Devices open only after the login. Capture needs both the right to speak, given to
      // OpenVoiceLink, and the user's own switch; playback depends on its switch alone.
      if (m_nMicState == kMicOpen && m_bMicEnabled) OpenCapture();
      if (m_bSpeakerEnabled) (void)m_devices->OpenSoundOutPutDevice(m_links.window, 0, 0, 0, 0);
      const RoomNode* room = m_tree.FindRoomOfMember(m_links.selfUin);
      // In this event dwTeacherUin is not a Uin but 1 or 0, telling whether the own user teaches.
      // The address and port are those of the video server, and the room is 0 when the tree does
      // not hold the own user.
      Send(kVoiceLoggedIn,
           MakeLectureEvent(kVoiceLoggedIn, {{u"dwRoomId", room ? room->info.dwRoomId : 0},
                                             {u"dwServerIP", m_dwVideoServerIP},
                                             {u"wServerPort", m_wVideoServerPort},
                                             {u"dwTeacherUin", DWORD(m_lesson.dwTeacherUin == m_links.selfUin)},
                                             {u"btVideoOnOffFlag", m_lesson.btVideoOnOffFlag},
                                             {u"wWindowWidth", m_lesson.wWindowWidth},
                                             {u"wWindowHeight", m_lesson.wWindowHeight}})
               .get());
      break;
    }
    case AudioEvent::kLinkEstablished:
    case AudioEvent::kReconnecting:
      // wRoomReserve carries the event number itself, 8 for an established link or 14 for a
      // reconnection, so receivers can tell the two apart.
      Send(kVoiceLink, MakeLectureEvent(kVoiceLink, {{u"wRoomReserve", eventId}}).get());
      if (eventId == AudioEvent::kLinkEstablished)
        ModuleLog::Write(u"-", 0, u"--", 2, u"AUDIOLog", u"%s", u"通知:连接语音服务器成功!");
      else
        ModuleLog::Write(u"-", 0, u"--", 2, u"AUDIOLog", u"通知:重连语音服务器(错误码:%d)!", int(eventId));
      break;
    case AudioEvent::kLinkBroken:
    case AudioEvent::kLoginFailed:
      LeaveLessonForVoice(eventId);
      break;
    case AudioEvent::kNoSoundDevice:
      // Without a sound device the lesson goes on, silently: the user is told why.
      if (!m_soundMissing) Prompt(QString::fromUtf16(kNoSoundDeviceText));
      // Repeated reports stay silent until OpenVoiceLink clears the flag.
      m_soundMissing = true;
      break;
    default:
      break;
  }
}

// Sends the quit request only if there is something to quit: the own user teaches or has a status
// other than kNotInLesson. The callback is null, so no reply handler runs.
void LectureModel::QuitOwnLesson() {
  const RoomNode* room = m_tree.FindRoomOfMember(m_links.selfUin);
  const ComPtr<IGroup> group = m_links.group ? m_links.group() : nullptr;
  if (!room || !group) return;
  const RoomUserEntry* own = FindRoomUser(m_links.selfUin);
  if (m_lesson.dwTeacherUin == m_links.selfUin || (own && own->dwRoomUserStatus != kNotInLesson))
    (void)group->QuitLesson(room->info.dwRoomId, nullptr);
}

void LectureModel::LeaveLessonAndAudio() {
  QuitOwnLesson();
  CloseVoiceLink();
}

// The voice link is gone for good: the own user leaves the lesson of its room.
void LectureModel::LeaveLessonForVoice(DWORD eventId) {
  const bool broken = eventId == AudioEvent::kLinkBroken;
  // Closing first also clears the open flag, so further audio events raised during the steps below
  // do not enter here again.
  CloseVoiceLink();
  const RoomNode* room = m_tree.FindRoomOfMember(m_links.selfUin);
  const ComPtr<IGroup> group = m_links.group ? m_links.group() : nullptr;
  // Copied now, so the event below names the teacher as of this point even if quitting changes the
  // lesson.
  const DWORD teacher = m_lesson.dwTeacherUin;
  const bool teaches = teacher == m_links.selfUin;
  if (teaches) m_nSpeakerCount = 0;
  // After a failed login nothing more happens without a room and a group. A broken link goes on,
  // because the user must still be told, even if no quit request can be sent.
  if (!broken && (!room || !group)) return;
  if (room && group) {
    // The reply is handled when the link broke or the own user teaches; a listener whose login
    // failed quits without a reply handler.
    IGroupRequestCallback* sink = broken || teaches ? SinkFor(&LectureModel::OnQuitLessonReply) : nullptr;
    (void)group->QuitLesson(room->info.dwRoomId, sink);
  }
  if (broken) {
    Send(kLeftLesson, MakeLectureEvent(kLeftLesson, {{u"btTeachingFlag", DWORD(0)}}).get());
    Prompt(QString::fromUtf16(kLinkBrokenText));
    ModuleLog::Write(u"-", 0, u"--", 2, u"AUDIOLog", u"%s %d", kLinkBrokenText, int(eventId));
  } else {
    // Only the login failure names the teacher in this event; the broken link sends the teaching
    // flag alone.
    Send(kLeftLesson, MakeLectureEvent(kLeftLesson, {{u"btTeachingFlag", DWORD(0)}, {u"dwTeacherUin", teacher}}).get());
    ModuleLog::Write(u"-", 0, u"--", 2, u"AUDIOLog", u"%s", kLoginFailedText);
    Prompt(QString::fromUtf16(kLoginFailedText));
  }
}

}  // namespace lecture
