// The lecture room's side of the voice link: connecting to the lesson's voice server, and the
// audio centre's reports on the link. A link the server breaks, or a voice login that fails,
// takes the own user out of the lesson.
#pragma once

#include "port/com.h"
#include "port/types.h"

struct IBaseData;
struct IAudioCenter;

namespace lecture {

class LessonRequests;
struct LectureModelState;

class VoiceLink {
 public:
  // The state and the requests are the lecture model's, which owns the link and outlives it.
  VoiceLink(LectureModelState& state, LessonRequests& requests);
  ~VoiceLink();
  VoiceLink(const VoiceLink&) = delete;
  VoiceLink& operator=(const VoiceLink&) = delete;

  void SetAudioCenter(IAudioCenter* center);
  bool HasAudioCenter() const { return bool(m_center); }
  // `speaks` for a teacher starting in chairman mode. Audio-centre events count only while the
  // link is open.
  void Open(bool speaks);
  void Close();
  bool IsOpen() const { return m_open; }
  bool SoundMissing() const { return m_soundMissing; }
  bool SpeakerEnabled() const { return m_speakerEnabled; }
  void SetSpeakerEnabled(bool enabled) { m_speakerEnabled = enabled; }
  // Connects the audio centre to the voice server of a start or join reply.
  void ConnectServer(IBaseData* reply, DWORD room);
  HRESULT OnAudioCenterEvent(DWORD eventId);

 private:
  void HandleEvent(DWORD eventId);
  void LeaveLesson(DWORD eventId);

  LectureModelState& m_state;
  LessonRequests& m_requests;
  ComPtr<IAudioCenter> m_center;
  bool m_open = false;
  bool m_soundMissing = false;  // told once per voice link, though every device operation fails
  bool m_speakerEnabled = true;
  DWORD m_videoServerIp = 0;
  WORD m_videoServerPort = 0;
};

}  // namespace lecture
