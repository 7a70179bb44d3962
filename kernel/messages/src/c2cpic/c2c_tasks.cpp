/*
 * Runs the picture transfers with one peer as two independent queues, sending and receiving, kept
 * together in m_tasks. A send task waits until OnSendData matches it to a list from the peer; a
 * receive task waits for its connection, then sends its own list. FireNext starts at most one task
 * per direction, OnFileEnd settles one file at a time, and EndTask removes the finished task and
 * fires the next. Connections, file components and timers call back through Forwarder objects, and
 * task call-backs carry an id, so that one arriving after its task has gone finds nothing.
 */
#include "c2cpic/c2c_tasks.h"

#include <algorithm>
#include <set>

#include "c2cpic/c2c_log.h"
#include "common/timer.h"
#include "core/msg_log.h"
#include "interfaces/long_connection.h"
#include "interfaces/long_connection_config.h"
#include "interfaces/peer_file_transfer.h"
#include "interfaces/sessions.h"
#include "kernel/messages/picture_names.h"
#include "shared/base_data.h"
#include "shared/buffer.h"

using namespace Qt::StringLiterals;

namespace c2cpic {

namespace {

constexpr WORD kFileListCommand = 15;
// Both timers of a task share its sink, so the id is what tells OnTimer which one fired.
constexpr UINT kDelayTimer = 1;
constexpr UINT kTimeOutTimer = 2;

// An empty pointer means the settings could not be created; Start then treats the task as not
// started.
ComPtr<IBaseData> FileListSettings() {
  ComPtr<IBaseData> settings;
  if (!BaseData::CreateData(settings.Put())) return {};
  (void)settings->SetWord(u"wCmd_SendInfo", kFileListCommand);
  (void)settings->SetWord(u"wSeq_SendInfo", 0);
  (void)settings->SetByte(u"cSubCmd_SendInfo", 0);
  (void)settings->SetBool(u"bNeedEncrpt_SendInfo", FALSE);
  (void)settings->SetBool(u"bNeedReply_SendInfo", FALSE);
  (void)settings->SetByte(u"cPacketNumPerTime_SendInfo", 3);
  (void)settings->SetByte(u"cRetryLimit_SendInfo", 3);
  (void)settings->SetByte(u"cRetryInterval_SendInfo", 1);
  return settings;
}

// Success means only that sending began; the outcome comes later through OnComplete and OnFileEnd.
bool SendFile(IFileSender& sender, const QString& localPath) {
  const BStr path(localPath);
  DWORD reason = FileSendReason::kSuccess;
  return SUCCEEDED(sender.SendFile(path.get(), &reason));
}

}  // namespace

// The count and each length must fit in one byte, so the limits are 255 names and 127 characters
// per name. One name "ab.jpg" has 6 characters and gives 14 bytes: count 1, length 12, then 12
// bytes of text.
QByteArray EncodeFileList(const std::vector<QString>& names) {
  QByteArray out(1, char(names.size()));
  for (const QString& name : names) {
    const QByteArray bytes(reinterpret_cast<const char*>(name.utf16()), name.size() * 2);
    out.append(char(bytes.size()));
    out.append(bytes);
  }
  return out;
}

// On failure names may already hold the entries read so far, so the caller must look at the result
// first. Bytes after the last counted name are ignored.
bool DecodeFileList(const QByteArray& payload, std::vector<QString>& names) {
  names.clear();
  if (payload.isEmpty()) return false;
  // The cast keeps values above 127 positive where char is signed: a count byte of 200 would
  // otherwise read as -56 and the loop would not run.
  const int count = BYTE(payload[0]);
  int at = 1;
  for (int i = 0; i < count; ++i) {
    if (at >= payload.size()) return false;
    const int length = BYTE(payload[at++]);
    // Checked before the text is read. In a 14-byte payload with at = 2, length 12 just fits, 14
    // would run past the end, and 11 cannot be UTF-16.
    if (length % 2 != 0 || at + length > payload.size()) return false;
    names.push_back(QString::fromUtf16(reinterpret_cast<const char16_t*>(payload.constData() + at), length / 2));
    at += length;
  }
  return true;
}

// Forwards the call-backs of a connection, a file sender or receiver, or a task's timers to
// their owner until detached.
class PeerTasks::Forwarder final : public ComObject<Forwarder, SingleThreadCount, ILongConnectionSink, IFileSenderSink,
                                                    IFileReceiverSink, ITimerSink> {
 public:
  // An owner fills only the slots it needs. An empty slot ignores its event, except onRequest,
  // without which the file is refused.
  std::function<void(const BYTE*, DWORD)> onData;
  std::function<void(DWORD)> onEvent;
  std::function<void(DWORD)> onHandShake;
  std::function<HRESULT(const QString&)> onRequest;
  std::function<void()> onProgress;
  // The argument is true for failure, the reverse of a success flag.
  std::function<void(bool)> onEnd;
  std::function<void(UINT)> onTimer;

  // The lambdas hold a bare pointer to the PeerTasks. Clearing them makes late call-backs harmless
  // while a connection, file component or timer still holds this object.
  void Detach() {
    onData = nullptr;
    onEvent = nullptr;
    onHandShake = nullptr;
    onRequest = nullptr;
    onProgress = nullptr;
    onEnd = nullptr;
    onTimer = nullptr;
  }
  // A close is not passed on; receive tasks waiting for that connection end through their
  // time-out.
  HRESULT OnConnectionClosed(ILongConnection*, DWORD) override { return S_OK; }
  HRESULT OnRecvData(ILongConnection*, IBaseData*, const BYTE* data, DWORD length) override {
    const ComPtr<Forwarder> self(this);  // the owner may drop this object from inside
    // The function is copied before the call because the owner may call Detach from inside it,
    // which would destroy the lambda while it runs. The other call-backs do the same.
    if (const auto call = onData) call(data, length);
    return S_OK;
  }
  HRESULT OnConnectionEvent(ILongConnection*, DWORD event, IBaseData*) override {
    const ComPtr<Forwarder> self(this);  // the owner may drop this object from inside
    if (const auto call = onEvent) call(event);
    return S_OK;
  }
  HRESULT OnHandShakeEvent(ILongConnection*, DWORD event, IBaseData*) override {
    const ComPtr<Forwarder> self(this);  // the owner may drop this object from inside
    if (const auto call = onHandShake) call(event);
    return S_OK;
  }
  HRESULT OnTransferStart(IFileSender*) override { return S_OK; }
  HRESULT OnProgress(IFileSender*, DWORD, DWORD, DWORD, DWORD) override { return S_OK; }
  HRESULT OnPaused(IFileSender*) override { return S_OK; }
  HRESULT OnResumed(IFileSender*) override { return S_OK; }
  HRESULT OnComplete(IFileSender*, DWORD result, IBaseData*) override { return end(result); }
  HRESULT OnFileRequest(IFileReceiver*, BSTR name, DWORD, BOOL, DWORD) override {
    const ComPtr<Forwarder> self(this);  // the owner may drop this object from inside
    const auto call = onRequest;
    return call ? call(ToQString(name)) : E_FAIL;
  }
  HRESULT OnProgress(IFileReceiver*, DWORD, DWORD, DWORD, DWORD) override {
    const ComPtr<Forwarder> self(this);  // the owner may drop this object from inside
    if (const auto call = onProgress) call();
    return S_OK;
  }
  HRESULT OnPaused(IFileReceiver*) override { return S_OK; }
  HRESULT OnResumed(IFileReceiver*) override { return S_OK; }
  HRESULT OnComplete(IFileReceiver*, DWORD result, IBaseData*) override { return end(result); }
  HRESULT OnTimer(UINT id) override {
    const ComPtr<Forwarder> self(this);  // the owner may drop this object from inside
    if (const auto call = onTimer) call(id);
    return S_OK;
  }

 private:
  ~Forwarder() = default;
  // Shared by sender and receiver: any result other than kSuccess counts as a failure.
  HRESULT end(DWORD result) {
    const ComPtr<Forwarder> self(this);  // the owner may drop this object from inside
    if (const auto call = onEnd) call(result != FileTransferResult::kSuccess);
    return S_OK;
  }
};

// A send task goes from kNew to kReady when the peer's list names its files, then to kRunning and
// kEnded. A receive task skips kReady, since it needs only a connection.
struct PeerTasks::Task {
  DWORD id = 0;
  bool send = false;
  std::vector<PictureEntry> entries;
  int state = TaskState::kNew;
  // Start fills the sender or the receiver, according to send; the other stays empty.
  ComPtr<IFileSender> sender;
  ComPtr<IFileReceiver> receiver;
  // A receive task has its sink from the moment it is added, because its timers need it; a send
  // task gets one in Start.
  ComPtr<Forwarder> sink;
};

PeerTasks::PeerTasks(DWORD peer, std::shared_ptr<C2CEnvironment> environment)
    : m_peer(peer), m_environment(std::move(environment)) {}

PeerTasks::~PeerTasks() { Close(); }

void PeerTasks::Close() {
  // Detached first, so that nothing raised by Unadvise or Close below comes back into this
  // half-closed object.
  for (auto* slot : {&m_sendSink, &m_receiveSink})
    if (*slot) (*slot)->Detach();
  if (m_sendConnection) {
    (void)m_sendConnection->Unadvise(m_sendSink.get());
    (void)m_sendConnection->Close();
  }
  if (m_receiveConnection) {
    (void)m_receiveConnection->Unadvise(m_receiveSink.get());
    (void)m_receiveConnection->Close();
  }
  m_sendConnection.reset();
  m_receiveConnection.reset();
  m_sendSink.reset();
  m_receiveSink.reset();
  // Moved out so that m_tasks is already empty while the tasks are stopped. Their remaining
  // pictures are dropped without a status report.
  std::vector<std::unique_ptr<Task>> tasks = std::move(m_tasks);
  m_tasks.clear();
  for (auto& task : tasks) StopTask(*task);
}

// The pointer stays valid while m_tasks grows, since each Task is allocated on its own, but not
// after EndTask or Close. Callers must handle null, the normal answer for a task that has already
// ended.
PeerTasks::Task* PeerTasks::FindTask(DWORD id) {
  for (auto& task : m_tasks)
    if (task && task->id == id) return task.get();
  return nullptr;
}

// Needs no connection and starts no timer: the task stays kNew until the peer connects and asks
// for its files.
bool PeerTasks::AddSendTask(std::vector<PictureEntry> entries) {
  if (entries.empty()) return false;
  auto task = std::make_unique<Task>();
  task->id = m_nextId++;
  task->send = true;
  task->entries = std::move(entries);
  m_tasks.push_back(std::move(task));
  return true;
}

bool PeerTasks::AddReceiveTask(std::vector<PictureEntry> entries) {
  if (entries.empty()) {
    Log(2, u"arg parImageInfo GetSize==0"_s);
    return false;
  }
  auto task = std::make_unique<Task>();
  task->id = m_nextId++;
  task->entries = std::move(entries);
  task->sink = Forwarder::Make();
  // The timer lambda captures the id and not the Task pointer, so a timer that fires late looks
  // the task up and finds null.
  const DWORD id = task->id;
  task->sink->onTimer = [this, id](UINT which) { OnTimer(id, which); };
  (void)Timer::SetOnceTimer(kDelayMs, task->sink.get(), kDelayTimer);
  (void)Timer::SetOnceTimer(kTimeOutMs, task->sink.get(), kTimeOutTimer);
  // Queued before anything is started, because FireNext and the connection events find tasks only
  // through m_tasks.
  m_tasks.push_back(std::move(task));
  DWORD state = 0;
  // An open connection is reused at once. If another receive task is running, FireNext leaves this
  // one queued and EndTask starts it later.
  if (m_receiveConnection && SUCCEEDED(m_receiveConnection->GetState(&state)) && state == LongCnnState::kConnected) {
    FireNext(false);
    return true;
  }
  // Success here means only that a connection is on its way; OnReceiveEvent starts the task when
  // it is up.
  if (!OpenReceiveConnection()) {
    Log(2, u"建立长连接失败？！"_s);
    // The caller hears the failure now; the task must not report again later.
    const auto it = std::find_if(m_tasks.begin(), m_tasks.end(), [id](const auto& t) { return t && t->id == id; });
    if (it != m_tasks.end()) {
      StopTask(**it);
      m_tasks.erase(it);
    }
    return false;
  }
  return true;
}

// True also when an earlier attempt is still under way, so several tasks added in a row share one
// connection.
bool PeerTasks::OpenReceiveConnection() {
  Log(3, u"Creating LongConn For Recv"_s);
  DWORD state = 0;
  // A request that failed leaves its connection idle: that one is replaced, not waited for.
  if (m_receiveConnection && SUCCEEDED(m_receiveConnection->GetState(&state)) && state > LongCnnState::kIdle &&
      state < LongCnnState::kConnected)
    return true;
  if (m_receiveConnection) {
    (void)m_receiveConnection->Unadvise(m_receiveSink.get());
    (void)m_receiveConnection->Close();
    m_receiveConnection.reset();
  }
  // The sink outlives a replaced connection and is advised on the next one; only Close drops it.
  if (!m_receiveSink) {
    m_receiveSink = Forwarder::Make();
    m_receiveSink->onEvent = [this](DWORD event) { OnReceiveEvent(event); };
    m_receiveSink->onHandShake = [this](DWORD event) {
      // A handshake step shows that the peer is reacting, so the waiting tasks get their full time
      // again.
      if (event == LongCnnHandShakeEvent::kRequestSent || event == LongCnnHandShakeEvent::kAccepted) RestartTimeOuts();
    };
  }
  ComPtr<ILongConnection> connection = m_environment->CreateConnection(0);
  ComPtr<ILongConnectionConfig> config;
  if (!connection) {
    Log(2, u"CreateLongConnection Failed"_s);
    return false;
  }
  (void)connection->Advise(m_receiveSink.get());
  if (FAILED(connection->GetConfig(config.Put())) || !config) {
    Log(2, u"GetConfig Failed"_s);
    return false;
  }
  (void)config->SetAppGuid(&kPictureApp);
  (void)config->SetApplyType(LongCnnApplyType::kPictureTransfer);
  (void)config->SetTargetUin(m_peer);
  (void)config->SetManualConnect(FALSE);
  (void)config->SetRealtimePreference(TRUE);
  // Stored before Connect, so that an event raised during that call already finds the connection
  // Start needs.
  m_receiveConnection = connection;
  ComPtr<IBaseData> request;
  if (!BaseData::CreateData(request.Put())) return false;
  const char space = 0x20;
  CBuffer handshake(&space, 1);
  (void)request->SetMem(u"buf01_LONGCNN_PROTOCOL_EXT", handshake.GetBuffer());
  if (FAILED(connection->Connect(0, request.get()))) {
    Log(2, u"RequestHandShake Failed"_s);
    return false;
  }
  return true;
}

bool PeerTasks::AcceptConnection(DWORD session) {
  // The previous send connection goes first, even if the new one then fails. Queued send tasks are
  // kept and can be served over the next connection.
  if (m_sendConnection) {
    (void)m_sendConnection->Unadvise(m_sendSink.get());
    (void)m_sendConnection->Close();
    m_sendConnection.reset();
  }
  if (!m_sendSink) {
    m_sendSink = Forwarder::Make();
    m_sendSink->onData = [this](const BYTE* buffer, DWORD size) { OnSendData(buffer, size); };
  }
  ComPtr<ILongConnection> connection = m_environment->CreateConnection(session);
  ComPtr<ILongConnectionConfig> config;
  if (!connection || FAILED(connection->GetConfig(config.Put())) || !config) return false;
  // Both ends name the picture service; without it the connection makes no connectors.
  (void)config->SetApplyType(LongCnnApplyType::kPictureTransfer);
  (void)connection->Advise(m_sendSink.get());
  ComPtr<IBaseData> acceptData;
  // The sink is kept for the next request, so it is taken off a connection that could not be
  // accepted.
  if (!BaseData::CreateData(acceptData.Put()) || FAILED(connection->Accept(0, acceptData.get()))) {
    (void)connection->Unadvise(m_sendSink.get());
    return false;
  }
  // Assigned only after Accept succeeded, so m_sendConnection does not refer to a refused session.
  m_sendConnection = connection;
  return true;
}

void PeerTasks::OnReceiveEvent(DWORD event) {
  // A switched connection only renews the time-outs. The queue is started on kConnected alone.
  if (event == LongCnnEvent::kConnected || event == LongCnnEvent::kSwitched) RestartTimeOuts();
  if (event != LongCnnEvent::kConnected) return;
  Log(3, u"接收图片的长连接建立成功。"_s);
  FireNext(false);
}

void PeerTasks::OnSendData(const BYTE* buffer, DWORD size) {
  if (!buffer) {
    msglog::Write(2, u"DORASSERT", u"其它业务数据？！"_s);
    return;
  }
  Log(3, u"图片发送，收到长连接数据：uBufSize=%1。"_s.arg(size));
  std::vector<QString> names;
  // A list that cannot be read or names nothing is ignored, and the send tasks stay as they were.
  if (!DecodeFileList(QByteArray(reinterpret_cast<const char*>(buffer), int(size)), names) || names.empty()) return;
  for (auto& task : m_tasks) {
    // Only kNew tasks can match, so when two messages carry the same picture, a second list goes
    // to the second task and not to the one already being served.
    if (!task || !task->send || task->state != TaskState::kNew) continue;
    // Every wanted name must belong to the task. With files A, B and C, a list of A and C matches,
    // while A and D does not.
    const bool hasAll = std::all_of(names.begin(), names.end(), [&](const QString& name) {
      return std::any_of(task->entries.begin(), task->entries.end(),
                         [&](const PictureEntry& entry) { return entry.transferName == name; });
    });
    if (!hasAll) continue;
    Log(3, u"找到所属的任务，任务:%1。"_s.arg(task->id));
    // Files the peer did not ask for are removed without a status: in the example above B goes,
    // and A and C are sent in the task's own order.
    std::erase_if(task->entries, [&](const PictureEntry& entry) {
      return std::find(names.begin(), names.end(), entry.transferName) == names.end();
    });
    // Marked even while another send task runs; FireNext then only logs, and EndTask picks this
    // one up later.
    task->state = TaskState::kReady;
    FireNext(true);
    return;
  }
}

void PeerTasks::FireNext(bool send) {
  for (auto& task : m_tasks)
    if (task && task->send == send && task->state == TaskState::kRunning) {
      Log(3, send ? u"还有图片正在发送哦！"_s : u"还有图片正在接收哦！"_s);
      return;
    }
  // A send task must have received its list, while a receive task can start straight from kNew.
  // The first match in m_tasks wins, which keeps the order of adding.
  const int wanted = send ? TaskState::kReady : TaskState::kNew;
  for (auto& task : m_tasks)
    if (task && task->send == send && task->state == wanted) {
      Start(*task);
      return;
    }
}

void PeerTasks::Start(Task& task) {
  Log(3, u"task Start.id:%1, Is SendFile? %2"_s.arg(task.id).arg(task.send ? 1 : 0));
  // A receive task already has the sink its timers use, and that one must stay; only a send task
  // needs a new one here.
  if (!task.sink) task.sink = Forwarder::Make();
  const DWORD id = task.id;
  task.sink->onRequest = [this, id](const QString& name) { return OnFileRequest(id, name); };
  task.sink->onEnd = [this, id](bool failed) { OnFileEnd(id, failed); };
  // Progress of an arriving file renews the time-outs, so a slow transfer is not taken for a dead
  // one.
  if (!task.send) task.sink->onProgress = [this] { RestartTimeOuts(); };
  bool bound = false;
  if (task.send) {
    task.sender = m_environment->CreateSender();
    bound = task.sender && m_sendConnection && SUCCEEDED(task.sender->SetLongConnection(m_sendConnection.get())) &&
            SUCCEEDED(task.sender->Advise(task.sink.get()));
  } else {
    task.receiver = m_environment->CreateReceiver();
    bound = task.receiver && m_receiveConnection &&
            SUCCEEDED(task.receiver->SetLongConnection(m_receiveConnection.get())) &&
            SUCCEEDED(task.receiver->Advise(task.sink.get()));
  }
  if (!bound) Log(2, u"task Start.id:%1, 初始化传送组件失败"_s.arg(task.id));
  // Set before the file or list goes out, so that a FireNext reached meanwhile sees this direction
  // as busy.
  task.state = TaskState::kRunning;
  bool started = false;
  if (bound && task.send) {
    // Only the first file goes out here; AfterReport sends each following one when its predecessor
    // has ended.
    started = !task.entries.empty() && SendFile(*task.sender, task.entries.front().localPath);
  } else if (bound) {
    std::vector<QString> names;
    // A picture that occurs twice is requested once: entries A, A, B give the list A, B. OnFileEnd
    // later settles both A entries together.
    for (const PictureEntry& entry : task.entries)
      if (std::find(names.begin(), names.end(), entry.transferName) == names.end()) names.push_back(entry.transferName);
    const QByteArray payload = EncodeFileList(names);
    const ComPtr<IBaseData> settings = FileListSettings();
    started =
        settings && SUCCEEDED(m_receiveConnection->Send(
                        settings.get(), reinterpret_cast<const BYTE*>(payload.constData()), DWORD(payload.size())));
  }
  if (!started) {
    Log(2, u"task Start.id:%1, 启动发送或接收失败"_s.arg(task.id));
    // A receive task keeps its entries and its timer. RestartTimeOuts skips kEnded, so the
    // time-out fires, reports the pictures as failed and lets the next task start.
    task.state = TaskState::kEnded;
  }
}

HRESULT PeerTasks::OnFileRequest(DWORD id, const QString& name) {
  Task* task = FindTask(id);
  if (!task || task->send) return E_FAIL;
  // Renewed before the name is checked, so a request that is then refused also counts as a sign of
  // life.
  RestartTimeOuts();
  Log(3, u"OnFileRequest, task id:%1, FileName:%2"_s.arg(id).arg(name));
  // Only a name this task asked for is accepted. Entries sharing a name also share the local path,
  // so the first match is enough.
  const auto entry = std::find_if(task->entries.begin(), task->entries.end(),
                                  [&](const PictureEntry& e) { return e.transferName == name; });
  if (entry == task->entries.end()) {
    Log(2, u"OnFileRequest, 没有找到匹配文件名．task id:%1, FileName:%2"_s.arg(id).arg(name));
    return E_FAIL;
  }
  DWORD reason = FileAcceptReason::kSuccess;
  // The local path was built from the content name alone, never from what the peer sends.
  const BStr path(entry->localPath);
  if (FAILED(task->receiver->Accept(nullptr, path.get(), &reason, nullptr))) {
    Log(2, u"Accept fail, task id:%1, FileName:%2"_s.arg(id).arg(name));
    return E_FAIL;
  }
  Log(3, u"Accept Suc, task id:%1, FileName:%2"_s.arg(id).arg(name));
  return S_OK;
}

void PeerTasks::OnFileEnd(DWORD id, bool failed) {
  Task* task = FindTask(id);
  if (!task || task->entries.empty()) {
    Log(2, u"file end without entries, task id:%1"_s.arg(id));
    return;
  }
  // The call-back names no file, so the first entry is taken as the finished one; files must
  // therefore end in entry order. Path and digest are copied because that entry is erased next.
  const QString path = task->entries.front().localPath;
  const QByteArray digest = task->entries.front().digest;
  std::vector<PictureEntry> done;
  // Every entry with the same path is settled by this one file: of A, A, B the end of A reports
  // both A entries and leaves B.
  std::erase_if(task->entries, [&](const PictureEntry& entry) {
    if (entry.localPath != path) return false;
    done.push_back(entry);
    return true;
  });
  // Received bytes count only when they match the picture's content name.
  const bool ok = !failed && (task->send || PictureName::VerifyReceivedFile(path, digest));
  Log(3, u"task id:%1, %2 File, %3."_s.arg(id).arg(task->send ? u"Send"_s : u"Reveive"_s, ok ? u"Suc"_s : u"Failed"_s));
  Report(done, ok ? C2CImageStatus::kDone : C2CImageStatus::kFailed);
  // The id is passed on, not the pointer, because a receiver of the report may have removed the
  // task.
  AfterReport(id);
}

void PeerTasks::AfterReport(DWORD id) {
  Task* task = FindTask(id);
  if (!task) return;
  if (!task->entries.empty()) {
    // A sender goes on with the next file itself. A receiver only waits, since the peer offers the
    // next file unasked.
    if (task->send && task->sender) (void)SendFile(*task->sender, task->entries.front().localPath);
    return;
  }
  task->state = TaskState::kEnded;
  EndTask(id);
}

void PeerTasks::OnTimer(DWORD id, UINT which) {
  Task* task = FindTask(id);
  if (!task) return;
  if (which == kDelayTimer) {
    Log(3, u"task id:%1, Task Delay."_s.arg(id));
    // The entries stay in the task, so each picture reported as delayed can still be reported as
    // done or failed.
    Report(task->entries, C2CImageStatus::kDelayed);
    return;
  }
  // Taken out before reporting, so that a file end arriving during the report finds no entries and
  // cannot report the same pictures twice.
  const std::vector<PictureEntry> remaining = std::move(task->entries);
  task->entries.clear();
  Log(2, u"task id:%1, Task Timeout."_s.arg(id));
  Report(remaining, C2CImageStatus::kFailed);
  EndTask(id);
}

// The time-out stands for a transfer that stopped: while the connection is being made or the
// file arrives, however slowly, each step the peer takes gives the waiting tasks their full time
// again.
void PeerTasks::RestartTimeOuts() {
  // Queued receive tasks are renewed too, because they wait behind the running one. With 30
  // seconds allowed, a step at second 29 moves the failure to second 59. The delay timer is left
  // alone.
  for (auto& task : m_tasks)
    if (task && !task->send && task->sink && task->state != TaskState::kEnded) {
      (void)Timer::KillTimer(task->sink.get(), kTimeOutTimer);
      (void)Timer::SetOnceTimer(kTimeOutMs, task->sink.get(), kTimeOutTimer);
    }
}

void PeerTasks::Report(const std::vector<PictureEntry>& entries, BYTE status) {
  ComPtr<IBaseArray> statuses;
  // With no entries, the status sinks are not called at all.
  if (entries.empty() || !BaseData::CreateArray(statuses.Put())) return;
  for (const PictureEntry& entry : entries) {
    ComPtr<IBaseData> item;
    // An entry whose record cannot be created is left out; the others are still reported.
    if (FAILED(statuses->CreateData(item.Put())) || !item) continue;
    (void)item->SetGuid(u"guid", entry.guid);
    (void)item->SetStr(u"strSaveFileName", BaseData::Wide(entry.localPath));
    (void)item->SetByte(u"cImageStatus", status);
    (void)item->SetBool(u"bSuccessful", status == C2CImageStatus::kDone ? TRUE : FALSE);
  }
  m_environment->ReportStatus(m_peer, statuses.get());
}

// Reports nothing and clears the entries, so a caller that owes the user a status must call Report
// first.
void PeerTasks::StopTask(Task& task) {
  if (task.sink) {
    // Detached before the timer and the file components are released, so none of them can call
    // into the task while it is being taken apart.
    task.sink->Detach();
    (void)Timer::KillTimer(task.sink.get(), 0);
  }
  // A sender or receiver exists only after Start, which makes the sink first, so there is a sink
  // to unadvise.
  if (task.sender) (void)task.sender->Unadvise(task.sink.get());
  if (task.receiver) (void)task.receiver->Unadvise(task.sink.get());
  task.sender.reset();
  task.receiver.reset();
  task.entries.clear();
}

void PeerTasks::EndTask(DWORD id) {
  const auto it =
      std::find_if(m_tasks.begin(), m_tasks.end(), [id](const auto& task) { return task && task->id == id; });
  if (it == m_tasks.end()) {
    Log(2, u"找不到Task？！"_s);
    return;
  }
  // Ownership moves to a local before the erase, so the task lives through StopTask and its send
  // flag can still be read for FireNext.
  std::unique_ptr<Task> task = std::move(*it);
  m_tasks.erase(it);
  Log(3, task->send ? u"send task end, task id:%1"_s.arg(id) : u"recv task end, task id:%1"_s.arg(id));
  StopTask(*task);
  // A list the peer sent while this task ran made the next task ready: it goes now.
  Log(3, u"try to fire next task"_s);
  // Only the direction that became free is tried; the other has its own running task.
  FireNext(task->send);
}

}  // namespace c2cpic
