// The group window's voice controls (speaker and microphone mute, the two volumes, the audio
// settings), its record button and the lines the lecture writes into the message view.
#include <QDateTime>
#include <QFileInfo>
#include <QScrollBar>
#include <QTextEdit>

#include "common/time_util.h"
#include "gift/gift_dlg.h"
#include "gift/gift_services.h"
#include "interfaces/audio_device.h"
#include "interfaces/clipvault.h"
#include "interfaces/homedeck.h"
#include "interfaces/homedeck_setting.h"
#include "interfaces/stock_question.h"
#include "interfaces/user_dialogs.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/web/contact_queries.h"
#include "kernel/web/misc_util_kernel.h"
#include "lookkit/drawing.h"
#include "model/lecture_model.h"
#include "model/lecture_texts.h"
#include "port/ui/dialog_service.h"
#include "port/ui/nested_loop.h"
#include "shared/base_data.h"
#include "talkpane/messageview/chat_rich_edit.h"
#include "talkpane/messageview/rich_edit_ops.h"
#include "teachbar/teach_bar_wnd.h"
#include "tree/room_tree_wnd.h"
#include "widgetry/volume_slider.h"
#include "window/channel_dlg_parts.h"
#include "window/channel_lecture.h"

using namespace Qt::StringLiterals;
using talkpane::RecordLook;

namespace {

// COLORREF holds blue in the high byte and red in the low one, so this is red 0x00, green 0x6F,
// blue 0x8F, a teal, and 0x0000FF below is pure red.
constexpr COLORREF kNoticeColour = 0x8F6F00;
constexpr COLORREF kRed = 0x0000FF;
// Gift counts from this number on are drawn red: 9 keeps the notice colour, 10 is the first red
// one.
constexpr LONG kRedCountFrom = 10;
constexpr LONG kAudioSettingsPage = 6;
constexpr UINT kMsgSendFilePath = 1330;
constexpr int kRecordStopWaitMs = 5000;

// One state of a toggle button. The pictures go to SetBitmaps in this order, and the tip names
// what the next click does: the "on" looks offer muting, the "off" looks offer turning the sound
// back on.
struct ButtonLook {
  std::array<const char16_t*, 3> pictures;
  const char16_t* tip;
};
// Speaker and microphone buttons, on and off.
constexpr ButtonLook kSpeakerOn{{u"Chat\\Speaker_n.bmp", u"Chat\\Speaker_h.bmp", u"Chat\\Speaker_d.bmp"},
                                u"扬声器静音"};
constexpr ButtonLook kSpeakerOff{{u"Chat\\Speaker2_n.bmp", u"Chat\\Speaker2_h.bmp", u"Chat\\Speaker2_d.bmp"},
                                 u"恢复扬声器"};
constexpr ButtonLook kMicOn{{u"Chat\\Mic_n.bmp", u"Chat\\Mic_h.bmp", u"Chat\\Mic_d.bmp"}, u"麦克风静音"};
constexpr ButtonLook kMicOff{{u"Chat\\Mic2_n.bmp", u"Chat\\Mic2_h.bmp", u"Chat\\Mic2_d.bmp"}, u"恢复麦克风"};
// The tip of the speaker, the microphone and their volumes while no sound device was found.
constexpr char16_t kNoSoundDeviceTip[] = u"找不到声音设备,无法收听和发言";

// Changes pictures and tip together. applyVoiceTips later picks the tip from the same tables, so a
// text changed there changes in both places.
void ApplyLook(CButtonEx& button, const ButtonLook& look) {
  (void)button.SetBitmaps(lookkit::SkinPath(QString::fromUtf16(look.pictures[0])),
                          lookkit::SkinPath(QString::fromUtf16(look.pictures[1])),
                          lookkit::SkinPath(QString::fromUtf16(look.pictures[2])));
  button.SetToolTip(QString::fromUtf16(look.tip));
}

// The leading space is part of the format: callers join the clock to a text without a separator of
// their own, giving for example "text 09:05:07".
QString ClockText(const QDateTime& time) { return time.toString(u" hh:mm:ss"_s); }

QString ServerClockText() { return ClockText(QDateTime::fromSecsSinceEpoch(TimeUtil::GetServerTime())); }

// Needed after each appended line, since the maximum grows with the text; it is read only once the
// new text is in.
void ScrollToEnd(CChatRichEdit& view) {
  if (QTextEdit* edit = view.textEdit()) edit->verticalScrollBar()->setValue(edit->verticalScrollBar()->maximum());
}

// The selection is first collapsed at the end of the text, so the picture follows the last line
// instead of landing wherever the user had selected something.
void InsertPictureAtEnd(CChatRichEdit& view, const QString& path) {
  const LONG end = view.GetTextLength();
  view.SetSel(end, end);
  (void)RichEditInsertPicture(view, path);
}

}  // namespace

// --- Seams and operations ---------------------------------------------------------------------

void CChannelDlg::SetLectureBar(CTeachBarWnd* bar) { m_lecture->bar = bar; }
// The tree holds the room's lesson operations too.
void CChannelDlg::SetRoomTree(CRoomTreeWnd* tree) {
  // A null tree is allowed: the methods here that use it check for it first.
  m_lecture->tree = tree;
  SetLessonRoom(tree);
}
// The links are called on each lookup, so new ones count from the next lookup on. A recorder
// already fetched stays in use until onShowWindow drops it.
void CChannelDlg::SetLectureLinks(talkpane::LectureLinks links) { m_lecture->links = std::move(links); }
// Hands out the live state, not a copy. Writing to it changes no control; the buttons and tips
// follow only when the methods that apply the state run.
talkpane::LectureState& CChannelDlg::Lecture() { return m_lecture->state; }
bool CChannelDlg::Recording() const { return m_lecture->worker->Recording(); }

// The result of Stop is dropped, so callers don't learn from here whether the worker ended in the
// given time.
void CChannelDlg::StopRecordWorker() { (void)m_lecture->worker->Stop(kRecordStopWaitMs); }

void CChannelDlg::SetCurrentClassroom(CChannelDlg* window) {
  if (const auto homedeck = Service<IHomedeckMgr>()) (void)homedeck->SetActiveClassroom(window);
}

// Answers true in each case, also when nothing is being recorded or no recorder service is found.
// The recorder is fetched on first need and kept in the same member that the worker's Recorder
// question fills, so both work with one object. That member belongs to the window's thread, so
// call this only there.
bool CChannelDlg::SwitchRecordRole(LONG role) {
  if (!Recording()) return true;
  if (!m_lecture->recorder) m_lecture->recorder = m_lecture->links.recorder();
  // The teacher records the own voice, a student the received ones.
  if (m_lecture->recorder) (void)m_lecture->recorder->SetAudioRecordMode(role);
  return true;
}

void CChannelDlg::JoinRoomVoice(int join) {
  if (m_lecture->tree) m_lecture->tree->JoinOrQuitLesson(join);
}

void CChannelDlg::ForwardLessonCommand(int command, const QString& text) {
  if (m_lecture->tree) m_lecture->tree->StartOrEndLesson(command, text);
}

// Both windows must exist; before that, or after either is destroyed, the call does nothing.
void CChannelDlg::RefreshTreeGroupName() {
  if (m_hWnd && m_lecture->tree && m_lecture->tree->m_hWnd) m_lecture->tree->RefreshRootName();
}

// --- Voice controls -----------------------------------------------------------------------------

// Without a sound device the speaker, the microphone and their volumes would do nothing: they
// stay disabled and say why. The audio settings stay open, where another device can be chosen.
void CChannelDlg::enableVoiceControls(bool enable) {
  Parts& p = *m_parts;
  // Only enabling can set the flag. Disabling clears it, so outside a lesson the tips show the
  // usual mute texts rather than the missing-device one.
  m_lecture->state.noSoundDevice = enable && soundDeviceMissing();
  const bool usable = enable && !m_lecture->state.noSoundDevice;
  for (CWnd* control : std::initializer_list<CWnd*>{&p.speaker, &p.microphone, &p.speakerVolume, &p.micVolume})
    if (control->m_hWnd) control->EnableWindow(usable);
  if (p.micExtra.m_hWnd) p.micExtra.EnableWindow(enable);
  // Disabling a slider ends its drag.
  for (CVolumeSlider* slider : {&p.speakerVolume, &p.micVolume}) {
    // Set even while the slider has no window yet; only the repaint needs one.
    slider->SetEnabled(usable);
    if (slider->m_hWnd) slider->Invalidate();
  }
  // Must come last, because the tips are chosen from the noSoundDevice flag set above.
  applyVoiceTips();
}

// Without a tree or a model nothing is known about the device, and that counts as present, so the
// controls stay usable.
bool CChannelDlg::soundDeviceMissing() const {
  const lecture::LectureModel* model = m_lecture->tree ? m_lecture->tree->Model() : nullptr;
  return model && model->SoundMissing();
}

// Pushes the remembered volumes to the devices without saving them to the settings; onVolume does
// the saving when the user moves a slider.
void CChannelDlg::applyVolumes() {
  const auto devices = m_lecture->links.audioDevices();
  if (!devices) return;
  (void)devices->SetMicGain(m_lecture->state.micVolume);
  (void)devices->SetOutPutVolume(m_lecture->state.speakerVolume);
}

// The state flips first, and the tree and the look then get the new value: from the initial "on",
// the first click passes 0 to the tree and shows the speaker-off pictures. Without a tree the
// state and the button still change.
void CChannelDlg::onSpeakerButton() {
  talkpane::LectureState& s = m_lecture->state;
  s.speakerOn = !s.speakerOn;
  if (m_lecture->tree) m_lecture->tree->SetSpeakerEnabled(s.speakerOn ? 1 : 0);
  ApplyLook(m_parts->speaker, s.speakerOn ? kSpeakerOn : kSpeakerOff);
}

void CChannelDlg::onMicButton() {
  talkpane::LectureState& s = m_lecture->state;
  s.micOn = !s.micOn;
  if (m_lecture->tree) m_lecture->tree->SetMicEnabled(s.micOn ? 1 : 0);
  ApplyLook(m_parts->microphone, s.micOn ? kMicOn : kMicOff);
}

// Without the audio device service the move is dropped entirely: it is neither remembered nor
// saved. A missing settings service only skips the saving. Slider ids other than the two below are
// ignored.
void CChannelDlg::onVolume(UINT slider, LPARAM value) {
  const auto devices = m_lecture->links.audioDevices();
  if (!devices) return;
  const auto settings = m_lecture->links.setting();
  talkpane::LectureState& s = m_lecture->state;
  if (slider == talkpane::kChannelMicVolumeId) {
    s.micVolume = int(value);
    (void)devices->SetMicGain(LONG(value));
    if (settings) (void)settings->SetMicrophoneSize(DWORD(value));
  } else if (slider == talkpane::kChannelSpeakerVolumeId) {
    s.speakerVolume = int(value);
    (void)devices->SetOutPutVolume(LONG(value));
    if (settings) (void)settings->SetSpeakerSize(DWORD(value));
  }
}

void CChannelDlg::applyVoiceTips() {
  Parts& p = *m_parts;
  const talkpane::LectureState& s = m_lecture->state;
  const QString missing = QString::fromUtf16(kNoSoundDeviceTip);
  p.speaker.SetToolTip(s.noSoundDevice ? missing : QString::fromUtf16((s.speakerOn ? kSpeakerOn : kSpeakerOff).tip));
  p.microphone.SetToolTip(s.noSoundDevice ? missing : QString::fromUtf16((s.micOn ? kMicOn : kMicOff).tip));
  // The sliders carry a tip in this tooltip control only while the device is missing; otherwise
  // their tool is removed.
  for (CVolumeSlider* slider : {&p.speakerVolume, &p.micVolume}) {
    if (s.noSoundDevice)
      (void)p.toolTip.AddTool(slider, missing);
    else
      p.toolTip.DelTool(slider);
  }
}

// The record tip follows what the worker is doing now, not the look last set on the button.
void CChannelDlg::updateVoiceTips() {
  applyVoiceTips();
  m_parts->record.SetToolTip(Recording() ? u"停止录制"_s : u"录制视频"_s);
}

// The tips and the gift data are refreshed on showing and on hiding alike. Hiding also leaves the
// lesson and its audio and lets go of the recorder, which is fetched anew at its next use.
void CChannelDlg::onShowWindow(bool show) {
  updateVoiceTips();
  // The gift dialog reads the balance and its pages' addresses when it opens: they are asked
  // for now, so that the first one shows them.
  talkpane::gift::CoreGiftServices(Services())->Refresh(m_parts->key, nullptr);
  if (show) return;
  if (m_lecture->tree && m_lecture->tree->m_hWnd) m_lecture->tree->LeaveLessonAndAudio();
  m_lecture->recorder = {};
}

// --- Record button ------------------------------------------------------------------------------

void CChannelDlg::enableRecordButton(bool enable) {
  if (m_parts->record.m_hWnd) m_parts->record.EnableWindow(enable);
}

// Only queues the request, so the window's thread doesn't wait for the recorder. The button isn't
// changed here: its new look comes from the worker, whose host calls SetRecordLook on this thread.
// Clicks are ignored while the worker isn't running.
void CChannelDlg::onRecordButton() {
  if (!m_lecture->worker->Running()) return;
  m_lecture->PostRecord(m_hWnd, Recording() ? talkpane::kMsgRecordStop : talkpane::kMsgRecordStart);
}

// The look picks the file stem: kStop gives "Chat\stopRecord_n.bmp" and its h, d and disable
// variants, while other looks use the "Chat\Record_" set. The enabled state is separate, so either
// look can be shown disabled.
void CChannelDlg::SetRecordLook(RecordLook look, bool enabled) {
  CButtonEx& button = m_parts->record;
  if (!button.m_hWnd) return;
  button.EnableWindow(enabled);
  const QString stem = look == RecordLook::kStop ? u"Chat\\stopRecord_"_s : u"Chat\\Record_"_s;
  (void)button.SetBitmaps(lookkit::SkinPath(stem + u"n.bmp"_s), lookkit::SkinPath(stem + u"h.bmp"_s),
                          lookkit::SkinPath(stem + u"d.bmp"_s), QString(), lookkit::SkinPath(stem + u"disable.bmp"_s));
  button.SetToolTip(look == RecordLook::kStop ? u"停止录制"_s : u"录制音视频"_s);
}

// Runs as the answer to a question of the recording worker, which waits meanwhile. An empty path
// means no file was chosen.
QString CChannelDlg::ChooseRecordFile() {
  const auto chosen = port::ui::SaveFile(m_hWnd, QString(), u"(*.avi)|*.avi||"_s);
  // The window may be destroyed while the save dialog is open; in that case its members must not
  // be touched any more.
  if (chosen.OwnerGone()) return {};
  QString path = *chosen;
  if (path.isEmpty() || path.contains(u".avi"_s)) return path;
  // A typed "lesson" becomes "lesson.avi". Declining to replace an existing file returns the same
  // empty path as a cancelled dialog.
  path += u".avi"_s;
  // The dialog asked about the typed name only; the name with the extension is asked here.
  if (QFileInfo(path).isFile() &&
      !AskRecordBox(QFileInfo(path).fileName() + u"已经存在，要替换它吗？"_s, homedeck::kBoxOkCancel))
    return {};
  return path;
}

// Only S_OK counts as yes. A missing service, or a nested loop that ends without an answer
// (E_FAIL), gives false, so an existing file isn't replaced and nothing is installed unless the
// user agreed. The window may go while the box is open, so callers should not use its members
// after a false.
bool CChannelDlg::AskRecordBox(const QString& text, UINT kind) {
  const auto homedeck = Service<IHomedeckMgr>();
  if (!homedeck) return false;
  const QString caption = kind == homedeck::kBoxOkCancel ? u"另存为"_s : u"录制提示"_s;
  return port::ui::RunNested(this, [&] {
           return homedeck->ShowMessageBox(caption, text, kind, this);
         }).AnswerOr(E_FAIL) == S_OK;
}

// --- Lines in the message view -------------------------------------------------------------------

void CChannelDlg::appendPromptLine(const QString& text) {
  CChatRichEdit* view = m_parts->view.get();
  if (!view) return;
  InsertPictureAtEnd(*view, lookkit::SkinPath(u"Chat\\Teach\\infoflag.png"_s));
  // The clock text brings its own leading space, so the text should not end with one.
  RichEditAppendParagraph(*view, text + ServerClockText() + u"\r\n"_s, kNoticeColour);
  ScrollToEnd(*view);
}

// Writes the line in pieces because each append takes one colour and the count may need red. The
// closing bracket is added here, so the line passed in must end just after an opened one, as the
// "(数量:" of onGiftNotice does.
void CChannelDlg::appendGiftCount(const QString& line, LONG count, DWORD giftId) {
  CChatRichEdit* view = m_parts->view.get();
  if (!view) return;
  RichEditAppendParagraph(*view, line, kNoticeColour);
  RichEditAppendParagraph(*view, QString::number(count), count < kRedCountFrom ? kNoticeColour : kRed);
  RichEditAppendParagraph(*view, u")"_s, kNoticeColour);
  InsertPictureAtEnd(*view, MiscUtilKernel::GetGiftPicFilePath(Services(), giftId));
  RichEditAppendParagraph(*view, u"\n"_s, kNoticeColour);
  ScrollToEnd(*view);
}

void CChannelDlg::appendGiftLine(IBaseData* data) {
  if (!data) return;
  // The results of the reads below aren't checked; a field that a read leaves alone keeps its
  // zero.
  DWORD giver = 0, receiver = 0, gift = 0, time = 0;
  WORD count = 0;
  (void)data->GetDword(u"dwOperatorId", &giver);
  (void)data->GetDword(u"dwAcceptorUin", &receiver);
  (void)data->GetDword(u"dwGiftId", &gift);
  (void)data->GetWord(u"wGiftCount", &count);
  (void)data->GetDword(u"dwTime", &time);
  const QString receiverName = receiver == ContactUtil::GetSelfUin() ? u"您"_s : ContactUtil::GetContactName(receiver);
  const QString text = lecture::GiftLineText(ContactUtil::GetContactName(giver), giver, receiverName, receiver,
                                             MiscUtilKernel::GetGiftName(Services(), gift));
  // Shows the time the record carries, in seconds since 1970, not the present server time that
  // onGiftNotice uses.
  appendGiftCount(ClockText(QDateTime::fromSecsSinceEpoch(time)) + text, count, gift);
}

// For "dwGiftId=7#nGiftNumber=12#dwSendtoId=1001#" the line names contact 1001 and gift 7, and the
// 12 is drawn red. A last pair without its "#" is not parsed and stays 0.
void CChannelDlg::onGiftNotice(const QString& text) {
  const talkpane::GiftNotice notice = talkpane::ParseGiftNotice(text);
  // The three texts go into one arg call, so a contact name that itself contains "%3" is not
  // filled in again.
  const QString line = u"%1 您送给%2%3(数量:"_s.arg(ServerClockText(), ContactUtil::GetContactNameEx(notice.sendTo),
                                                    MiscUtilKernel::GetGiftName(Services(), notice.giftId));
  appendGiftCount(line, notice.count, notice.giftId);
}

// The question centre opens without a group and then has all stock questions updated; a question
// about a stock opens with this window's group key and updates nothing.
void CChannelDlg::onOpenQuestion(bool centre) {
  if (const auto homedeck = Service<IHomedeckMgr>())
    (void)homedeck->ShowQuestionDialog(centre ? 1 : 0, 0, centre ? 0 : m_parts->key);
  if (!centre) return;
  if (const auto questions = Service<IStockQuestionMgr>()) (void)questions->UpdateAllStockQuestion(nullptr);
}

// The session posts the page as a number, not a text: the dialog opens with no text of its
// own. The window stays disabled for a moment, so the same click cannot open it twice.
void CChannelDlg::onOpenGroupManage(WPARAM page) {
  constexpr LONG kMembersPage = 1;
  constexpr UINT kReenableDelayMs = 500;
  if (const auto homedeck = Service<IHomedeckMgr>())
    (void)homedeck->ShowGroupOption(page == WPARAM(kMembersPage) ? kMembersPage : 0, m_parts->key, 0, {}, {}, 0);
  // Happens even when the dialog service is missing. Input comes back only through the timer's
  // handler, so the timer must be set whenever the window is disabled here.
  EnableWindow(FALSE);
  (void)SetTimer(talkpane::kReenableTimer, kReenableDelayMs);
}

// --- Messages -----------------------------------------------------------------------------------

bool CChannelDlg::lectureMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  result = 0;
  switch (message) {
    case WM_COMMAND:
      // The whole wParam is compared, so only commands with a zero high word match, as button
      // clicks have; other notification codes of the same controls fall to the default.
      switch (wParam) {
        case talkpane::kChannelSpeakerId:
          onSpeakerButton();
          return true;
        case talkpane::kChannelMicrophoneId:
          onMicButton();
          return true;
        case talkpane::kChannelMicExtraId:
          if (const auto dialogs = Service<IUserConfigMgr>()) (void)dialogs->ShowConfigDlg(kAudioSettingsPage);
          return true;
        case talkpane::kChannelRecordId:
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
      // Not claimed, so the window still does its own work for being shown or hidden.
      return false;
    case talkpane::kMsgGiftSent:
      // wParam is a pointer to zero-terminated UTF-16 text that must stay valid until this
      // returns. A null one is ignored but still counts as handled.
      if (const auto* text = reinterpret_cast<const char16_t*>(wParam)) onGiftNotice(QString::fromUtf16(text));
      return true;
    case talkpane::kMsgOpenQuestion:
      onOpenQuestion(wParam != 0);
      return true;
    case talkpane::kMsgOpenGroupManage:
      onOpenGroupManage(wParam);
      return true;
    case kMsgSendFilePath:
      // Files go out only from person-to-person windows.
      return true;
    case talkpane::kMsgToggleVideo:
      onToggleVideo();
      return true;
    case talkpane::kMsgVideoSizeMode:
      onVideoSizeMode(LONG(wParam));
      return true;
    case talkpane::kMsgVideoShown:
      onVideoShown(LONG(wParam));
      return true;
    case talkpane::kMsgVideoHidden:
      onVideoHidden();
      return true;
    case talkpane::kMsgRunOnWindow:
      // Each queued question posts one message, and each message answers at most one. The window
      // may be destroyed during the answer, so no member may be used after this call.
      m_lecture->AnswerRecordQuestion();
      return true;
    default:
      return false;
  }
}
