// A teaching bar of group 500 for the own user 10001 on a recording group window, over fakes
// of the video service, the video client, the main-window settings and the group (whose
// video and take-over requests are recorded). A test core takes the bar's sink registrations.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include "common/vec_sink.h"
#include "interfaces/fauxcam.h"
#include "interfaces/room_events.h"
#include "interfaces/video_center.h"
#include "lookkit/button_ex.h"
#include "port/messages.h"
#include "port/ui/winuser.h"
#include "shared/base_data.h"
#include "teachbar/teach_bar_ids.h"
#include "teachbar/teach_bar_wnd.h"
#include "teachbar/teach_tool_bar.h"
#include "testing/core/test_core.h"
#include "testing/stubs/fake_tonejack.h"
#include "testing/stubs/group_stubs.h"
#include "testing/stubs/homedeck_setting_stubs.h"
#include "testing/ui/recording_window.h"

namespace teachbar_testing {

using namespace lecture::teachbar;
using namespace Qt::StringLiterals;

inline constexpr DWORD kGroup = 500;
// The teacher in teach() and the manager in makeManager(). Other Uins are strangers to the fixture
// unless a test enters them in names or managers.
inline constexpr DWORD kSelf = 10001;
inline constexpr DWORD kRoom = 3;

// Every call as text, "Name a b c".
class FakeFauxcam final : public ComObject<FakeFauxcam, SingleThreadCount, IFauxcamMgr> {
 public:
  QStringList calls;
  LONG zoomed = 0;

  HRESULT CreateVideoWnd(HWND, HWND*, BSTR, LONG, DWORD, LONG, DWORD, DWORD) override {
    return Call(u"CreateVideoWnd");
  }
  HRESULT StartVideo() override { return Call(u"StartVideo"); }
  HRESULT CloseVideo() override { return Call(u"CloseVideo"); }
  // Image traffic is accepted without a record, so calls holds just the control calls and a test
  // can compare it whole.
  HRESULT OnRecvImage(const BYTE*, DWORD) override { return S_OK; }
  HRESULT StopVideo() override { return Call(u"StopVideo"); }
  HRESULT SetCaptureSize(LONG mode, LONG width, LONG height) override {
    return Call(u"SetCaptureSize", {mode, width, height});
  }
  HRESULT SelectRegion() override { return Call(u"SelectRegion"); }
  HRESULT ApplyCaptureFormat() override { return Call(u"ApplyCaptureFormat"); }
  HRESULT SetSizeMode(LONG mode, LONG width, LONG height) override {
    return Call(u"SetSizeMode", {mode, width, height});
  }
  HRESULT GetSizeMode(LONG*) override { return Call(u"GetSizeMode"); }
  HRESULT OpenZoom() override { return Call(u"OpenZoom"); }
  HRESULT CloseZoom() override { return Call(u"CloseZoom"); }
  HRESULT OnLocalImage(const BYTE*, DWORD) override { return S_OK; }
  HRESULT ZoomClosed() override { return Call(u"ZoomClosed"); }
  HRESULT SetTeacher(LONG teacher) override { return Call(u"SetTeacher", {teacher}); }
  HRESULT StopPreview(LONG) override { return Call(u"StopPreview"); }
  // The answer comes from zoomed, which a test sets beforehand, and the question itself is not
  // recorded.
  HRESULT IsZoomed(LONG* out) override {
    *out = zoomed;
    return S_OK;
  }
  HRESULT SetRecording(LONG) override { return S_OK; }
  HRESULT OnRecordImage(LONG, const BYTE*, LONG) override { return S_OK; }

 private:
  // Joins the name and the values with blanks: SetCaptureSize with 1, 320 and 240 is recorded as
  // "SetCaptureSize 1 320 240". Each recorded call succeeds.
  HRESULT Call(const char16_t* name, std::initializer_list<LONG> values = {}) {
    QString text = QString::fromUtf16(name);
    for (LONG value : values) text += u' ' + QString::number(value);
    calls.push_back(text);
    return S_OK;
  }
  // Private, so the fake cannot be a local variable or a plain member; it is created through
  // Make() and held by ComPtr.
  ~FakeFauxcam() = default;
};

// Only ClearImages succeeds, and it is counted. The other calls answer E_NOTIMPL, so a bar that
// comes to need one of them meets a failure instead of a silent success.
class FakeVideoCenter final : public ComObject<FakeVideoCenter, SingleThreadCount, DispatchStub<IVideoCenter>> {
 public:
  int flushes = 0;
  HRESULT Reserved(LONG, LONG) override { return E_NOTIMPL; }
  HRESULT LoginSrv() override { return E_NOTIMPL; }
  HRESULT SetSrvInfo(BSTR, LONG, DWORD, DWORD, DWORD) override { return E_NOTIMPL; }
  HRESULT ConnectToSrv(BSTR, LONG, DWORD, DWORD, LONG) override { return E_NOTIMPL; }
  HRESULT DisConnect() override { return E_NOTIMPL; }
  HRESULT SendRequest(IBaseData*, IProtocolParseBase*, ICSReplySink*, LONG) override { return E_NOTIMPL; }
  HRESULT RaiseNetbroken(LONG) override { return E_NOTIMPL; }
  HRESULT OnRecvPacket(WORD, IBaseData*, LONG, LONG) override { return E_NOTIMPL; }
  HRESULT PushImage(const BYTE*, DWORD) override { return E_NOTIMPL; }
  HRESULT ClearImages() override {
    ++flushes;
    return S_OK;
  }

 private:
  ~FakeVideoCenter() = default;
};

// "FauxcamSize": what GetVideoWindowSize answers, and every write.
class FakeVideoSetting final
    : public ComObject<FakeVideoSetting, SingleThreadCount, testing_stubs::HomedeckSettingStub> {
 public:
  DWORD stored = 1;
  std::vector<DWORD> writes;
  HRESULT GetVideoWindowSize(DWORD* size) override {
    *size = stored;
    return S_OK;
  }
  // A write also becomes the next answer of GetVideoWindowSize, as with a real setting. The list
  // of writes keeps repeated values, so a needless second write shows up.
  HRESULT SetVideoWindowSize(DWORD size) override {
    writes.push_back(size);
    stored = size;
    return S_OK;
  }

 private:
  ~FakeVideoSetting() = default;
};

// The group's managers, and the video and take-over requests as text with their call-backs.
class FakeTeachGroup final : public ComObject<FakeTeachGroup, SingleThreadCount, testing_stubs::GroupStub> {
 public:
  std::set<DWORD> managers;
  QStringList requests;
  ComPtr<IGroupRequestCallback> lastCallback;
  HRESULT answer = S_OK;

  // Nobody is reported as owner, so in these tests a manager's right can come only from the
  // managers set.
  HRESULT GetMemberRole(DWORD uin, BOOL* admin, BOOL* owner) override {
    *admin = managers.contains(uin);
    *owner = FALSE;
    return S_OK;
  }
  HRESULT VideoSizeNotify(DWORD room, BYTE type, WORD width, WORD height, IGroupRequestCallback* callback) override {
    return Record(u"VideoSizeNotify %1 %2 %3 %4"_s.arg(room).arg(type).arg(width).arg(height), callback);
  }
  HRESULT VideoOnOffNotify(DWORD room, BYTE onOff, BYTE type, WORD width, WORD height,
                           IGroupRequestCallback* callback) override {
    // The order is room, on or off, type, width, height: room 3 switched on with type 2 at 320 by
    // 240 reads "VideoOnOffNotify 3 1 2 320 240".
    return Record(u"VideoOnOffNotify %1 %2 %3 %4 %5"_s.arg(room).arg(onOff).arg(type).arg(width).arg(height), callback);
  }
  HRESULT AdmTakeOverLesson(DWORD room, IGroupRequestCallback* callback) override {
    return Record(u"AdmTakeOverLesson %1"_s.arg(room), callback);
  }

 private:
  // The request is recorded even if answer is set to a failure, so a test can tell a refused
  // request from one that was never made. Only the latest call-back is kept; a test with two
  // requests under way has to take the first one out in between.
  HRESULT Record(const QString& request, IGroupRequestCallback* callback) {
    requests.push_back(request);
    lastCallback = ComPtr<IGroupRequestCallback>(callback);
    return answer;
  }
  ~FakeTeachGroup() = default;
};

class TeachBarFixture : public ::testing::Test {
 protected:
  // The members, the bar among them, are built before this body runs, but the bar gets its window
  // only in SetUp. The parent is therefore already placed and visible by then.
  TeachBarFixture() {
    groupWindow.MoveWindow(0, 0, 500, 300);
    groupWindow.ShowWindow(SW_SHOW);
  }

  // Fatal assertions need a function returning void, so these checks cannot stand in the
  // constructor. The core comes first because the bar registers its sinks there, and the tool bar
  // is checked before tool() dereferences it.
  void SetUp() override {
    ASSERT_TRUE(core.started());
    ASSERT_TRUE(bar.Create(&groupWindow, CRect(160, 60, 374, 84)));
    ASSERT_NE(bar.ToolBar(), nullptr);
    bar.SetGroupId(kGroup);
    tool().SetRoomId(kRoom);
  }

  // The links capture the fixture and read its members at each call, so a test can switch a
  // service off or add a name after the bar has been built. A Uin without an entry is named by its
  // number, 77 as "77"; contains() is asked first because names[uin] would insert an empty name.
  TeachBarLinks Links() {
    TeachBarLinks links;
    links.selfUin = [] { return kSelf; };
    links.contactName = [this](DWORD uin) { return names.contains(uin) ? names[uin] : QString::number(uin); };
    links.group = [this](DWORD number) { return hasGroup && number == kGroup ? ComPtr<IGroup>(group.get()) : nullptr; };
    links.fauxcam = [this] { return hasFauxcam ? ComPtr<IFauxcamMgr>(fauxcam.get()) : nullptr; };
    links.videoCenter = [this] { return ComPtr<IVideoCenter>(center.get()); };
    links.setting = [this] { return ComPtr<IHomedeckSetting>(setting.get()); };
    links.music = [this] { return hasMusic ? ComPtr<ITonejackMgr>(music.get()) : nullptr; };
    return links;
  }

  CTeachToolBar& tool() { return *bar.ToolBar(); }
  CButtonEx* button(UINT id) { return tool().Button(id); }
  // A button that does not exist counts as disabled. Where the difference matters, text() and
  // tip() answer "(none)" for a missing one.
  bool enabled(UINT id) {
    CButtonEx* b = button(id);
    return b && b->IsWindowEnabled();
  }
  QString text(UINT id) { return button(id) ? button(id)->GetWindowText() : u"(none)"_s; }
  QString tip(UINT id) {
    CButtonEx* b = button(id);
    return b ? b->GetToolTipCtrl().GetToolText(b) : u"(none)"_s;
  }
  // Sends a real mouse press and release at a point inside the button, so its own click handling
  // runs. A failed assertion leaves only this helper, and the calling test goes on.
  void click(UINT id) {
    ASSERT_NE(button(id), nullptr) << id;
    QTest::mouseClick(button(id)->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
  }
  void makeManager() { group->managers.insert(kSelf); }
  // A teacher's bar: the own user teaches.
  void teach() {
    // The mode is switched first and tool() asked for afterwards, so the Uin reaches the tool bar
    // that the teacher's mode has set up.
    bar.ShowTeacherMode(true);
    tool().SetTeacherUin(kSelf);
  }

  // Raises a room event through every registered room-event sink; the answers in order.
  std::vector<HRESULT> raise(DWORD event, DWORD number, IBaseData* data) {
    std::vector<HRESULT> answers;
    for (IGroupRoomEventSink* sink : CVecSink<IGroupRoomEventSink>())
      answers.push_back(sink->OnGroupRoomEvent(event, number, data));
    return answers;
  }
  // The three lists differ in the type a value is stored as, since the bar reads each field by its
  // type. Values are cut to that type: 300 given as a byte is stored as 44. The event goes out for
  // kGroup, and exactly one sink is expected to hear it; with none, the result is E_FAIL.
  HRESULT room(DWORD event, std::initializer_list<std::pair<const char16_t*, DWORD>> dwords = {},
               std::initializer_list<std::pair<const char16_t*, DWORD>> bytes = {},
               std::initializer_list<std::pair<const char16_t*, DWORD>> words = {}) {
    ComPtr<IBaseData> data;
    EXPECT_TRUE(BaseData::CreateData(data.Put()));
    for (const auto& [key, value] : dwords) (void)data->SetDword(reinterpret_cast<LPCWSTR>(key), value);
    for (const auto& [key, value] : bytes) (void)data->SetByte(reinterpret_cast<LPCWSTR>(key), BYTE(value));
    for (const auto& [key, value] : words) (void)data->SetWord(reinterpret_cast<LPCWSTR>(key), WORD(value));
    const std::vector<HRESULT> answers = raise(event, kGroup, data.get());
    EXPECT_EQ(answers.size(), 1u);
    return answers.empty() ? E_FAIL : answers.front();
  }

  // What the group window received, as text: "WM_COMMAND 120008", "2032 2", ...
  QStringList received() const {
    QStringList out;
    for (const auto& m : groupWindow.messages)
      out.push_back(m.id == WM_COMMAND ? u"WM_COMMAND %1"_s.arg(m.wParam) : u"%1 %2"_s.arg(m.id).arg(m.wParam));
    return out;
  }

  // The order of these members matters: the bar is declared last and so destroyed first, while the
  // window, the fakes and the core it uses still exist.
  testing_core::TestCore core{{}};
  ComPtr<FakeFauxcam> fauxcam = FakeFauxcam::Make();
  ComPtr<FakeVideoCenter> center = FakeVideoCenter::Make();
  ComPtr<FakeVideoSetting> setting = FakeVideoSetting::Make();
  ComPtr<FakeTeachGroup> group = FakeTeachGroup::Make();
  ComPtr<testing_stubs::FakeTonejack> music = testing_stubs::FakeTonejack::Make();
  std::map<DWORD, QString> names;
  // Setting one of these to false makes its link answer null, as if the service were not there.
  bool hasGroup = true;
  bool hasFauxcam = true;
  bool hasMusic = true;
  testing_ui::RecordingWindow groupWindow{{WM_COMMAND, kMsgBarResized, kMsgPopOutVideo, kMsgVideoSizeSet}};
  CTeachBarWnd bar{Links()};
};

}  // namespace teachbar_testing
