/*
 * Runs the own user's voice connection for a lesson. Open marks the link as live and records the
 * microphone state, ConnectServer sends the audio centre to the server named in the reply, and the
 * centre's events then drive the rest. Sound devices are opened only once the login event arrives,
 * and the video server's address waits in the object until that event passes it on. Events reach
 * the handler only between Open and Close. A broken link or a failed login closes the link and
 * takes the user out of the lesson.
 */
#include "model/voice_link.h"

#include <QtEndian>

#include "interfaces/audio_center.h"
#include "interfaces/audio_device.h"
#include "interfaces/group.h"
#include "model/lecture_events.h"
#include "model/lecture_model_state.h"
#include "model/lesson_requests.h"
#include "port/bstr.h"
#include "port/ipv4_endpoint.h"
#include "shared/base_data.h"
#include "shared/field_read.h"
#include "shared/module_log.h"

namespace lecture {
namespace {

using namespace BaseData;
using namespace LectureEvent;

constexpr BYTE kAudioServer = 7;
constexpr BYTE kVideoServer = 8;
constexpr LONG kVoiceChannel = 2;

namespace AudioEvent {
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

VoiceLink::VoiceLink(LectureModelState& state, LessonRequests& requests) : m_state(state), m_requests(requests) {}

VoiceLink::~VoiceLink() = default;

void VoiceLink::SetAudioCenter(IAudioCenter* center) { m_center = center; }

// Only prepares the sound and notes the microphone state; capture starts in HandleEvent on
// kLoggedIn, which reads that state. Clearing m_soundMissing lets the missing-device prompt appear
// once more for the new link.
void VoiceLink::Open(bool speaks) {
  m_open = true;
  m_soundMissing = false;
  if (m_state.devices) (void)m_state.devices->InitSound(m_state.links.window, 0, 0, 0, 0);
  m_state.micState = speaks ? kMicOpen : kMicListening;
}

// Once m_open is false, OnAudioCenterEvent ignores late reports from the audio centre.
void VoiceLink::Close() {
  if (m_center) (void)m_center->DisConnect();
  m_state.StopAudio();
  m_open = false;
  m_state.micState = kMicOff;
}

void VoiceLink::ConnectServer(IBaseData* reply, DWORD room) {
  DWORD audioIp = 0;
  WORD audioPort = 0;
  ComPtr<IBaseArray> servers;
  UINT count = 0;
  if (reply && SUCCEEDED(reply->GetArray(u"arrayServerList", servers.Put())) && servers)
    (void)servers->GetCount(&count);
  // The list mixes server types. An audio entry is used at once below, while a video entry is kept
  // in the members for the login event. When a type occurs twice, the later entry wins.
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> server;
    // An entry that cannot be read is skipped and the rest of the list still counts.
    if (FAILED(servers->GetSubData(i, server.Put()))) continue;
    const BYTE type = ReadByte(server.get(), u"btServerType");
    const DWORD ip = ReadDword(server.get(), u"dwServerIP");
    const WORD port = ReadWord(server.get(), u"wServerPort");
    if (type == kAudioServer) {
      audioIp = ip;
      audioPort = port;
    } else if (type == kVideoServer) {
      m_videoServerIp = ip;
      m_videoServerPort = port;
    }
  }
  // An address of 0x0A000001 becomes the text 10.0.0.1.
  const BStr address(ServerAddressText(audioIp));
  if (m_center) {
    (void)m_center->SetSrvInfo(address.get(), audioPort, m_state.links.ownerId, room, m_state.links.selfUin);
    (void)m_center->ConnectToSrv(address.get(), audioPort, m_state.links.ownerId, room, kVoiceChannel);
  }
  const QString video = ServerAddressText(m_videoServerIp);
  ModuleLog::Write(u"-", 0, u"--", 2, u"NetDetectLog", u"获取音频服务器 ip=%s,port=%d\n", address.get(),
                   int(audioPort));
  ModuleLog::Write(u"-", 0, u"--", 2, u"NetDetectLog", u"获取视频服务器 ip=%s,port=%d\n", BaseData::Wide(video),
                   int(m_videoServerPort));
}

// The caller gets S_OK in every case: for an event handled, for one ignored because the link is
// closed, and for one whose handler threw.
HRESULT VoiceLink::OnAudioCenterEvent(DWORD eventId) {
  if (!m_open) return S_OK;
  // A failing handler keeps what it changed before it failed; the event is logged.
  try {
    HandleEvent(eventId);
  } catch (...) {
    ModuleLog::Write(u"-", 0, u"--", 2, u"AUDIOLog", u"OnAudioCenterEvent异常，dwEventID = %d", int(eventId));
  }
  return S_OK;
}

void VoiceLink::HandleEvent(DWORD eventId) {
  switch (eventId) {
    case AudioEvent::kLoggedIn: {
      if (!m_state.devices) break;
      // The microphone opens only for a user who entered as speaker and has it enabled; a listener
      // gets just the output device.
      if (m_state.micState == kMicOpen && m_state.micEnabled) m_state.OpenCapture();
      if (m_speakerEnabled) (void)m_state.devices->OpenSoundOutPutDevice(m_state.links.window, 0, 0, 0, 0);
      const RoomNode* room = m_state.tree.FindRoomOfMember(m_state.links.selfUin);
      // Tells the listeners which video server to use, with the picture settings of the lesson.
      // Here dwTeacherUin carries 1 or 0 for whether the own user teaches, not a Uin, and dwRoomId
      // is 0 when he is in no room.
      m_state.Send(kVoiceLoggedIn,
                   MakeLectureEvent(kVoiceLoggedIn,
                                    {{u"dwRoomId", room ? room->info.dwRoomId : 0},
                                     {u"dwServerIP", m_videoServerIp},
                                     {u"wServerPort", m_videoServerPort},
                                     {u"dwTeacherUin", DWORD(m_state.lesson.dwTeacherUin == m_state.links.selfUin)},
                                     {u"btVideoOnOffFlag", m_state.lesson.btVideoOnOffFlag},
                                     {u"wWindowWidth", m_state.lesson.wWindowWidth},
                                     {u"wWindowHeight", m_state.lesson.wWindowHeight}})
                       .get());
      break;
    }
    case AudioEvent::kLinkEstablished:
    case AudioEvent::kReconnecting:
      // Both reports go out as the same event; wRoomReserve holds the event number, 8 or 14, so
      // that a listener can tell them apart.
      m_state.Send(kVoiceLink, MakeLectureEvent(kVoiceLink, {{u"wRoomReserve", eventId}}).get());
      if (eventId == AudioEvent::kLinkEstablished)
        ModuleLog::Write(u"-", 0, u"--", 2, u"AUDIOLog", u"%s", u"通知:连接语音服务器成功!");
      else
        ModuleLog::Write(u"-", 0, u"--", 2, u"AUDIOLog", u"通知:重连语音服务器(错误码:%d)!", int(eventId));
      break;
    case AudioEvent::kLinkBroken:
    case AudioEvent::kLoginFailed:
      LeaveLesson(eventId);
      break;
    case AudioEvent::kNoSoundDevice:
      // Without a sound device the lesson goes on, silently: the user is told why.
      if (!m_soundMissing) m_state.Prompt(QString::fromUtf16(kNoSoundDeviceText));
      m_soundMissing = true;
      break;
    default:
      break;
  }
}

// The voice link is gone for good: the own user leaves the lesson of its room.
void VoiceLink::LeaveLesson(DWORD eventId) {
  const bool broken = eventId == AudioEvent::kLinkBroken;
  // The link is closed before anything else, so audio stops even when the early return below is
  // taken, and further audio-centre events are ignored while the user is being told.
  Close();
  const RoomNode* room = m_state.tree.FindRoomOfMember(m_state.links.selfUin);
  const ComPtr<IGroup> group = m_state.Group();
  const DWORD teacher = m_state.lesson.dwTeacherUin;
  const bool teaches = teacher == m_state.links.selfUin;
  if (teaches) m_state.speakerCount = 0;
  // After a failed login there is nothing more to do without a room or a group. A broken link goes
  // on regardless, because the user must still see the lesson end.
  if (!broken && (!room || !group)) return;
  if (room && group) {
    // The reply is wanted when the link broke or the own user teaches; a listener whose login
    // failed quits without a reply sink.
    IGroupRequestCallback* sink = broken || teaches ? m_requests.QuitLessonReplySink() : nullptr;
    (void)group->QuitLesson(room->info.dwRoomId, sink);
  }
  if (broken) {
    m_state.Send(kLeftLesson, MakeLectureEvent(kLeftLesson, {{u"btTeachingFlag", DWORD(0)}}).get());
    m_state.Prompt(QString::fromUtf16(kLinkBrokenText));
    ModuleLog::Write(u"-", 0, u"--", 2, u"AUDIOLog", u"%s %d", kLinkBrokenText, int(eventId));
  } else {
    // Unlike the event for a broken link, this one also names the teacher.
    m_state.Send(kLeftLesson,
                 MakeLectureEvent(kLeftLesson, {{u"btTeachingFlag", DWORD(0)}, {u"dwTeacherUin", teacher}}).get());
    ModuleLog::Write(u"-", 0, u"--", 2, u"AUDIOLog", u"%s", kLoginFailedText);
    m_state.Prompt(QString::fromUtf16(kLoginFailedText));
  }
}

}  // namespace lecture
