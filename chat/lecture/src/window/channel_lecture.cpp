#include "window/channel_lecture.h"

#include <functional>
#include <set>

#include <QFileInfo>

#include "interfaces/audio_device.h"
#include "interfaces/clipvault.h"
#include "interfaces/fauxcam.h"
#include "interfaces/group.h"
#include "interfaces/group_mgr.h"
#include "interfaces/homedeck.h"
#include "interfaces/homedeck_setting.h"
#include "interfaces/room_events.h"
#include "kernel/contacts/contact_util.h"
#include "model/lecture_model.h"
#include "port/messages.h"
#include "port/ui/dialog_service.h"
#include "shared/cs_cmd.h"
#include "teachbar/teach_bar_wnd.h"
#include "tree/room_tree_wnd.h"
#include "window/channel_dlg.h"

using namespace Qt::StringLiterals;
using CsCmd::Service;

namespace talkpane {
namespace {

// Forwards the room events of every group to the window, which keeps its own.
class RoomSink final : public ComObject<RoomSink, SingleThreadCount, IGroupRoomEventSink> {
 public:
  explicit RoomSink(CChannelDlg* window) : m_window(window) {}
  HRESULT OnGroupRoomEvent(DWORD eventId, DWORD group, IBaseData* data) override {
    return m_window ? m_window->OnRoomEvt(eventId, group, data) : 1;
  }
  void Detach() { m_window = nullptr; }

 private:
  ~RoomSink() = default;
  CChannelDlg* m_window;
};

// The recording worker's questions, answered on the window's thread: a call from the worker
// waits there until the window ran it, and does nothing once the window is gone.
class WindowRecordHost final : public RecordHost {
 public:
  WindowRecordHost(CChannelDlg& window, ChannelLecture& lecture) : m_window(window), m_lecture(lecture) {}

  bool WindowAlive() override { return ::IsWindow(window()) != FALSE; }
  LONG RecordRole() override {
    LONG role = kRecordStudent;
    onWindow([&] {
      const lecture::LectureModel* model = m_lecture.tree ? m_lecture.tree->Model() : nullptr;
      if (model && model->Lesson().dwTeacherUin == ContactUtil::GetSelfUin()) role = kRecordTeacher;
    });
    return role;
  }
  QString ChooseRecordFile() override {
    QString path;
    onWindow([&] { path = m_window.ChooseRecordFile(); });
    return path;
  }
  void SetRecordLook(RecordLook look, bool enabled) override {
    onWindow([&] { m_window.SetRecordLook(look, enabled); });
  }
  bool AskInstallComponents() override {
    bool yes = false;
    onWindow([&] { yes = m_window.AskRecordBox(u"系统缺少组件，无法进行录制,是否安装组件？"_s, homedeck::kBoxYesNo); });
    return yes;
  }
  void TellComponentsInstalled() override {
    onWindow([&] { (void)m_window.AskRecordBox(u"组件安装完成！"_s, homedeck::kBoxOk); });
  }
  ComPtr<IClipvaultMgr> Recorder() override {
    ComPtr<IClipvaultMgr> recorder;
    onWindow([&] {
      if (!m_lecture.recorder) m_lecture.recorder = m_lecture.links.recorder();
      recorder = m_lecture.recorder;
    });
    return recorder;
  }

  // Set on the window's thread before each request is queued.
  std::atomic<HWND> handle{nullptr};

 private:
  HWND window() const { return handle.load(); }
  void onWindow(const std::function<void()>& work) {
    const HWND target = window();
    if (target) (void)::SendMessage(target, kMsgRunOnWindow, 0, reinterpret_cast<LPARAM>(&work));
  }

  CChannelDlg& m_window;
  ChannelLecture& m_lecture;
};

// The windows alive now: the current classroom may name a window that has gone.
std::set<const CChannelDlg*>& LiveWindows() {
  static std::set<const CChannelDlg*> windows;
  return windows;
}

}  // namespace

bool IsLiveChannelWindow(const CChannelDlg* window) { return LiveWindows().count(window) != 0; }

QString ServerAddressText(DWORD address) {
  return u"%1.%2.%3.%4"_s.arg(address >> 24 & 0xFF)
      .arg(address >> 16 & 0xFF)
      .arg(address >> 8 & 0xFF)
      .arg(address & 0xFF);
}

GiftNotice ParseGiftNotice(const QString& text) {
  GiftNotice notice;
  QStringView rest(text);
  while (!rest.isEmpty()) {
    const qsizetype equals = rest.indexOf(u'=');
    if (equals < 0) break;
    const qsizetype hash = rest.indexOf(u'#', equals);
    if (hash < 0) break;
    const QStringView key = rest.left(equals);
    // _wtol: leading digits, 0 when there are none.
    const QStringView digits = rest.mid(equals + 1, hash - equals - 1);
    qsizetype end = 0;
    if (end < digits.size() && (digits[end] == u'-' || digits[end] == u'+')) ++end;
    while (end < digits.size() && digits[end].isDigit()) ++end;
    const LONG value = LONG(digits.left(end).toLongLong());
    if (key == u"dwGiftId")
      notice.giftId = DWORD(value);
    else if (key == u"nGiftNumber")
      notice.count = value;
    else if (key == u"dwSendtoId")
      notice.sendTo = DWORD(value);
    rest = rest.mid(hash + 1);
  }
  return notice;
}

LectureLinks ShippedLectureLinks() {
  return {
      .audioDevices = [] { return Service<IAudioDeviceMgr>(); },
      .setting = [] { return Service<IHomedeckSetting>(); },
      .fauxcam = [] { return Service<IFauxcamMgr>(); },
      .recorder = [] { return Service<IClipvaultMgr>(); },
  };
}

ChannelLecture::ChannelLecture(CChannelDlg& window) : links(ShippedLectureLinks()), m_window(window) {
  LiveWindows().insert(&window);
  auto recordHost = std::make_unique<WindowRecordHost>(window, *this);
  host = std::move(recordHost);
  worker = std::make_unique<RecordWorker>(*host);
  auto sink = RoomSink::create(&window);
  (void)CsCmd::RegisterExtension(uuidof<IGroupRoomEventSink>(), nullptr, sink.get());
  roomSink = ComPtr<IUnknown>(static_cast<IGroupRoomEventSink*>(sink.get()));
}

ChannelLecture::~ChannelLecture() {
  LiveWindows().erase(&m_window);
  if (roomSink) {
    auto* sink = static_cast<RoomSink*>(static_cast<IGroupRoomEventSink*>(roomSink.get()));
    sink->Detach();
    (void)CsCmd::UnregisterExtension(uuidof<IGroupRoomEventSink>(), sink);
  }
  // The window is gone by now: the worker's questions go unanswered and it ends.
  worker.reset();
}

void ChannelLecture::PostRecord(HWND window, UINT message, LPARAM lParam) {
  static_cast<WindowRecordHost&>(*host).handle = window;
  worker->Post(message, lParam);
}

}  // namespace talkpane
