/*
 * Carries a transfer from the handed-in task to the final report, whatever the derived job puts on
 * the wire. Start builds a list of candidate servers, and Connect works through it with NextServer
 * until a connection stands or the list is empty. SendRequest then opens the exchange, and replies
 * come back through the link object to OnRecv and on to OnRecvPacket. An ending goes through the
 * derived OnJobEnd, which must call Stop before Report, because the owner may start the next task
 * from inside the report. Three timers watch the connect, the silence during a transfer and the
 * idle connection kept afterwards.
 */
#include "group_pic_job.h"

#include "common/timer.h"
#include "core/msg_log.h"
#include "interfaces/host_resolver.h"
#include "interfaces/server_list.h"
#include "kernel/web/contact_queries.h"
#include "network/net_helper.h"
#include "network/socket_base.h"
#include "network/socket_factory.h"
#include "network/socket_sink_object.h"
#include "pictures/group_pic_record.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/misc_util.h"
#include "shared/owner_sinks.h"
#include "storage/config.h"

using namespace Qt::StringLiterals;

namespace grouppic {

namespace {

constexpr BYTE kPictureServerList = 6;
constexpr UINT kConnectDottedMs = 5000;
constexpr UINT kConnectResolveMs = 60000;

// StringToIP answers 0xFFFFFFFF for text that is no address, so such a host counts as a name to be
// looked up.
bool IsDotted(const QString& host) { return UtilNetWorkHelper::StringToIP(host) != 0xFFFFFFFFu; }

// Whether the host resolver already holds an address for the name.
bool IsResolved(const ServiceSource& services, const QString& host) {
  const auto resolver = FindService<IHostResolver>(services);
  ComPtr<IBuffer> name;
  ComPtr<IBuffer> address;
  // Without a resolver or a buffer the name counts as unresolved, which gives the connect the
  // longer time limit.
  if (!resolver || !BaseData::CreateBuffer(name.Put())) return false;
  (void)name->SetData(reinterpret_cast<const BYTE*>(host.utf16()), DWORD(host.size() * 2));
  // A successful call is not enough: the address must be there as well.
  return SUCCEEDED(resolver->GetCachedAddress(name.get(), address.Put())) && address;
}

// The part before the first colon: "host:8000" gives "host", and an entry without a colon comes
// back whole.
QString HostOf(const QString& entry) { return entry.section(u':', 0, 0); }

}  // namespace

// The connector's and the connection's call-backs; forwards to the job until detached. The
// job's sockets call it on the main thread only.
class JobLink final : public SocketSinkObject<JobLink, SingleThreadCount, VConnectTCPSink, VTCPSocketSink> {
 public:
  explicit JobLink(GroupPicJob* job) : m_job(job) {}
  // Called when the job dies. Sockets may still hold references to this object, and their later
  // calls must find no job.
  void Detach() { m_job = nullptr; }
  void OnConnect(LPCWSTR error, VTCPSocket* stream) override {
    if (m_job) m_job->OnConnectResult(error, stream);
  }
  void OnSend(LPCWSTR) override {
    if (m_job) m_job->OnWritable();
  }
  void OnRecv(LPCWSTR error, int length, const BYTE* data, BOOL* handled) override {
    // Marked as handled even after Detach, so the answer to the socket does not depend on the job
    // being there.
    if (handled) *handled = TRUE;
    if (m_job) m_job->OnRecv(error, length, data);
  }
  void OnClose(LPCWSTR) override {
    if (m_job) m_job->OnClose();
  }

 private:
  ~JobLink() override = default;
  GroupPicJob* m_job;
};

GroupPicJob::GroupPicJob(const ServiceSource& services, GroupPicJobOwner& owner, const char16_t* logTag)
    : m_services(services),
      m_codec(services),
      m_owner(owner),
      m_tag(logTag),
      m_link(JobLink::Make(this)),
      m_timer(OwnerTimerSink<GroupPicJob>::Make(this, &GroupPicJob::OnTimer)) {}

// The link and the timer sink are detached first, because both hold a plain pointer to this job
// and are reference counted, so they can outlive it. Closing the sockets afterwards cannot call
// into a half-destroyed job.
GroupPicJob::~GroupPicJob() {
  m_link->Detach();
  m_timer->Detach();
  (void)Timer::KillTimer(m_timer.get(), 0);
  DropConnector();
  ReleaseConnection(true);
}

void GroupPicJob::Log(LONG level, const QString& text) const { msglog::Write(level, m_tag, text); }

QString GroupPicJob::CookieText() const { return u"dwCookie[%1]"_s.arg(m_task ? m_task->cookie : 0); }

// Restarts the timer if it is running. The number also goes into m_armed, without which OnTimer
// would ignore the tick.
void GroupPicJob::StartTimer(UINT id, UINT ms) {
  (void)Timer::KillTimer(m_timer.get(), id);
  (void)Timer::SetOnceTimer(ms, m_timer.get(), id);
  m_armed.insert(id);
}

void GroupPicJob::KillTimer(UINT id) {
  (void)Timer::KillTimer(m_timer.get(), id);
  m_armed.erase(id);
}

// Puts the counters, the buffer and all three timers back to the idle state. The task and the
// sockets stay as they are.
void GroupPicJob::ResetTransfer() {
  m_buffer.clear();
  for (UINT id : {kTimerConnect, kTimerNoData, kTimerCloseTcp}) KillTimer(id);
  m_fill = m_sendPos = m_fileLength = m_transferred = 0;
}

// A partly accepted packet counts as a failure; the remaining bytes are not sent later.
bool GroupPicJob::SendPacket(const CBuffer& packet) {
  if (!m_connection || packet.IsEmpty()) return false;
  const int length = int(packet.GetSize());
  return m_connection->Send(packet.GetData(), length) == length;
}

// On false the refused task is destroyed on return, as it was passed by value. A null task is
// accepted and starts nothing.
bool GroupPicJob::Start(std::unique_ptr<GroupPicTask> task) {
  if (m_working) {
    Log(2, u"dwCookie[%1] Error Start Fail IsWorking"_s.arg(task ? task->cookie : 0));
    return false;
  }
  m_task = std::move(task);
  ++m_generation;
  if (!m_task) return true;
  if (!m_codec.Init(m_task->appType, m_task->groupType, m_task->group)) {
    Log(2, CookieText() + u" m_pGroupPicCodec Init Fail,ERROR"_s);
    // Set although nothing runs yet: Stop returns early for an idle job and would leave a
    // connection kept from the last transfer open.
    m_working = true;
    OnJobEnd(GroupPicEnd::kConnection, u"Init GroupPicCodec Fail"_s);
    return true;
  }
  m_working = true;
  // A connection kept from the last transfer has its close timer running; left armed, it would cut
  // the connection in the middle of this one.
  for (UINT id : {kTimerConnect, kTimerNoData, kTimerCloseTcp}) KillTimer(id);
  BuildServerList();
  Connect();
  return true;
}

// Fills m_servers in the order of trying: the task's own server or else the matching entries of
// the server list, then two of four configured names drawn at random, then three fixed ones.
void GroupPicJob::BuildServerList() {
  m_servers.clear();
  m_firstFailure = false;
  if (m_task->serverIp != 0) {
    const QString ip = UtilNetWorkHelper::IPToString(m_task->serverIp);
    m_servers << u"%1:%2"_s.arg(ip).arg(m_task->serverPort);
    Log(2, CookieText() + u" Dest Post IP[%1]"_s.arg(ip));
  } else {
    const auto lists = FindService<IServerListMgr>(m_services);
    ComPtr<IBaseArray> list;
    UINT count = 0;
    if (lists && SUCCEEDED(lists->GetServerList(kPictureServerList, list.Put())) && list &&
        SUCCEEDED(list->GetCount(&count))) {
      const BYTE own = ContactUtil::GetSelfNetType(m_services);
      for (UINT i = 0; i < count; ++i) {
        ComPtr<IBaseData> entry;
        BYTE kind = 0;
        // Only entries whose cNetType is 1 are used; unreadable ones are passed over.
        if (FAILED(list->GetData(i, entry.Put())) || !entry || FAILED(entry->GetByte(u"cNetType", &kind)) || kind != 1)
          continue;
        DWORD ip = 0;
        WORD port = 0;
        BYTE netType = 0;
        (void)entry->GetDword(u"dwServerIp", &ip);
        (void)entry->GetWord(u"wServerPort", &port);
        (void)entry->GetByte(u"wServerNetWorkType", &netType);
        const QString text = UtilNetWorkHelper::IPToString(ip);
        Log(2, u"send pic ip[%1]=%2,port=%3,networkType=%4"_s.arg(i).arg(text).arg(port).arg(netType));
        // Network type 0 fits everyone, another value only a user whose own type is the same.
        if (netType == 0 || netType == own) {
          Log(2, u"select send pic ip=%1,port=%2,networkType=%3"_s.arg(text).arg(port).arg(netType));
          m_servers << u"%1:%2"_s.arg(text).arg(port);
        }
      }
    }
  }
  QStringList scratch;
  for (const char16_t* key : {u"Group_FileServer1", u"Group_FileServer2", u"Group_FileServer3", u"Group_FileServer4"})
    scratch << DOR::LoadStringW(QString::fromUtf16(key));
  // Stops with two names left, so two of the four are taken and the load is spread over them.
  while (scratch.size() > 2) {
    const int n = int(scratch.size());
    // Scales the number to an index: 16000 with four names gives 16000 * 4 / 32767 = 1.95, so
    // index 1. The value 32767 would give 4, one past the end, and is brought back to 3.
    int index = int(double(MiscUtil::MakeUniqueId()) * n / 32767.0);
    if (index >= n) index = n - 1;
    m_servers << scratch.takeAt(index);
  }
  for (const char16_t* key : {u"Group_FileServerHardcode", u"Group_FileServerHardcode2", u"Group_FileServerrj"})
    m_servers << DOR::LoadStringW(QString::fromUtf16(key));
  // Keys missing from the configuration give empty texts, which name no server.
  m_servers.removeAll(QString());
}

// The sink goes before Close, so closing cannot report a result to the job. The null pointer at
// the end makes a second call do nothing.
void GroupPicJob::DropConnector() {
  if (!m_connector) return;
  m_connector->RemoveSink(m_link.get());
  m_connector->Close();
  m_connector->Release();
  m_connector = nullptr;
}

// Gives back the job's reference. Without close the socket is only let go, as after the server has
// closed it or when a new connection replaces it.
void GroupPicJob::ReleaseConnection(bool close) {
  if (!m_connection) return;
  m_connection->RemoveSink(m_link.get());
  if (close) m_connection->Close();
  m_connection->Release();
  m_connection = nullptr;
}

// Reuses a valid connection, or else tries the first server of the list. It is called again after
// each failed attempt, and the empty list is what ends that chain.
void GroupPicJob::Connect() {
  if (m_connection && m_connection->IsValid()) {
    QString address;
    UINT port = 0;
    if (m_connection->GetPeerName(address, port)) m_servers.prepend(u"%1:%2"_s.arg(address).arg(port));
    Log(2, CookieText() + u" ReuseTCP,To Request Send Pic"_s);
    // SendRequest can fail and end the job, and the owner may start another task inside that
    // report. m_working is then true again but for a different transfer, which only the generation
    // shows. As members are read after the call, the job must not be destroyed within the report.
    const DWORD generation = m_generation;
    SendRequest();
    if (m_working && generation == m_generation) StartTimer(kTimerNoData, kNoDataMs);
    return;
  }
  if (m_servers.isEmpty()) {
    Log(2, CookieText() + u" m_arSvrList.size=0,Job Over,Fail"_s);
    OnJobEnd(GroupPicEnd::kConnection, QString());
    return;
  }
  DropConnector();
  // The user's proxy settings hold here as for the chat connection.
  if (!Network::CreateConnectTCP(0, &m_connector) || !m_connector) {
    m_connector = nullptr;
    Log(2, CookieText() + u" CreateConnectTCP,Job Over,Fail"_s);
    OnJobEnd(GroupPicEnd::kConnection, QString());
    return;
  }
  const QString entry = m_servers.first();
  tagConnectParam param;
  param.host = HostOf(entry);
  // Text without a port gives 0.
  param.port = entry.section(u':', 1).toUInt();
  param.combine = 1;
  param.lengthOffset = 3;
  param.lengthKind = 6;
  param.networkOrder = 1;
  Log(2, CookieText() + u" Connect to Server[%1]"_s.arg(entry));
  // Added before Connect, so that no result can come before somebody listens.
  m_connector->AddSink(m_link.get());
  // A connect refused on the spot ends the job at once; only a failure reported later, or the
  // timer, moves on to the next server.
  if (!m_connector->Connect(param)) {
    DropConnector();
    Log(2, CookieText() + u" Connect Fail,Job Over,Fail"_s);
    OnJobEnd(GroupPicEnd::kConnection, QString());
    return;
  }
  // A numeric or already resolved host needs no lookup and gets 5 seconds, other names 60.
  const bool quick = IsDotted(param.host) || IsResolved(m_services, param.host);
  StartTimer(kTimerConnect, quick ? kConnectDottedMs : kConnectResolveMs);
}

void GroupPicJob::OnConnectResult(LPCWSTR error, VTCPSocket* stream) {
  KillTimer(kTimerConnect);
  if (!m_working) return;
  if (!error && stream) {
    // The connector has done its work. A stale connection that Connect found invalid is let go
    // before the new one takes its place.
    DropConnector();
    ReleaseConnection(false);
    m_connection = stream;
    // The job takes a reference of its own, given back in ReleaseConnection.
    m_connection->AddRef();
    m_connection->AddSink(m_link.get());
    QString address;
    UINT port = 0;
    (void)m_connection->GetPeerName(address, port);
    Log(2, CookieText() + u" Connect[%1:%2] Success"_s.arg(address).arg(port));
    const DWORD generation = m_generation;
    SendRequest();
    if (m_working && generation == m_generation) StartTimer(kTimerNoData, kNoDataMs);
    return;
  }
  Log(2, CookieText() + u" Connect Fail"_s);
  NextServer();
  Connect();
}

// Shortens the list after a failed attempt. The first failure also tells something about name
// lookup: if the name had been resolved, lookup works and the numeric entries are dropped; if not,
// the names are dropped. With [nameA, nameB, ip1] and nameA unresolved, [ip1] remains. Later
// failures remove just the entry that failed.
void GroupPicJob::NextServer() {
  if (m_servers.isEmpty()) return;
  if (m_firstFailure) {
    m_servers.removeFirst();
    return;
  }
  m_firstFailure = true;
  const QString failed = HostOf(m_servers.first());
  // A failed numeric address says nothing about name lookup, so both kinds stay in the list.
  if (IsDotted(failed)) {
    m_servers.removeFirst();
    return;
  }
  QStringList kept;
  if (IsResolved(m_services, failed)) {
    m_servers.removeFirst();
    for (const QString& entry : std::as_const(m_servers))
      if (!IsDotted(HostOf(entry))) kept << entry;
    if (m_task && m_task->serverIp != 0)
      kept << u"%1:%2"_s.arg(UtilNetWorkHelper::IPToString(m_task->serverIp)).arg(m_task->serverPort);
  } else {
    for (const QString& entry : std::as_const(m_servers))
      if (IsDotted(HostOf(entry))) kept << entry;
  }
  m_servers = kept;
}

void GroupPicJob::OnTimer(UINT id) {
  // A tick that was already on its way when its timer was killed finds no entry here and is
  // dropped.
  if (!m_armed.erase(id)) return;
  switch (id) {
    case kTimerConnect:
      Log(2, CookieText() + u" Cnn Timer out"_s);
      if (!m_working) return;
      DropConnector();
      NextServer();
      Connect();
      break;
    case kTimerNoData:
      Log(2, CookieText() + u" no data Timer out"_s);
      if (m_working) OnJobEnd(GroupPicEnd::kTimeOut, QString());
      break;
    case kTimerCloseTcp:
      // Runs on an idle job: nobody has used the kept connection for kCloseTcpMs.
      Log(2, u"dwCookie[0] Close Reuse TCP"_s);
      ReleaseConnection(true);
      break;
    default:
      break;
  }
}

void GroupPicJob::OnRecv(LPCWSTR error, int length, const BYTE* data) {
  if (error || length <= 0 || !data || !m_working) return;
  RelayHeader header;
  if (!m_codec.DecodeRelayServerPacket(data, DWORD(length), header)) {
    Log(2, CookieText() + u" ERROR DecodeRelayServerPacket Fail"_s);
    OnJobEnd(GroupPicEnd::kProtocol, QString());
    return;
  }
  // Every decoded packet renews the time limit. This comes before the dispatch, because
  // OnRecvPacket may end the job, and a timer started after that would run on an idle job.
  StartTimer(kTimerNoData, kNoDataMs);
  // Such a packet only keeps the transfer alive and is not passed on.
  if (header.subCommand == 0xFFFF) return;
  Log(3, CookieText() + u"  Recv Cmd[%1] "_s.arg(header.subCommand));
  OnRecvPacket(header);
}

void GroupPicJob::OnClose() {
  Log(2, CookieText() + u" Server Close the socket"_s);
  // Released before OnJobEnd, so Stop finds no connection to close or to keep. An idle job just
  // forgets its connection.
  ReleaseConnection(false);
  if (m_working) OnJobEnd(GroupPicEnd::kClosed, QString());
}

void GroupPicJob::Stop(bool closeConnection) {
  // Has to come before the close timer is started below, as it kills that timer too.
  ResetTransfer();
  if (!m_working) return;
  m_working = false;
  DropConnector();
  if (!m_connection) return;
  if (closeConnection) {
    ReleaseConnection(true);
  } else {
    // The connection stays open for three minutes; a Start within that time kills the timer and
    // reuses it.
    StartTimer(kTimerCloseTcp, kCloseTcpMs);
    Log(3, u"SetTimeout(TIMER_ELAPSE_CLOSETCP)"_s);
  }
}

void GroupPicJob::Cancel() {
  Stop(true);
  // Runs while the task is still there, then the task is dropped without a report.
  OnCancelled();
  m_task.reset();
}

void GroupPicJob::Report(LONG code, const QString& message) {
  // Taken out of the member first, so the job is empty when the owner is called and can accept a
  // new task from within the call.
  std::unique_ptr<GroupPicTask> task = std::move(m_task);
  m_owner.OnJobResult(this, std::move(task), code, message);
}

}  // namespace grouppic
