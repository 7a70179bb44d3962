// The group window following its lecture room: voice controls and volumes, the teaching bar,
// the group tool bar's lecture item, notice and gift lines, the video area and recording.
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

#include "channel_window_support.h"
#include "common/time_util.h"
#include "common/vec_sink.h"
#include "interfaces/audio_device.h"
#include "interfaces/clipvault.h"
#include "interfaces/fauxcam.h"
#include "interfaces/group.h"
#include "interfaces/im_center.h"
#include "interfaces/room_events.h"
#include "interfaces/video_center.h"
#include "lookkit/button_ex.h"
#include "model/lecture_events.h"
#include "model/lecture_model.h"
#include "port/ui/deferred_delete.h"
#include "port/ui/dialog_service.h"
#include "shared/base_data.h"
#include "talkpane/messageview/chat_rich_edit.h"
#include "teachbar/teach_bar_ids.h"
#include "teachbar/teach_bar_wnd.h"
#include "teachbar/teach_tool_bar.h"
#include "testing/hang_guard.h"
#include "testing/login/login_fakes.h"
#include "testing/manual_clock.h"
#include "testing/stubs/audio_device_stubs.h"
#include "testing/stubs/fake_group.h"
#include "testing/stubs/fake_homedeck.h"
#include "testing/stubs/homedeck_setting_stubs.h"
#include "testing/ui/chat_fakes.h"
#include "testing/ui/fake_dialogs.h"
#include "testing/ui/recording_window.h"
#include "testing/ui/ui_core.h"
#include "testing/ui/ui_state.h"
#include "toolbars/group_tool_bar.h"
#include "toolbars/input_quick_bar.h"
#include "tree/room_tree_wnd.h"
#include "widgetry/volume_slider.h"
#include "window/channel_dlg.h"
#include "window/channel_dlg_parts.h"
#include "window/channel_lecture.h"
#include "window/channel_panel.h"

using namespace Qt::StringLiterals;
using namespace channel_testing;

namespace {

constexpr DWORD kOther = 10002;
constexpr DWORD kRoom = 7;

// Stands in for the device manager behind both the window and the room tree's model. Gains and
// volumes are logged as text in call order, so a test can compare the whole sequence and not just
// the last value.
class FakeAudioDevices final
    : public ComObject<FakeAudioDevices, SingleThreadCount, testing_stubs::AudioDeviceMgrStub> {
 public:
  QStringList calls;
  // Set this before the lesson is joined: it is read when InitSound runs and has no effect on a
  // start that already happened.
  bool soundFound = true;
  // A start without a sound device is told to every audio-centre sink, as the device manager does.
  HRESULT InitSound(HWND, DWORD, DWORD, DWORD, DWORD) override {
    if (soundFound) return S_OK;
    constexpr LONG kSoundNotStarted = 15;
    for (IAudioCenterEventSink* sink : CVecSink<IAudioCenterEventSink>()) (void)sink->OnEvent(kSoundNotStarted);
    // S_FALSE still passes a SUCCEEDED check, so the event sent to the sinks above is what makes
    // the missing device known.
    return S_FALSE;
  }
  HRESULT SetMicGain(LONG gain) override {
    calls.push_back(u"mic %1"_s.arg(gain));
    return S_OK;
  }
  HRESULT SetOutPutVolume(LONG volume) override {
    calls.push_back(u"speaker %1"_s.arg(volume));
    return S_OK;
  }

 private:
  ~FakeAudioDevices() = default;
};

// Reads return fixed values, 12 for the microphone and 60 for the speaker, and do not reflect
// earlier writes. Tests therefore check stored values through `writes`.
class FakeSizes final : public ComObject<FakeSizes, SingleThreadCount, testing_stubs::HomedeckSettingStub> {
 public:
  QStringList writes;
  HRESULT GetMicrophoneSize(DWORD* size) override {
    *size = 12;
    return S_OK;
  }
  HRESULT GetSpeakerSize(DWORD* size) override {
    *size = 60;
    return S_OK;
  }
  HRESULT SetMicrophoneSize(DWORD size) override {
    writes.push_back(u"MicrophoneSize %1"_s.arg(size));
    return S_OK;
  }
  HRESULT SetSpeakerSize(DWORD size) override {
    writes.push_back(u"SpeakerSize %1"_s.arg(size));
    return S_OK;
  }
  HRESULT SetVideoWindowSize(DWORD size) override {
    // Logged under FauxcamSize, unlike the method's name; expectations have to use this text.
    writes.push_back(u"FauxcamSize %1"_s.arg(size));
    return S_OK;
  }

 private:
  ~FakeSizes() = default;
};

// Every call as text; the video window it makes is the test's.
class FakeVideo final : public ComObject<FakeVideo, SingleThreadCount, IFauxcamMgr> {
 public:
  QStringList calls;
  // CreateVideoWnd hands this handle out, so it must be set before a voice login is delivered;
  // open() does that for each new window.
  HWND window = nullptr;
  LONG zoomed = 0;
  // SetSizeMode only logs its call and leaves this at 2. A login that sets mode 1 is therefore
  // followed by GetSizeMode still answering 2, which is how a test can tell the login's size from
  // the one used when the video is expanded again.
  LONG sizeMode = 2;

  HRESULT CreateVideoWnd(HWND, HWND* out, BSTR server, LONG port, DWORD own, LONG teacher, DWORD room,
                         DWORD subRoom) override {
    *out = window;
    // The order in the text is server, port, own number, teacher, room, subroom. Passing all
    // values to one arg() call substitutes them in a single pass, so nothing inside a value is
    // taken for a placeholder.
    return note(u"CreateVideoWnd %1 %2 %3 %4 %5 %6"_s.arg(ToQString(server, true), QString::number(port),
                                                          QString::number(own), QString::number(teacher),
                                                          QString::number(room), QString::number(subRoom)));
  }
  HRESULT StartVideo() override { return note(u"StartVideo"_s); }
  HRESULT CloseVideo() override { return note(u"CloseVideo"_s); }
  HRESULT OnRecvImage(const BYTE*, DWORD) override { return S_OK; }
  HRESULT StopVideo() override { return note(u"StopVideo"_s); }
  HRESULT SetCaptureSize(LONG, LONG, LONG) override { return S_OK; }
  HRESULT SelectRegion() override { return S_OK; }
  HRESULT ApplyCaptureFormat() override { return S_OK; }
  HRESULT SetSizeMode(LONG mode, LONG width, LONG height) override {
    return note(u"SetSizeMode %1 %2 %3"_s.arg(mode).arg(width).arg(height));
  }
  HRESULT GetSizeMode(LONG* mode) override {
    *mode = sizeMode;
    return S_OK;
  }
  HRESULT OpenZoom() override { return note(u"OpenZoom"_s); }
  HRESULT CloseZoom() override { return S_OK; }
  HRESULT OnLocalImage(const BYTE*, DWORD) override { return S_OK; }
  HRESULT ZoomClosed() override { return S_OK; }
  HRESULT SetTeacher(LONG teacher) override { return note(u"SetTeacher %1"_s.arg(teacher)); }
  HRESULT StopPreview(LONG) override { return S_OK; }
  HRESULT IsZoomed(LONG* out) override {
    *out = zoomed;
    return S_OK;
  }
  HRESULT SetRecording(LONG) override { return S_OK; }
  HRESULT OnRecordImage(LONG, const BYTE*, LONG) override { return S_OK; }

 private:
  HRESULT note(const QString& call) {
    calls.push_back(call);
    return S_OK;
  }
  ~FakeVideo() = default;
};

// The recording runs on a worker thread while the test reads the counters on its own, hence the
// atomic reference count and the atomic counters.
class CountingRecorder final : public ComObject<CountingRecorder, AtomicCount, IClipvaultMgr> {
 public:
  std::atomic<int> starts{0};
  std::atomic<int> stops{0};
  HRESULT StartAsFile(BSTR, LONG) override {
    ++starts;
    return S_OK;
  }
  HRESULT StopAsFile() override {
    ++stops;
    return S_OK;
  }
  HRESULT SetAudioRecordMode(LONG) override { return S_OK; }
  HRESULT PushAudioData(const BYTE*, LONG) override { return S_OK; }
  HRESULT PushVideoFrame(LONG, LONG, LONG, LONG, const BYTE*, LONG) override { return S_OK; }
  HRESULT RegisterFilters() override { return S_OK; }
  HRESULT CheckComponents() override { return S_OK; }

 private:
  ~CountingRecorder() = default;
};

// A panel that reports a side bar, no pages and no class, and swallows the commands sent to it.
// The tests can thus watch the window's own controls without a real right-hand panel.
class NoPanel final : public talkpane::IChannelPanel {
 public:
  bool InClass() override { return false; }
  int PageCount() override { return 0; }
  bool HasSideBar() override { return true; }
  void ShowPage(UINT) override {}
  void PassToMemberList(DWORD, LONG) override {}
  void Redraw() override {}
  void EnableModeButton(bool) override {}
};

using Keys = std::vector<std::pair<const char16_t*, DWORD>>;

// Holds one group window together with the fakes it is linked to. A test sends a room event
// through room(), which calls the window directly, and then reads the controls, the LectureState
// and the fakes' call lists. Members are destroyed in reverse order of declaration, so the clock,
// the UI core and the fakes outlive the window and its bars.
class ChannelLectureTest : public ::testing::Test {
 protected:
  // The own user starts as a plain member; a test that needs the manager's view calls
  // makeManager() before it sends its events.
  void SetUp() override {
    testing_login::StatusState().status->selfStatus = 1;
    testing_ui::State().groups[kGroup].name = u"Morning Market"_s;
    testing_ui::State().groups[kGroup].members = {kSelf, kOther};
    open();
  }
  // The window goes first, while the session state it was opened on still exists.
  void TearDown() override {
    close();
    testing_ui::ResetSessionState();
  }

  // A new window of the group with its group tool bar, teaching bar and video window.
  void open() {
    // Closing first lets a test call open() again for each case and start with a window that
    // carries no lesson state over.
    close();
    window.reset(new CChannelDlg);
    // Given before Create and Init, so that whatever these two fetch through the links already
    // comes from the fakes.
    window->SetLectureLinks(links());
    ASSERT_TRUE(window->Create(talkpane::kChannelDlgTemplate, nullptr));
    window->Init(1, kGroup);
    window->SetRightPanel(&panel);
    window->MoveWindow(0, 0, 600, 620);
    window->ShowWindow(SW_SHOW);
    tools = std::make_unique<CGroupToolBar>();
    ASSERT_TRUE(tools->Create(window.get(), 1, TRUE, CRect(7, 42, 370, 81)));
    window->SetToolBar(tools.get());
    bar = std::make_unique<CTeachBarWnd>(barLinks());
    ASSERT_TRUE(bar->Create(window.get(), CRect(160, 90, 374, 114)));
    window->SetTeachingBar(bar.get());
    // The same bar is handed over in both roles: as the teaching bar the window owns a place for
    // and as the bar that follows the lecture.
    window->SetLectureBar(bar.get());
    videoWindow = std::make_unique<testing_ui::RecordingWindow>(std::set<UINT>{}, std::set<UINT>{}, window.get());
    video->window = videoWindow->m_hWnd;
  }
  // The video window, the teaching bar and the group tool bar were created with the window as
  // parent, so they are released before it. Calling this twice is harmless, because resetting an
  // empty pointer does nothing; some tests close the window themselves and TearDown closes again.
  void close() {
    videoWindow.reset();
    bar.reset();
    tools.reset();
    window.reset();
  }

  // Each link returns a new reference to the same fake, so all calls end up in one list however
  // often the window asks. The lambdas capture the fixture, which has to outlive the window.
  talkpane::LectureLinks links() {
    return {
        .audioDevices = [this] { return ComPtr<IAudioDeviceMgr>(devices.get()); },
        .setting = [this] { return ComPtr<IHomedeckSetting>(sizes.get()); },
        .fauxcam = [this] { return ComPtr<IFauxcamMgr>(video.get()); },
        .recorder = [this] { return ComPtr<IClipvaultMgr>(recorder.get()); },
    };
  }
  // The bar shares the video and settings fakes with the window, so their call lists hold the
  // calls of both. The group and the video centre are null, and a contact's name is just its
  // number.
  lecture::teachbar::TeachBarLinks barLinks() {
    lecture::teachbar::TeachBarLinks l;
    l.selfUin = [] { return kSelf; };
    l.contactName = [](DWORD uin) { return QString::number(uin); };
    l.group = [](DWORD) { return ComPtr<IGroup>(); };
    l.fauxcam = [this] { return ComPtr<IFauxcamMgr>(video.get()); };
    l.videoCenter = [] { return ComPtr<IVideoCenter>(); };
    l.setting = [this] { return ComPtr<IHomedeckSetting>(sizes.get()); };
    return l;
  }

  void makeManager() { testing_ui::State().groups[kGroup].admins.insert(kSelf); }
  // Builds the event's data from three lists, one for each value width, and hands it to the
  // window. Bytes and words are cut down from DWORD, so values must fit. The key's list has to
  // match the type the window reads it as. The return value is the window's own answer, with
  // `group` open to tests that address a different group.
  HRESULT room(DWORD event, const Keys& dwords = {}, const Keys& bytes = {}, const Keys& words = {},
               DWORD group = kGroup) {
    const ComPtr<IBaseData> data = testing_ui::NewData();
    for (const auto& [key, value] : dwords) (void)data->SetDword(key, value);
    for (const auto& [key, value] : bytes) (void)data->SetByte(key, BYTE(value));
    for (const auto& [key, value] : words) (void)data->SetWord(key, WORD(value));
    return window->OnRoomEvt(event, group, data.get());
  }
  // The order is speaker, microphone, the extra microphone button, speaker volume, microphone
  // volume. Expected vectors rely on it: {false, false, true, false, false} means that only the
  // extra button is usable.
  std::vector<bool> voiceEnabled() {
    CChannelDlg::Parts& p = window->GetParts();
    return {p.speaker.IsWindowEnabled() != FALSE, p.microphone.IsWindowEnabled() != FALSE,
            p.micExtra.IsWindowEnabled() != FALSE, p.speakerVolume.IsEnabled(), p.micVolume.IsEnabled()};
  }
  QString itemText(int index) {
    QString text;
    (void)tools->GetButtonText(index, text);
    return text;
  }
  QString tip(CButtonEx& button) { return button.GetToolTipCtrl().GetToolText(&button); }
  QTextEdit* view() { return window->MessageView()->GetTextEdit(); }
  talkpane::LectureState& state() { return window->Lecture(); }
  // Converts from screen to the group window's client coordinates, so that rectangles of different
  // children can be compared with each other.
  CRect childRect(HWND child) {
    CRect rect;
    CWnd::FromHandle(child)->GetWindowRect(&rect);
    window->ScreenToClient(&rect);
    return rect;
  }

  // Timers of the window advance only when a test moves this clock. Being declared first, it is
  // also destroyed last, after everything that may still hold a timer.
  testing_support::ScopedManualClock clock;
  testing_ui::UiCore core{kSelf, {.extra = ChannelFakeComponents()}};
  ComPtr<FakeAudioDevices> devices = FakeAudioDevices::Make();
  ComPtr<FakeSizes> sizes = FakeSizes::Make();
  ComPtr<FakeVideo> video = FakeVideo::Make();
  ComPtr<CountingRecorder> recorder = CountingRecorder::Make();
  NoPanel panel;
  testing_ui::FakeDialogs dialogs;
  // The room tree a test gives the window, on a window of its own; it outlives the group window.
  CWnd treeHost;
  std::unique_ptr<CRoomTreeWnd> tree;
  port::ui::DeferredPtr<CChannelDlg> window;  // as the group's session owns it
  std::unique_ptr<CGroupToolBar> tools;
  std::unique_ptr<CTeachBarWnd> bar;
  std::unique_ptr<testing_ui::RecordingWindow> videoWindow;
};

const std::vector<bool> kAllOn(5, true);
const std::vector<bool> kAllOff(5, false);

// For event 118 both values count: user status 2 with teaching flag 1 turns the controls on, while
// status 0 or flag 0 leaves them off. Event 115 reads its flag differently: 0 is a running lesson
// the user is in, 2 one that can be joined, which keeps the controls off.
TEST_F(ChannelLectureTest, TheVoiceControlsFollowTheLesson) {
  struct Step {
    DWORD event;
    Keys dwords;
    Keys bytes;
    std::vector<bool> voice;
    bool outOfClass;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"joined, then ended", {{102, {{u"dwTeacherUin", kOther}}, {}, kAllOn, false}, {116, {}, {}, kAllOff, true}}},
      {"joined, then left", {{102, {}, {}, kAllOn, false}, {120, {}, {{u"btTeachingFlag", 1}}, kAllOff, true}}},
      {"room state in the lesson", {{118, {{u"dwRoomUserStatus", 2}}, {{u"btTeachingFlag", 1}}, kAllOn, false}}},
      {"room state outside the lesson", {{118, {{u"dwRoomUserStatus", 0}}, {{u"btTeachingFlag", 1}}, kAllOff, true}}},
      {"room state without a lesson", {{118, {{u"dwRoomUserStatus", 2}}, {{u"btTeachingFlag", 0}}, kAllOff, true}}},
      {"lesson state to join", {{115, {}, {{u"btTeachingFlag", 2}}, kAllOff, true}}},
      {"lesson state running", {{115, {}, {{u"btTeachingFlag", 0}}, kAllOn, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh window for each case, since the voice state of the case before would otherwise hide
    // an event that changes nothing.
    open();
    for (const Step& step : c.steps) {
      SCOPED_TRACE(step.event);
      EXPECT_EQ(room(step.event, step.dwords, step.bytes), S_OK);
      EXPECT_EQ(voiceEnabled(), step.voice);
      EXPECT_EQ(state().outOfClass, step.outOfClass);
    }
  }
}

// The own user joins a lesson from the room tree, whose sound cannot start: the speaker, the
// microphone and their volumes stay off and say why, the audio settings stay open. Outside the
// lesson the controls are off as usual, and a lesson with a sound device has them all on.
TEST_F(ChannelLectureTest, WithoutASoundDeviceTheVoiceControlsSaySo) {
  // The fake group already has the own user in room kRoom, so the tree finds a room to join from
  // once its rooms and members are loaded.
  const auto group = testing_stubs::FakeGroup::Make(kGroup);
  group->self = kSelf;
  group->rooms = {{kRoom, u"room"_s, {}}};
  group->members = {{.uin = kSelf, .room = kRoom}};
  ASSERT_TRUE(treeHost.CreateEx(0, {}, u"host"_s, WS_POPUP, RECT{0, 0, 200, 300}, nullptr, 0));
  tree = std::make_unique<CRoomTreeWnd>();
  tree->SetGroupSource([&group](DWORD) { return ComPtr<IGroup>(group.get()); });
  ASSERT_TRUE(tree->CreateTree(&treeHost));
  tree->BindOwner(TRUE, kGroup);
  ASSERT_EQ(tree->LoadRooms(), S_OK);
  ASSERT_EQ(tree->ReloadMembers(kGroup, 22), S_OK);
  // The tree's model gets the same device fake as the window, so `soundFound` governs the sound
  // start of a join made from the tree.
  tree->Model()->SetAudioDevices(devices.get());
  window->SetRoomTree(tree.get());

  CChannelDlg::Parts& p = window->GetParts();
  const auto sliderTip = [&p](CVolumeSlider& slider) { return p.toolTip.TipTextAt(&slider, POINT{5, 5}); };
  const QString missing = u"找不到声音设备,无法收听和发言"_s;
  struct Case {
    bool soundFound;
    std::vector<bool> voice;
    QString speakerTip;
    QString microphoneTip;
    QString volumeTip;
  };
  const Case cases[] = {
      {false, {false, false, true, false, false}, missing, missing, missing},
      {true, kAllOn, u"扬声器静音"_s, u"麦克风静音"_s, {}},
  };
  // The case without a device runs first on the same window. The second case therefore also shows
  // that a later successful start clears the "missing" tips and enables the controls again.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.soundFound);
    devices->soundFound = c.soundFound;
    tree->JoinOrQuitLesson(1);
    // The tree only sends the join to the group. The fake group does not answer with a room event,
    // so the test delivers event 102 itself in the next step.
    ASSERT_EQ(group->lectureKinds().back(), u"join"_s);
    ASSERT_EQ(room(102), S_OK);
    EXPECT_EQ(voiceEnabled(), c.voice);
    EXPECT_EQ(tip(p.speaker), c.speakerTip);
    EXPECT_EQ(tip(p.microphone), c.microphoneTip);
    EXPECT_EQ(sliderTip(p.speakerVolume), c.volumeTip);
    EXPECT_EQ(sliderTip(p.micVolume), c.volumeTip);

    // Teaching flag 1 here means the lesson goes on without the user. The tips must return to the
    // plain mute text, because the missing device matters only inside a lesson.
    ASSERT_EQ(room(120, {}, {{u"btTeachingFlag", 1}}), S_OK);
    EXPECT_EQ(voiceEnabled(), kAllOff);
    EXPECT_EQ(tip(p.speaker), u"扬声器静音"_s);
    EXPECT_EQ(sliderTip(p.micVolume), QString());
    // Leaves through the tree as well, so that the next case's JoinOrQuitLesson(1) starts from
    // outside the lesson.
    tree->JoinOrQuitLesson(0);
  }
}

TEST_F(ChannelLectureTest, EventsOfAnotherGroupChangeNothing) {
  const std::vector<bool> before = voiceEnabled();
  // The window answers 1, which is S_FALSE, for a group number that is not its own, and S_OK for
  // events it handles.
  EXPECT_EQ(room(102, {}, {}, {}, kGroup + 1), 1);
  EXPECT_EQ(voiceEnabled(), before);
  EXPECT_TRUE(state().outOfClass);
  // The registered sink reaches the window for its own group.
  for (IGroupRoomEventSink* sink : CVecSink<IGroupRoomEventSink>())
    (void)sink->OnGroupRoomEvent(102, kGroup, testing_ui::NewData().get());
  EXPECT_EQ(voiceEnabled(), kAllOn);
}

TEST_F(ChannelLectureTest, AJoinedLessonPlaysAtTheStoredVolumesAndDraggingChangesThem) {
  ASSERT_EQ(room(102), S_OK);
  // Joining pushes the stored sizes to the device, microphone first: 12 and 60 are the values
  // FakeSizes reports.
  EXPECT_EQ(devices->calls, (QStringList{u"mic 12"_s, u"speaker 60"_s}));
  devices->calls.clear();
  window->SendMessage(widgetry::kMsgSliderMoving, talkpane::kChannelMicVolumeId, 30);
  window->SendMessage(widgetry::kMsgSliderMoving, talkpane::kChannelSpeakerVolumeId, 80);
  // An id that belongs to neither slider must reach neither the device nor the settings; the exact
  // lists below would show an extra entry.
  window->SendMessage(widgetry::kMsgSliderMoving, 999, 5);
  // The end of a drag or a key press moves the thumb and sends no volume.
  window->SendMessage(widgetry::kMsgSliderMoved, talkpane::kChannelMicVolumeId, 3);
  EXPECT_EQ(devices->calls, (QStringList{u"mic 30"_s, u"speaker 80"_s}));
  // Each move is stored at once under its own key as well as sent to the device, so the next join
  // would start from the dragged value.
  EXPECT_EQ(sizes->writes, (QStringList{u"MicrophoneSize 30"_s, u"SpeakerSize 80"_s}));
  EXPECT_EQ(state().micVolume, 30);
  EXPECT_EQ(state().speakerVolume, 80);
}

// The tip names the action of the next press, not the present state: after muting it offers to
// restore, and after a second press it offers to mute again.
TEST_F(ChannelLectureTest, MuteButtonsToggleAndSayWhatTheNextPressDoes) {
  CChannelDlg::Parts& p = window->GetParts();
  window->SendMessage(WM_COMMAND, talkpane::kChannelSpeakerId, 0);
  EXPECT_FALSE(state().speakerOn);
  EXPECT_EQ(tip(p.speaker), u"恢复扬声器"_s);
  window->SendMessage(WM_COMMAND, talkpane::kChannelSpeakerId, 0);
  EXPECT_TRUE(state().speakerOn);
  EXPECT_EQ(tip(p.speaker), u"扬声器静音"_s);
  window->SendMessage(WM_COMMAND, talkpane::kChannelMicrophoneId, 0);
  EXPECT_FALSE(state().micOn);
  EXPECT_EQ(tip(p.microphone), u"恢复麦克风"_s);
  // A command with a notification code in its high word is not the button's.
  window->SendMessage(WM_COMMAND, MAKEWPARAM(talkpane::kChannelMicrophoneId, 1), 0);
  EXPECT_FALSE(state().micOn);
}

TEST_F(ChannelLectureTest, TheHandStateFollowsTheQuestionEvents) {
  struct Case {
    DWORD event;
    Keys bytes;
    BYTE hand;
  };
  const Case cases[] = {
      {106, {{u"btQuestionType", 1}}, 2},
      {106, {{u"btQuestionType", 3}}, 2},
      {106, {{u"btQuestionType", 2}}, 1},
      {107, {}, 2},
      {105, {{u"btMicMode", 1}}, 1},
      {107, {}, 2},
      {108, {}, 1},
  };
  // The steps share one window and build on each other. Question types 1 and 3 raise the state to
  // 2, and type 2 brings it back to 1. Event 107 is sent before 105 and again before 108, because
  // only from 2 can their change to 1 be seen.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    EXPECT_EQ(room(c.event, {}, c.bytes), S_OK);
    EXPECT_EQ(state().handState, c.hand);
  }
}

TEST_F(ChannelLectureTest, TheLectureItemSaysWhatAManagerCanDoNext) {
  // Has to come before the first event, so that the window already finds the own user among the
  // administrators when it sets the item.
  makeManager();
  ASSERT_EQ(room(102, {{u"dwTeacherUin", kSelf}}), S_OK);
  EXPECT_EQ(itemText(0), u"结束讲课"_s);
  // The value is what the next press will ask for: 0 ends the lecture, 1 starts one. The item's
  // text and this value have to change together, or a press would do the opposite of what the item
  // says.
  EXPECT_EQ(state().lectureCommand, 0);
  ASSERT_EQ(room(116), S_OK);
  EXPECT_EQ(itemText(0), u"发起讲课"_s);
  EXPECT_EQ(state().lectureCommand, 1);
  // A room state with teaching flag 1 is enough to switch the item to ending, with no join event
  // in between.
  ASSERT_EQ(room(118, {}, {{u"btTeachingFlag", 1}}), S_OK);
  EXPECT_EQ(itemText(0), u"结束讲课"_s);
  EXPECT_EQ(itemText(2), u"问题盒子"_s);
}

// Walks one window through a lesson: joinable, attended as a listener, taken over as teacher,
// ended. Each step checks the bar's mode, and the order matters because each event changes the
// state the one before it left.
TEST_F(ChannelLectureTest, TheTeachingBarFollowsTheLesson) {
  ASSERT_EQ(room(115, {{u"dwTeacherUin", kOther}, {u"dwRoomId", kRoom}}, {{u"btTeachingFlag", 2}}), S_OK);
  EXPECT_EQ(bar->ToolBar()->Mode(), lecture::teachbar::TeachMode::Join);
  EXPECT_EQ(bar->ToolBar()->TeacherUin(), kOther);
  EXPECT_EQ(bar->ToolBar()->RoomId(), kRoom);
  ASSERT_EQ(room(102, {{u"dwTeacherUin", kOther}, {u"dwRoomId", kRoom}}), S_OK);
  EXPECT_EQ(bar->ToolBar()->Mode(), lecture::teachbar::TeachMode::Listener);
  EXPECT_TRUE(bar->ToolBar()->IsWindowVisible());
  // The user becomes the teacher: the video role and the record button follow.
  ASSERT_EQ(room(113, {{u"dwTeacherUin", kOther}, {u"dwToTeacherUin", kSelf}, {u"dwRoomId", kRoom}}), S_OK);
  EXPECT_EQ(bar->ToolBar()->Mode(), lecture::teachbar::TeachMode::Teacher);
  // Event 113 names the old teacher in dwTeacherUin and the new one in dwToTeacherUin; the bar
  // must take the second.
  EXPECT_EQ(bar->ToolBar()->TeacherUin(), kSelf);
  EXPECT_TRUE(video->calls.contains(u"SetTeacher 1"_s));
  EXPECT_TRUE(window->GetParts().record.IsWindowEnabled());
  ASSERT_EQ(room(116), S_OK);
  EXPECT_FALSE(bar->ToolBar()->IsWindowVisible());
  EXPECT_FALSE(window->GetParts().record.IsWindowEnabled());
}

TEST_F(ChannelLectureTest, PromptsAndGiftsAreWrittenInTheNoticeColour) {
  const ComPtr<IBaseData> prompt = testing_ui::NewData();
  (void)prompt->SetStr(u"@CallbackResult_strFailPrompt", u"老师已经结束讲课");
  ASSERT_EQ(window->OnRoomEvt(RoomEvent::kPrompt, kGroup, prompt.get()), S_OK);
  (void)prompt->SetStr(u"@CallbackResult_strFailPrompt", u"");
  // An empty prompt is accepted like any other event and is no error.
  ASSERT_EQ(window->OnRoomEvt(RoomEvent::kPrompt, kGroup, prompt.get()), S_OK);
  const QString clock = QDateTime::fromSecsSinceEpoch(TimeUtil::GetServerTime()).toString(u" hh:mm:ss"_s);
  EXPECT_TRUE(view()->toPlainText().contains(u"老师已经结束讲课"_s + clock)) << view()->toPlainText().toStdString();

  struct Case {
    WORD count;
    QColor colour;
  };
  for (const Case& c : {Case{9, QColor(0, 111, 143)}, Case{10, QColor(255, 0, 0)}}) {
    SCOPED_TRACE(c.count);
    // Without clearing, indexOf would find the count of the previous case's line and check the
    // wrong colour.
    view()->clear();
    ASSERT_EQ(room(RoomEvent::kGiftPresented, {{u"dwOperatorId", kOther}, {u"dwAcceptorUin", kSelf}, {u"dwGiftId", 3}},
                   {}, {{u"wGiftCount", c.count}}),
              S_OK);
    const QString text = view()->toPlainText();
    // The receiver is the own user, so the line addresses them as "您" followed by their number.
    EXPECT_TRUE(text.contains(u"送给您(10001)"_s)) << text.toStdString();
    const qsizetype at = text.indexOf(u"(数量："_s + QString::number(c.count));
    ASSERT_GE(at, 0) << text.toStdString();
    QTextCursor cursor(view()->document());
    // The searched text "(数量：" is four characters long, so at + 4 is the start of the number and
    // at + 5 lies behind its first digit. Selecting exactly that digit reads the count's colour
    // and not that of the label. A count of 9 keeps the notice colour, 10 turns red.
    cursor.setPosition(int(at + 4));
    cursor.setPosition(int(at + 5), QTextCursor::KeepAnchor);
    EXPECT_EQ(cursor.charFormat().foreground().color(), c.colour);
  }
}

TEST_F(ChannelLectureTest, AVoiceLoginOpensTheVideoAboveTheMessageView) {
  ASSERT_EQ(room(112, {{u"dwServerIP", 0x0A000001}, {u"dwRoomId", kRoom}, {u"dwTeacherUin", 0}},
                 {{u"btVideoOnOffFlag", 1}}, {{u"wServerPort", 8000}, {u"wWindowWidth", 320}, {u"wWindowHeight", 240}}),
            S_OK);
  // The address is written with its high byte first, so 0x0A000001 becomes 10.0.0.1. The 0 after
  // the own number 10001 is the teacher value from the login, then come the group and the room.
  EXPECT_EQ(video->calls.value(0), u"CreateVideoWnd 10.0.0.1 8000 10001 0 50001 7"_s);
  EXPECT_EQ(video->calls.value(1), u"SetSizeMode 1 320 240"_s);
  // The size mode chosen for a width of 320 is also written to the settings, as mode 1.
  EXPECT_EQ(sizes->writes, QStringList{u"FauxcamSize 1"_s});
  EXPECT_TRUE(state().videoShown);
  EXPECT_EQ(childRect(videoWindow->m_hWnd).Height(), 269);
  EXPECT_EQ(childRect(window->MessageView()->m_hWnd).top - childRect(videoWindow->m_hWnd).top, 301 - 33);

  // Shrinking hides it; expanding shows it at the video service's size.
  window->SendMessage(talkpane::kMsgToggleVideo);
  EXPECT_FALSE(state().videoShown);
  EXPECT_FALSE(videoWindow->IsWindowVisible());
  window->SendMessage(talkpane::kMsgToggleVideo);
  EXPECT_TRUE(state().videoShown);
  // The height is 397 and no longer 269, because expanding asks the video service for its mode,
  // and the fake still reports 2.
  EXPECT_EQ(childRect(videoWindow->m_hWnd).Height(), 397);

  ASSERT_EQ(room(114), S_OK);
  EXPECT_FALSE(state().videoShown);
  EXPECT_EQ(video->calls.last(), u"CloseVideo"_s);
}

// The video box opens in the window the user has: one too low for a readable chat under the box
// grows downwards from its corner, one the user made larger keeps its size; the message view
// then shows several lines and no bar or box of the window lies over it.
TEST_F(ChannelLectureTest, TheVideoBoxLeavesTheChatReadableUnderIt) {
  // `grows` tells whether the window must become taller to keep the chat readable under the box;
  // where it is false the height must stay exactly as placed.
  struct Case {
    const char* name;
    CRect place;
    WORD videoWidth;
    bool grows;
  };
  const Case cases[] = {
      {"the group window's size with its side bar", CRect(40, 30, 40 + 745, 30 + 550), 320, true},
      {"shrunk to the side bar's minimum", CRect(40, 30, 40 + 745, 30 + 460), 320, true},
      {"the large box in the default size", CRect(40, 30, 40 + 745, 30 + 550), 400, true},
      {"made larger by the user", CRect(40, 30, 40 + 900, 30 + 820), 320, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reopened for each case, because a window that grew for one box would already be tall enough
    // for the next.
    open();
    window->MoveWindow(c.place);
    ASSERT_EQ(room(112, {{u"dwServerIP", 0x0A000001}, {u"dwRoomId", kRoom}, {u"dwTeacherUin", 0}},
                   {{u"btVideoOnOffFlag", 1}}, {{u"wServerPort", 8000}, {u"wWindowWidth", c.videoWidth}}),
              S_OK);
    CRect now;
    window->GetWindowRect(&now);
    // Position and width must survive, so that the window only extends downwards and does not jump
    // under the user's pointer.
    EXPECT_EQ(now.TopLeft(), c.place.TopLeft());
    EXPECT_EQ(now.Width(), c.place.Width());
    if (c.grows)
      EXPECT_GT(now.Height(), c.place.Height());
    else
      EXPECT_EQ(now.Height(), c.place.Height());

    const QTextEdit* text = view();
    // Only the area that can show text counts: the viewport less the document margin at top and
    // bottom. Comparing it with line spacing keeps the check valid for whatever font is in use.
    const int textHeight = text->viewport()->height() - 2 * int(text->document()->documentMargin());
    EXPECT_GE(textHeight, talkpane::kReadableChatLines * text->fontMetrics().lineSpacing());
    const CRect shown = childRect(window->MessageView()->m_hWnd);
    const CRect box = childRect(videoWindow->m_hWnd);
    // Width 320 gives the small box, 269 high, and 400 the large one, 397 high. Making room must
    // come from the window's height, never from a smaller box.
    EXPECT_EQ(box.Height(), c.videoWidth < 395 ? 269 : 397) << "the video box keeps its size";
    EXPECT_EQ(shown.top - box.top, c.videoWidth < 395 ? 301 - 33 : 430 - 33);
    const auto overlap = [](const CRect& a, const CRect& b) {
      // Strict comparisons, so two rectangles that merely touch along an edge do not count as
      // overlapping.
      return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    CChannelDlg::Parts& p = window->GetParts();
    // These are the controls placed below the message view. If the view or the box were laid out
    // too tall for the window, it would run into one of them.
    for (HWND below : {p.quickBar->m_hWnd, p.history.m_hWnd, p.gift.m_hWnd, window->InputBox()->m_hWnd, p.send.m_hWnd,
                       p.speaker.m_hWnd}) {
      EXPECT_FALSE(overlap(shown, childRect(below))) << CWnd::FromHandle(below)->GetDlgCtrlID();
      EXPECT_FALSE(overlap(box, childRect(below))) << CWnd::FromHandle(below)->GetDlgCtrlID();
    }
  }
}

// While the video box is docked the user cannot shrink the window below a readable chat under
// it; once the box is hidden the window shrinks as far as before.
TEST_F(ChannelLectureTest, ShrinkingTheWindowStopsWhereTheChatUnderTheVideoStaysReadable) {
  window->MoveWindow(0, 0, 745, 550);
  ASSERT_EQ(room(112, {{u"dwServerIP", 0x0A000001}, {u"dwRoomId", kRoom}, {u"dwTeacherUin", 0}},
                 {{u"btVideoOnOffFlag", 1}}, {{u"wServerPort", 8000}, {u"wWindowWidth", 320}}),
            S_OK);
  // Measured after the login has made the window grow; this height is the smallest the window may
  // take while the box is shown.
  CRect grown;
  window->GetWindowRect(&grown);
  window->MoveWindow(0, 0, 745, 460);
  // The request for 460 is not refused as a whole but held at the limit, so the window keeps the
  // height it had grown to.
  EXPECT_EQ(window->Widget()->height(), grown.Height());
  const CRect shown = childRect(window->MessageView()->m_hWnd);
  EXPECT_GE(shown.Height(), talkpane::kReadableChatLines * view()->fontMetrics().lineSpacing());
  EXPECT_LE(shown.bottom, childRect(window->InputBox()->m_hWnd).top - 30) << "the quickbar row lies between";

  // Hiding the box has to lift the limit as well; the same request for 460 is then met exactly.
  window->SendMessage(talkpane::kMsgToggleVideo);
  ASSERT_FALSE(state().videoShown);
  window->MoveWindow(0, 0, 745, 460);
  EXPECT_EQ(window->Widget()->height(), 460);
}

// The voice link tells the teacher's own login with a truth value under "dwTeacherUin".
TEST_F(ChannelLectureTest, TheTeachersVoiceLoginOpensTheVideoAsTheTeachers) {
  using lecture::LectureEvent::kVoiceLoggedIn;
  bar->ShowTeacherMode(false);
  // The values are given as DWORDs even under the keys beginning with "bt" and "w";
  // MakeLectureEvent takes them in this form, unlike room(), which sorts them by width.
  const ComPtr<IBaseData> login = lecture::MakeLectureEvent(kVoiceLoggedIn, {{u"dwRoomId", kRoom},
                                                                             {u"dwServerIP", DWORD(0x0A000001)},
                                                                             {u"wServerPort", DWORD(8000)},
                                                                             {u"dwTeacherUin", DWORD(1)},
                                                                             {u"btVideoOnOffFlag", DWORD(0)},
                                                                             {u"wWindowWidth", DWORD(394)},
                                                                             {u"wWindowHeight", DWORD(248)}});
  ASSERT_EQ(window->OnRoomEvt(kVoiceLoggedIn, kGroup, login.get()), S_OK);
  // The fourth value is 1 here and 0 in the listener's login: the truth value is passed on as it
  // is, not looked up as a user number.
  EXPECT_EQ(video->calls.value(0), u"CreateVideoWnd 10.0.0.1 8000 10001 1 50001 7"_s);
  // A teacher's own size is not taken from the login, and the video button stays usable.
  EXPECT_FALSE(video->calls.join(u'\n').contains(u"SetSizeMode"_s)) << video->calls.join(u'\n').toStdString();
  CButtonEx* videoButton = bar->ToolBar() ? bar->ToolBar()->Button(lecture::teachbar::kVideoButton) : nullptr;
  // Stops the test here if the bar has no tool bar or no such button, since the next line would
  // use the null pointer.
  ASSERT_NE(videoButton, nullptr);
  EXPECT_TRUE(videoButton->IsWindowEnabled());
}

TEST_F(ChannelLectureTest, TheSavedFileIsAnAviFileAndAReplacementIsAsked) {
  QTemporaryDir folder;
  QFile existing(folder.filePath(u"taken.avi"_s));
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.close();
  auto& homedeck = *testing_ui::State().homedeck;
  struct Case {
    QString typed;
    HRESULT answer;
    QString stored;
  };
  // ".avi" is added to a bare name, while a name that already contains it, such as lesson.avi.bak,
  // stays as typed. "taken" becomes taken.avi, which exists, so the user is asked; declining gives
  // an empty path, as does a dialog closed without a name.
  const Case cases[] = {
      {folder.filePath(u"lesson"_s), S_OK, folder.filePath(u"lesson.avi"_s)},
      {folder.filePath(u"lesson.avi.bak"_s), S_OK, folder.filePath(u"lesson.avi.bak"_s)},
      {folder.filePath(u"taken"_s), S_OK, folder.filePath(u"taken.avi"_s)},
      {folder.filePath(u"taken"_s), E_FAIL, QString()},
      {QString(), S_OK, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    dialogs.saveAnswer = c.typed;
    // The answer is set for each case, so a refusal does not leak into the next one.
    homedeck.answers[u"ShowMessageBox"_s] = c.answer;
    EXPECT_EQ(window->ChooseRecordFile(), c.stored);
  }
  ASSERT_FALSE(homedeck.boxes.empty());
  // The question names the completed file, taken.avi, and not the typed "taken", because the check
  // for an existing file comes after the extension is added.
  EXPECT_EQ(homedeck.boxes.back().text, u"taken.avi已经存在，要替换它吗？"_s);
  EXPECT_EQ(homedeck.boxes.back().caption, u"另存为"_s);
}

TEST_F(ChannelLectureTest, TheEndOfTheLessonStopsTheRecordingAndLeavesTheButtonDisabled) {
  QTemporaryDir folder;
  dialogs.saveAnswer = folder.filePath(u"lesson.avi"_s);
  // Teaching flag 0 with the own user as teacher is what enables the record button.
  ASSERT_EQ(room(115, {{u"dwTeacherUin", kSelf}}, {{u"btTeachingFlag", 0}}), S_OK);
  ASSERT_TRUE(window->GetParts().record.IsWindowEnabled());
  window->SendMessage(WM_COMMAND, talkpane::kChannelRecordId, 0);
  // The press only starts a worker, whose question for the file is answered on this thread.
  // Waiting has to keep handling events, or the worker would never get its path.
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->Recording(); }, 10000));
  EXPECT_EQ(recorder->starts, 1);
  // The worker marks the recording before the window's thread changes the button's look.
  EXPECT_TRUE(QTest::qWaitFor([&] { return tip(window->GetParts().record) == u"停止录制"_s; }, 10000));
  ASSERT_EQ(room(116), S_OK);
  // The recording ends on the worker too, so the stop count is read only after Recording() has
  // turned false.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Recording(); }, 10000));
  EXPECT_EQ(recorder->stops, 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return tip(window->GetParts().record) == u"录制音视频"_s; }, 10000));
  // Restoring the button's look after the stop must not enable it again, since the lesson that
  // allowed recording is over.
  EXPECT_FALSE(window->GetParts().record.IsWindowEnabled());
}

TEST_F(ChannelLectureTest, AWindowClosingWhileTheWorkerAsksEndsTheWorkerUnanswered) {
  // The path only has to be non-empty: no dialog is ever shown in this test, so it is not used.
  dialogs.saveAnswer = u"/nowhere/lesson.avi"_s;
  ASSERT_EQ(room(115, {{u"dwTeacherUin", kSelf}}, {{u"btTeachingFlag", 0}}), S_OK);
  window->SendMessage(WM_COMMAND, talkpane::kChannelRecordId, 0);
  // No event is handled before the window goes, so the worker's first question is never
  // answered; the window's end must not wait for it.
  close();
  EXPECT_EQ(recorder->starts, 0);
  // An empty request list shows that the question was dropped, not answered late after the window
  // had gone.
  EXPECT_TRUE(dialogs.requests.empty());
}

TEST_F(ChannelLectureTest, AWindowClosedWhileTheWorkersSaveDialogIsOpenReleasesTheWorker) {
  QTemporaryDir folder;
  // A valid answer is prepared on purpose: even though the dialog returns a path, the recorder
  // must not be started for a closed window.
  dialogs.saveAnswer = folder.filePath(u"lesson"_s);
  ASSERT_EQ(room(115, {{u"dwTeacherUin", kSelf}}, {{u"btTeachingFlag", 0}}), S_OK);
  // The session closes the window (the room event of the own user's leaving) while the dialog
  // the worker asked for is open.
  dialogs.whileOpen = [this] { close(); };
  // A mistake here would make the window and its worker wait for each other, which no expectation
  // could report; the guard covers that case.
  const testing_support::HangGuard guard("the window's end waits for the worker it asked for");
  window->SendMessage(WM_COMMAND, talkpane::kChannelRecordId, 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window; }, 10000));
  EXPECT_EQ(dialogs.requests.size(), 1u);
  EXPECT_EQ(recorder->starts, 0);
}

// Runs `step` from inside the modal loop about to start, once a file dialog shows.
void whenFileDialogShows(const std::function<void()>& step) {
  // Runs on each turn of the event loop until the active modal widget is a file dialog, then calls
  // `step` once. It has to be started before the action that opens the dialog, because the
  // dialog's own loop is what runs the later tries. The lambda holds a copy of `step`, so the
  // caller's may be gone by then.
  QTimer::singleShot(0, qApp, [step] {
    if (qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
      step();
    else
      whenFileDialogShows(step);
  });
}

// The same with the program's own save dialog instead of a stand-in: the dialog goes with the
// window it belongs to, the worker's question goes unanswered and nothing is recorded.
TEST_F(ChannelLectureTest, AWindowClosedWhileTheProgramsSaveDialogIsOpenTakesTheDialogAlong) {
  // A null service selects the program's own dialog. The fake that was installed is returned and
  // has to be put back at the end, as the fixture still owns it.
  port::ui::DialogService* standIn = port::ui::SetDialogService(nullptr);
  ASSERT_EQ(room(115, {{u"dwTeacherUin", kSelf}}, {{u"btTeachingFlag", 0}}), S_OK);
  const testing_support::HangGuard guard("the window's end with the save dialog open");
  whenFileDialogShows([this] { close(); });
  window->SendMessage(WM_COMMAND, talkpane::kChannelRecordId, 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window; }, 10000));
  // The dialog must have closed with its window; one left behind would still block input to the
  // application.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(recorder->starts, 0);
  (void)port::ui::SetDialogService(standIn);
}

TEST_F(ChannelLectureTest, JoiningAnotherClassroomAsksAndMovesTheCurrentOne) {
  CChannelDlg other;
  ASSERT_TRUE(other.Create(talkpane::kChannelDlgTemplate, nullptr));
  auto& homedeck = *testing_ui::State().homedeck;
  // Makes a second window the current classroom, so that the event for the first one meets a
  // conflict.
  other.SetCurrentClassroom(&other);
  ASSERT_EQ(room(115, {{u"dwTeacherUin", kOther}}, {{u"btTeachingFlag", 1}}), S_OK);
  ASSERT_EQ(homedeck.boxes.size(), 1u);
  EXPECT_EQ(homedeck.boxes[0].text, u"您正在听课，加入其他课堂会关闭当前课堂，是否继续"_s);
  // The message box fake agrees unless an answer is set, so the classroom moves to the window that
  // received the event.
  EXPECT_EQ(homedeck.GetActiveClassroom(), window.get());

  // Declined: the other window stays the classroom.
  other.SetCurrentClassroom(&other);
  homedeck.answers[u"ShowMessageBox"_s] = E_FAIL;
  // Declining is not a failure of the event: it still returns S_OK, and only the classroom stays
  // where it was.
  ASSERT_EQ(room(115, {{u"dwTeacherUin", kOther}}, {{u"btTeachingFlag", 1}}), S_OK);
  EXPECT_EQ(homedeck.GetActiveClassroom(), &other);
}

TEST_F(ChannelLectureTest, TheQuestionItemsOpenTheAskDialogOrTheQuestionCentre) {
  auto& homedeck = *testing_ui::State().homedeck;
  // 0 opens the ask dialog for the window's group, so 50001 is passed along; 1 opens the question
  // centre, which gets 0 in that place.
  window->SendMessage(talkpane::kMsgOpenQuestion, 0);
  window->SendMessage(talkpane::kMsgOpenQuestion, 1);
  EXPECT_EQ(homedeck.argsOf(u"ShowQuestionDialog"_s),
            (std::vector<QStringList>{{u"0"_s, u"0"_s, u"50001"_s}, {u"1"_s, u"0"_s, u"0"_s}}));
}

// The group session posts the page as 0 or 1, never a text: the dialog opens on that page of
// the window's group, and the window is given back half a second later.
TEST_F(ChannelLectureTest, TheGroupManageMessageOpensThePageItNamesAndDisablesTheWindowAMoment) {
  auto& homedeck = *testing_ui::State().homedeck;
  window->PostMessage(talkpane::kMsgOpenGroupManage, 1);
  // A posted message waits in the queue; advancing by 0 delivers it without letting time pass.
  // Page 1 is thus opened before the message sent next asks for page 0.
  clock->advance(0);
  window->SendMessage(talkpane::kMsgOpenGroupManage, 0);
  EXPECT_EQ(homedeck.argsOf(u"ShowGroupOption"_s),
            (std::vector<QStringList>{{u"1"_s, u"50001"_s, u"0"_s, {}, {}, u"0"_s},
                                      {u"0"_s, u"50001"_s, u"0"_s, {}, {}, u"0"_s}}));
  EXPECT_FALSE(window->IsWindowEnabled());
  // Both messages arrived at the same clock time, so the window is due back 500 ms later: still
  // disabled at 499, enabled at 500.
  clock->advance(499);
  EXPECT_FALSE(window->IsWindowEnabled());
  clock->advance(1);
  EXPECT_TRUE(window->IsWindowEnabled());
}

TEST(ChannelLectureText, ServerAddressesAndGiftNotices) {
  EXPECT_EQ(talkpane::ServerAddressText(0x0A000001), u"10.0.0.1"_s);
  // Byte by byte from the top: C0 is 192, A8 is 168, 0A is 10 and 7F is 127. Four different bytes
  // would reveal a swapped order.
  EXPECT_EQ(talkpane::ServerAddressText(0xC0A80A7F), u"192.168.10.127"_s);
  struct Case {
    QString text;
    DWORD gift;
    LONG count;
    DWORD to;
  };
  const Case cases[] = {
      {u"dwGroupId=50001#dwRoomId=7#dwGiftId=3#nGiftNumber=12#dwSendtoId=10002#"_s, 3, 12, 10002},
      {u"dwGiftId=4#other=9#nGiftNumber=2x#"_s, 4, 2, 0},
      {u"dwGiftId=5#nGiftNumber=6"_s, 5, 0, 0},
      {u"dwGiftId=6#broken#dwSendtoId=1#"_s, 6, 0, 0},
      {QString(), 0, 0, 0},
  };
  // A field counts only when closed by "#", so the unterminated nGiftNumber=6 leaves the count at
  // 0. Unknown keys are skipped and "2x" is read as 2. A part without "=" ends the parsing: after
  // "broken" the receiver stays 0 although dwSendtoId=1 follows. An empty text leaves all three
  // values at 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    const talkpane::GiftNotice notice = talkpane::ParseGiftNotice(c.text);
    EXPECT_EQ(notice.giftId, c.gift);
    EXPECT_EQ(notice.count, c.count);
    EXPECT_EQ(notice.sendTo, c.to);
  }
}

}  // namespace
