// The lecture's controls on the group window's button row: speaker and microphone mute, the
// two volumes, the audio settings button and the record button, whose worker asks its
// questions (the file to record to, its boxes) through them on the window's thread.
#pragma once

#include <QString>

#include "port/types.h"
#include "window/channel_dlg.h"

namespace talkpane {

class ChannelLecture;
enum class RecordLook;

class LectureControls {
 public:
  LectureControls(CChannelDlg& window, CChannelDlg::Parts& parts, ChannelLecture& lecture);

  // Makes the two volume sliders, disabled until a lesson, at the stored volumes, which the
  // lesson starts with.
  void Create();
  // Enables the voice controls for a lesson, or disables them after it.
  void Enable(bool enable);
  // Hands the lesson's volumes to the audio devices.
  void ApplyVolumes();
  void EnableRecordButton(bool enable);
  // Has the worker stop a recording; `keepDisabled` leaves the record button off after it.
  void PostRecordStop(bool keepDisabled);
  // The recording's role (1 teacher, 2 student) while recording.
  void SwitchRecordRole(LONG role);
  void StopRecordWorker();
  QString ChooseRecordFile();
  void SetRecordLook(RecordLook look, bool enabled);
  bool AskRecordBox(const QString& text, UINT kind);
  // The controls' buttons and sliders, the window shown or hidden and the worker's waiting
  // questions; false for a message the window goes on with.
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  bool soundDeviceMissing() const;
  void applyVoiceTips();
  void updateVoiceTips();
  void onSpeakerButton();
  void onMicButton();
  void onVolume(UINT slider, LPARAM value);
  void onShowWindow(bool show);
  void onRecordButton();

  CChannelDlg& m_window;
  CChannelDlg::Parts& m_parts;
  ChannelLecture& m_lecture;
};

}  // namespace talkpane
