#include "window/channel_lecture.h"

#include <any>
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
#include "model/room_event_sink.h"
#include "port/messages.h"
#include "port/ui/dialog_service.h"
#include "shared/cs_cmd.h"
#include "teachbar/teach_bar_wnd.h"
#include "tree/room_tree_wnd.h"
#include "window/channel_dlg.h"

using namespace Qt::StringLiterals;

namespace talkpane {
namespace {

// Forwards the room events of every group to the window, which keeps its own.
using RoomSink = lecture::RoomEventSink<CChannelDlg>;

// One question of the worker for the window's thread. It holds the question and its answer
// itself, so either side may let go first: the window answers it, or releases it unanswered
// as the window goes, even while the question is open.
class HostCall {
 public:
  explicit HostCall(std::function<std::any()> question) : m_question(std::move(question)) {}
  // The window's thread.
  void Answer() { Finish(m_question()); }
  void release() { Finish({}); }
  // The worker's thread: the answer, empty when released unanswered.
  std::any Wait() {
    std::unique_lock lock(m_lock);
    m_finished.wait(lock, [this] { return m_done; });
    return m_answer;
  }

 private:
  void Finish(std::any answer) {
    const std::lock_guard guard(m_lock);
    if (m_done) return;
    m_answer = std::move(answer);
    m_done = true;
    m_finished.notify_all();
  }

  std::function<std::any()> m_question;
  std::mutex m_lock;
  std::condition_variable m_finished;
  bool m_done = false;
  std::any m_answer;
};

// The recording worker's questions, answered on the window's thread: each waits in a queue
// that message 11028 works off. Once the window goes the waiting ones and the open one are
// released unanswered (cancel) and no new one is asked, so the worker never waits on a window
// that will not answer.
class WindowRecordHost final : public RecordHost {
 public:
  WindowRecordHost(CChannelDlg& window, ChannelLecture& lecture) : m_window(window), m_lecture(lecture) {}
  ~WindowRecordHost() override {
    // Released by Close, the worker ends without the window's thread.
    m_orphan.reset();
  }

  bool WindowAlive() override {
    {
      const std::lock_guard guard(m_lock);
      if (m_closed) return false;
    }
    return ::IsWindow(Window()) != FALSE;
  }
  LONG RecordRole() override {
    return Ask<LONG>(
        [this] {
          const lecture::LectureModel* model = m_lecture.tree ? m_lecture.tree->Model() : nullptr;
          return model && model->Lesson().dwTeacherUin == ContactUtil::GetSelfUin(m_window.Services()) ? kRecordTeacher
                                                                                                       : kRecordStudent;
        },
        kRecordStudent);
  }
  QString ChooseRecordFile() override {
    return Ask<QString>([this] { return m_window.ChooseRecordFile(); }, QString());
  }
  void SetRecordLook(RecordLook look, bool enabled) override {
    (void)Ask<bool>(
        [this, look, enabled] {
          m_window.SetRecordLook(look, enabled);
          return true;
        },
        false);
  }
  bool AskInstallComponents() override {
    return Ask<bool>(
        [this] { return m_window.AskRecordBox(u"系统缺少组件，无法进行录制,是否安装组件？"_s, homedeck::kBoxYesNo); },
        false);
  }
  void TellComponentsInstalled() override {
    (void)Ask<bool>([this] { return m_window.AskRecordBox(u"组件安装完成！"_s, homedeck::kBoxOk); }, false);
  }
  ComPtr<IClipvaultMgr> Recorder() override {
    return Ask<ComPtr<IClipvaultMgr>>(
        [this] {
          if (!m_lecture.recorder) m_lecture.recorder = m_lecture.links.recorder();
          return m_lecture.recorder;
        },
        ComPtr<IClipvaultMgr>());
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
      m_open = call;
    }
    call->Answer();
    const std::lock_guard guard(m_lock);
    m_open.reset();
  }
  // On the window's thread, as the window goes.
  void Close() {
    const std::lock_guard guard(m_lock);
    m_closed = true;
    for (const auto& call : m_calls) call->release();
    m_calls.clear();
    if (m_open) m_open->release();
  }
  // Whether a question is open on the window's thread, below the caller.
  bool Answering() {
    const std::lock_guard guard(m_lock);
    return m_open != nullptr;
  }
  // The worker of a window that went while one of its questions was open: joined once that
  // question has returned and the host goes, never from inside the question.
  void Adopt(std::unique_ptr<RecordWorker> worker) { m_orphan = std::move(worker); }

 private:
  HWND Window() const { return handle.load(); }
  template <typename T>
  T Ask(std::function<T()> question, T unanswered) {
    auto call = std::make_shared<HostCall>([question = std::move(question)] { return std::any(question()); });
    {
      const std::lock_guard guard(m_lock);
      if (m_closed) return unanswered;
      m_calls.push_back(call);
    }
    if (!::PostMessage(Window(), kMsgRunOnWindow, 0, 0)) {
      const std::lock_guard guard(m_lock);
      std::erase(m_calls, call);
      return unanswered;
    }
    const std::any answer = call->Wait();
    return answer.has_value() ? std::any_cast<T>(answer) : unanswered;
  }

  CChannelDlg& m_window;
  ChannelLecture& m_lecture;
  std::mutex m_lock;
  std::deque<std::shared_ptr<HostCall>> m_calls;
  std::shared_ptr<HostCall> m_open;
  bool m_closed = false;
  std::unique_ptr<RecordWorker> m_orphan;
};

// The windows alive now: the current classroom may name a window that has gone.
std::set<const CChannelDlg*>& LiveWindows() {
  static std::set<const CChannelDlg*> windows;
  return windows;
}

}  // namespace

bool IsLiveChannelWindow(const CChannelDlg* window) {
  // A window destroyed and waiting to be freed after a nested loop is no classroom any more.
  return LiveWindows().count(window) != 0 && window->GetSafeHwnd();
}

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

LectureLinks ShippedLectureLinks(const ServiceSource& services) {
  return {
      .audioDevices = [services] { return FindService<IAudioDeviceMgr>(services); },
      .setting = [services] { return FindService<IHomedeckSetting>(services); },
      .fauxcam = [services] { return FindService<IFauxcamMgr>(services); },
      .recorder = [services] { return FindService<IClipvaultMgr>(services); },
  };
}

ChannelLecture::ChannelLecture(CChannelDlg& window) : links(ShippedLectureLinks(window.Services())), m_window(window) {
  LiveWindows().insert(&window);
  host = std::make_shared<WindowRecordHost>(window, *this);
  worker = std::make_unique<RecordWorker>(*host);
  auto sink = RoomSink::Make(&window, &CChannelDlg::OnRoomEvt);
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
  // The worker's questions go unanswered from here on, the open one too, so it ends. The window
  // may go from inside one of them (a room event handled while the save dialog is open): the
  // worker is then joined once that question has returned.
  auto& recordHost = static_cast<WindowRecordHost&>(*host);
  recordHost.Close();
  if (recordHost.Answering())
    recordHost.Adopt(std::move(worker));
  else
    worker.reset();
}

void ChannelLecture::AnswerRecordQuestion() {
  // Kept while the question is open: the window, and this lecture with it, may go meanwhile.
  const std::shared_ptr<RecordHost> keep = host;
  static_cast<WindowRecordHost&>(*keep).AnswerNext();
}

void ChannelLecture::PostRecord(HWND window, UINT message, LPARAM lParam) {
  static_cast<WindowRecordHost&>(*host).handle = window;
  worker->Post(message, lParam);
}

}  // namespace talkpane
