// The lecture's controls on the group window's button row and the recording worker's
// questions.
#include "window/lecture_controls.h"

#include <algorithm>
#include <tuple>

#include <QFileInfo>

#include "gift/gift_services.h"
#include "interfaces/audio_device.h"
#include "interfaces/clipvault.h"
#include "interfaces/homedeck.h"
#include "interfaces/homedeck_setting.h"
#include "interfaces/user_dialogs.h"
#include "lookkit/drawing.h"
#include "model/lecture_model.h"
#include "port/ui/dialog_service.h"
#include "port/ui/nested_loop.h"
#include "tree/room_tree_wnd.h"
#include "widgetry/volume_slider.h"
#include "window/channel_dlg_parts.h"
#include "window/channel_lecture.h"

using namespace Qt::StringLiterals;

namespace {

// Runs the voice and record controls of a lecture and passes their input on to the room tree, the
// audio devices and the recording worker. The mute flags, volumes and missing-device flag live in
// the shared lecture state, from which the looks and tips are derived. Create has to run before
// the sliders are used, and Enable then follows the user into and out of a lesson. Recording is
// only requested here, by messages posted to the worker, whose own questions come back through
// OnMessage and are answered on the window's thread.
constexpr LONG kAudioSettingsPage = 6;
constexpr int kRecordStopWaitMs = 5000;

// Pictures in the order SetBitmaps takes them, with the tip that belongs to them. The pointers
// refer to string literals, so a look can be copied freely.
struct ButtonLook {
  std::array<const char16_t*, 3> pictures;
  const char16_t* tip;
};
// Speaker and microphone buttons, on and off.
constexpr ButtonLook kSpeakerOnLook{{u"Chat\\Speaker_n.bmp", u"Chat\\Speaker_h.bmp", u"Chat\\Speaker_d.bmp"},
                                    u"扬声器静音"};
constexpr ButtonLook kSpeakerOffLook{{u"Chat\\Speaker2_n.bmp", u"Chat\\Speaker2_h.bmp", u"Chat\\Speaker2_d.bmp"},
                                     u"恢复扬声器"};
constexpr ButtonLook kMicOnLook{{u"Chat\\Mic_n.bmp", u"Chat\\Mic_h.bmp", u"Chat\\Mic_d.bmp"}, u"麦克风静音"};
constexpr ButtonLook kMicOffLook{{u"Chat\\Mic2_n.bmp", u"Chat\\Mic2_h.bmp", u"Chat\\Mic2_d.bmp"}, u"恢复麦克风"};
// The tip of the speaker, the microphone and their volumes while no sound device was found.
constexpr char16_t kNoSoundDeviceTip[] = u"找不到声音设备,无法收听和发言";

// Changes pictures and tip together, so that a mute button never shows one state and describes the
// other.
void ApplyLook(CButtonEx& button, const ButtonLook& look) {
  (void)button.SetBitmaps(lookkit::SkinPath(QString::fromUtf16(look.pictures[0])),
                          lookkit::SkinPath(QString::fromUtf16(look.pictures[1])),
                          lookkit::SkinPath(QString::fromUtf16(look.pictures[2])));
  button.SetToolTip(QString::fromUtf16(look.tip));
}

}  // namespace

namespace talkpane {

// Keeps references only: the window, its parts and the lecture must outlive this object.
LectureControls::LectureControls(CChannelDlg& window, CChannelDlg::Parts& parts, ChannelLecture& lecture)
    : m_window(window), m_parts(parts), m_lecture(lecture) {}

void LectureControls::Create() {
  CChannelDlg::Parts& p = m_parts;
  // Both sliders are made alike and differ only in id and maximum. The id is what onVolume later
  // compares to tell them apart.
  for (auto [slider, id, maximum] : {std::tuple{&p.speakerVolume, kChannelSpeakerVolumeId, kSpeakerVolumeMax},
                                     std::tuple{&p.micVolume, kChannelMicVolumeId, kMicVolumeMax}}) {
    (void)slider->Create(QString(), WS_CHILD | WS_VISIBLE, CRect(0, 0, 55, 16), &m_window, id);
    (void)slider->SetChannelImages(lookkit::SkinPath(u"Chat\\Slider_bk.bmp"_s),
                                   lookkit::SkinPath(u"Chat\\Mic_Active.bmp"_s), TRUE, kKeyColour);
    (void)slider->SetThumbImages(lookkit::SkinPath(u"Chat\\Slider_Thumb.bmp"_s), QString(), TRUE, kKeyColour);
    (void)slider->SetLevelImage(lookkit::SkinPath(u"Chat\\Slider_disable.bmp"_s));
    (void)slider->SetSpareImage(lookkit::SkinPath(u"Chat\\Slider_Thumb_disable.bmp"_s));
    slider->SetRange(1, maximum);
    // The lecture room enables the voice controls once the user is in it.
    slider->SetEnabled(false);
    slider->EnableWindow(FALSE);
  }
  // The buttons already exist here, unlike the sliders, and are only switched off until a lesson
  // enables them.
  for (CButtonEx* b : {&p.speaker, &p.microphone, &p.record}) b->EnableWindow(FALSE);
  DWORD microphone = 0;
  DWORD speaker = 0;
  if (const auto settings = m_lecture.links.setting()) {
    (void)settings->GetMicrophoneSize(&microphone);
    (void)settings->GetSpeakerSize(&speaker);
  }
  // The limit is applied to the unsigned value before the cast, so a stored 0xFFFFFFFF becomes
  // kMicVolumeMax and not -1. Without settings both values stay 0.
  p.micVolume.SetPos(int(std::min<DWORD>(microphone, kMicVolumeMax)));
  p.speakerVolume.SetPos(int(std::min<DWORD>(speaker, kSpeakerVolumeMax)));
  // A lesson starts at the volumes the sliders show.
  m_lecture.state.micVolume = p.micVolume.GetPos();
  // Read back from the slider instead of taken from the settings, so the state holds the position
  // the control really accepted.
  m_lecture.state.speakerVolume = p.speakerVolume.GetPos();
}

// --- Voice controls -----------------------------------------------------------------------------

// Without a sound device the speaker, the microphone and their volumes would do nothing: they
// stay disabled and say why. The audio settings stay open, where another device can be chosen.
void LectureControls::Enable(bool enable) {
  CChannelDlg::Parts& p = m_parts;
  // Set before applyVoiceTips reads it. Disabling clears the flag, so the ordinary tips come back
  // after a lesson even if the device is still missing.
  m_lecture.state.noSoundDevice = enable && soundDeviceMissing();
  const bool usable = enable && !m_lecture.state.noSoundDevice;
  for (CWnd* control : std::initializer_list<CWnd*>{&p.speaker, &p.microphone, &p.speakerVolume, &p.micVolume})
    if (control->m_hWnd) control->EnableWindow(usable);
  // Follows `enable` and not `usable`: in a lesson without a sound device, this is the one voice
  // control that still works.
  if (p.micExtra.m_hWnd) p.micExtra.EnableWindow(enable);
  // Disabling a slider ends its drag.
  for (CVolumeSlider* slider : {&p.speakerVolume, &p.micVolume}) {
    slider->SetEnabled(usable);
    if (slider->m_hWnd) slider->Invalidate();
  }
  applyVoiceTips();
}

// The answer comes from the room tree's model. Without a tree or model no device counts as
// missing, and the controls are not blocked.
bool LectureControls::soundDeviceMissing() const {
  const lecture::LectureModel* model = m_lecture.tree ? m_lecture.tree->Model() : nullptr;
  return model && model->SoundMissing();
}

void LectureControls::ApplyVolumes() {
  const auto devices = m_lecture.links.audioDevices();
  // Without the device service nothing is applied, but the volumes stay in the state for a later
  // call.
  if (!devices) return;
  (void)devices->SetMicGain(m_lecture.state.micVolume);
  (void)devices->SetOutPutVolume(m_lecture.state.speakerVolume);
}

void LectureControls::onSpeakerButton() {
  LectureState& s = m_lecture.state;
  // The flag is turned first, and the room and the button both follow its new value. Without a
  // room tree the flag and look still change.
  s.speakerOn = !s.speakerOn;
  if (m_lecture.tree) m_lecture.tree->SetSpeakerEnabled(s.speakerOn ? 1 : 0);
  ApplyLook(m_parts.speaker, s.speakerOn ? kSpeakerOnLook : kSpeakerOffLook);
}

void LectureControls::onMicButton() {
  LectureState& s = m_lecture.state;
  s.micOn = !s.micOn;
  // The tree takes a number, 1 for an open microphone and 0 for a muted one.
  if (m_lecture.tree) m_lecture.tree->SetMicEnabled(s.micOn ? 1 : 0);
  ApplyLook(m_parts.microphone, s.micOn ? kMicOnLook : kMicOffLook);
}

void LectureControls::onVolume(UINT slider, LPARAM value) {
  const auto devices = m_lecture.links.audioDevices();
  // Without the device service the move is dropped whole: neither the lesson's volume nor the
  // stored setting changes.
  if (!devices) return;
  const auto settings = m_lecture.links.setting();
  LectureState& s = m_lecture.state;
  if (slider == kChannelMicVolumeId) {
    // The value goes to three places: the state for ApplyVolumes, the device for now, and the
    // settings for the next Create.
    s.micVolume = int(value);
    (void)devices->SetMicGain(LONG(value));
    if (settings) (void)settings->SetMicrophoneSize(DWORD(value));
  } else if (slider == kChannelSpeakerVolumeId) {
    s.speakerVolume = int(value);
    (void)devices->SetOutPutVolume(LONG(value));
    if (settings) (void)settings->SetSpeakerSize(DWORD(value));
  }
}

void LectureControls::applyVoiceTips() {
  CChannelDlg::Parts& p = m_parts;
  const LectureState& s = m_lecture.state;
  const QString missing = QString::fromUtf16(kNoSoundDeviceTip);
  // With a device present the tip comes from the same look as the pictures, so a muted speaker
  // offers to restore the sound.
  p.speaker.SetToolTip(s.noSoundDevice ? missing
                                       : QString::fromUtf16((s.speakerOn ? kSpeakerOnLook : kSpeakerOffLook).tip));
  p.microphone.SetToolTip(s.noSoundDevice ? missing : QString::fromUtf16((s.micOn ? kMicOnLook : kMicOffLook).tip));
  for (CVolumeSlider* slider : {&p.speakerVolume, &p.micVolume}) {
    // The sliders carry a tip only while the device is missing; otherwise it is taken away again.
    if (s.noSoundDevice)
      (void)p.toolTip.AddTool(slider, missing);
    else
      p.toolTip.DelTool(slider);
  }
}

void LectureControls::updateVoiceTips() {
  applyVoiceTips();
  // Recording is asked of the window each time, since it can start and stop while the window is
  // hidden.
  m_parts.record.SetToolTip(m_window.Recording() ? u"停止录制"_s : u"录制视频"_s);
}

void LectureControls::onShowWindow(bool show) {
  updateVoiceTips();
  // The gift dialog reads the balance and its pages' addresses when it opens: they are asked
  // for now, so that the first one shows them.
  gift::CoreGiftServices(m_window.Services())->Refresh(m_parts.key, nullptr);
  // The rest is for hiding only. The user leaves the lesson and its audio, and the recorder is
  // released; SwitchRecordRole fetches it again when needed.
  if (show) return;
  if (m_lecture.tree && m_lecture.tree->m_hWnd) m_lecture.tree->LeaveLessonAndAudio();
  m_lecture.recorder = {};
}

// --- Record button ------------------------------------------------------------------------------

void LectureControls::EnableRecordButton(bool enable) {
  if (m_parts.record.m_hWnd) m_parts.record.EnableWindow(enable);
}

void LectureControls::onRecordButton() {
  // Without a running worker a click does nothing. Otherwise the request is posted and the method
  // returns without waiting, leaving the button's look as it is.
  if (!m_lecture.worker->Running()) return;
  m_lecture.PostRecord(m_window.m_hWnd, m_window.Recording() ? kMsgRecordStop : kMsgRecordStart);
}

void LectureControls::SetRecordLook(RecordLook look, bool enabled) {
  CButtonEx& button = m_parts.record;
  if (!button.m_hWnd) return;
  button.EnableWindow(enabled);
  // The stem completes four picture names: kStop gives "Chat\stopRecord_n.bmp" and its h, d and
  // disable companions.
  const QString stem = look == RecordLook::kStop ? u"Chat\\stopRecord_"_s : u"Chat\\Record_"_s;
  (void)button.SetBitmaps(lookkit::SkinPath(stem + u"n.bmp"_s), lookkit::SkinPath(stem + u"h.bmp"_s),
                          lookkit::SkinPath(stem + u"d.bmp"_s), QString(), lookkit::SkinPath(stem + u"disable.bmp"_s));
  button.SetToolTip(look == RecordLook::kStop ? u"停止录制"_s : u"录制音视频"_s);
}

// An empty result means there is no file to record to: the dialog was cancelled, the window went
// away or replacing a file was refused.
QString LectureControls::ChooseRecordFile() {
  const auto chosen = port::ui::SaveFile(m_window.m_hWnd, QString(), u"(*.avi)|*.avi||"_s);
  if (chosen.OwnerGone()) return {};
  QString path = *chosen;
  if (path.isEmpty() || path.contains(u".avi"_s)) return path;
  // A typed "lesson" becomes "lesson.avi", a name the save dialog has not checked.
  path += u".avi"_s;
  // The dialog asked about the typed name only; the name with the extension is asked here.
  if (QFileInfo(path).isFile() &&
      !AskRecordBox(QFileInfo(path).fileName() + u"已经存在，要替换它吗？"_s, homedeck::kBoxOkCancel))
    return {};
  return path;
}

// True for S_OK alone. A missing service, a window destroyed during the box (AnswerOr turns that
// into E_FAIL) and any other answer all count as a refusal.
bool LectureControls::AskRecordBox(const QString& text, UINT kind) {
  const auto homedeck = FindService<IHomedeckMgr>(m_window.Services());
  if (!homedeck) return false;
  const QString caption = kind == homedeck::kBoxOkCancel ? u"另存为"_s : u"录制提示"_s;
  return port::ui::RunNested(&m_window, [&] {
           return homedeck->ShowMessageBox(caption, text, kind, &m_window);
         }).AnswerOr(E_FAIL) == S_OK;
}

void LectureControls::PostRecordStop(bool keepDisabled) {
  // The flag travels with the message, because the worker handles the stop after this call has
  // returned.
  if (m_lecture.worker->Running()) m_lecture.PostRecord(m_window.m_hWnd, kMsgRecordStop, keepDisabled ? 1 : 0);
}

void LectureControls::SwitchRecordRole(LONG role) {
  if (!m_window.Recording()) return;
  // The recorder is fetched on first use and kept until the window is hidden.
  if (!m_lecture.recorder) m_lecture.recorder = m_lecture.links.recorder();
  // The teacher records the own voice, a student the received ones.
  if (m_lecture.recorder) (void)m_lecture.recorder->SetAudioRecordMode(role);
}

// Passes the worker a limit of 5000 ms for stopping and ignores the result.
void LectureControls::StopRecordWorker() { (void)m_lecture.worker->Stop(kRecordStopWaitMs); }

// --- Messages -----------------------------------------------------------------------------------

bool LectureControls::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      // The whole wParam is compared. A button click has notification code 0 in the high word, so
      // it equals the bare id; other notifications fall through to the default.
      switch (wParam) {
        case kChannelSpeakerId:
          onSpeakerButton();
          return true;
        case kChannelMicrophoneId:
          onMicButton();
          return true;
        case kChannelMicExtraId:
          if (const auto dialogs = FindService<IUserConfigMgr>(m_window.Services()))
            (void)dialogs->ShowConfigDlg(kAudioSettingsPage);
          return true;
        case kChannelRecordId:
          onRecordButton();
          return true;
        default:
          return false;
      }
    case widgetry::kMsgSliderMoving:
      onVolume(UINT(wParam), lParam);
      return true;
    case WM_SHOWWINDOW:
      onShowWindow(wParam != 0);
      // Returns false although the message was handled, so that the window still does its own work
      // on being shown or hidden.
      return false;
    case kMsgRunOnWindow:
      // The worker's question is answered here because its dialogs belong to the window's thread.
      m_lecture.AnswerRecordQuestion();
      return true;
    default:
      return false;
  }
}

}  // namespace talkpane
