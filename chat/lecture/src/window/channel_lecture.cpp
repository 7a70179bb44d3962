#include "window/channel_lecture.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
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

// One question of the worker, waiting for the window's thread.
class HostCall {
 public:
  explicit HostCall(const std::function<void()>& work) : work(work) {}
  void finish() {
    const std::lock_guard guard(m_lock);
    m_done = true;
    m_finished.notify_all();
  }
  void wait() {
    std::unique_lock lock(m_lock);
    m_finished.wait(lock, [this] { return m_done; });
  }
  const std::function<void()>& work;

 private:
  std::mutex m_lock;
  std::condition_variable m_finished;
  bool m_done = false;
};

// The recording worker's questions, answered on the window's thread: each waits in a queue
// that message 11028 works off. Once the window goes the waiting ones are released unanswered
// and no new one is asked, so the worker never waits on a window that will not answer.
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

  // On the window's thread: answers the oldest waiting question.
  void AnswerNext() {
    std::shared_ptr<HostCall> call;
    {
      const std::lock_guard guard(m_lock);
      if (m_calls.empty()) return;
      call = m_calls.front();
      m_calls.pop_front();
    }
    call->work();
    call->finish();
  }
  // On the window's thread, as the window goes.
  void Close() {
    const std::lock_guard guard(m_lock);
    m_closed = true;
    for (const auto& call : m_calls) call->finish();
    m_calls.clear();
  }

 private:
  HWND window() const { return handle.load(); }
  void onWindow(const std::function<void()>& work) {
    auto call = std::make_shared<HostCall>(work);
    {
      const std::lock_guard guard(m_lock);
      if (m_closed) return;
      m_calls.push_back(call);
    }
    if (!::PostMessage(window(), kMsgRunOnWindow, 0, 0)) {
      const std::lock_guard guard(m_lock);
      std::erase(m_calls, call);
      return;
    }
    call->wait();
  }

  CChannelDlg& m_window;
  ChannelLecture& m_lecture;
  std::mutex m_lock;
  std::deque<std::shared_ptr<HostCall>> m_calls;
  bool m_closed = false;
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
  // The worker's questions go unanswered from here on, so it ends.
  static_cast<WindowRecordHost&>(*host).Close();
  worker.reset();
}

void ChannelLecture::AnswerRecordQuestion() { static_cast<WindowRecordHost&>(*host).AnswerNext(); }

void ChannelLecture::PostRecord(HWND window, UINT message, LPARAM lParam) {
  static_cast<WindowRecordHost&>(*host).handle = window;
  worker->Post(message, lParam);
}

}  // namespace talkpane
