/*
 * Runs an audio-server session over two processors: one opens the connection and logs in, then its
 * channel moves to the other, which carries voice, pushes and keep-alives. A failed login or a
 * break reconnects at once through ReconnectWithinBudget, while a failure before the login is sent
 * waits for the retry timer; both spend m_budget, which a successful login or a new ConnectToSrv
 * refills. Outgoing voice is posted from the sender thread to the main thread. Incoming frames
 * reach the device manager from reassembly threads, which is why m_deviceLock guards that pointer.
 */
#include "client/audio_center.h"

#include <array>
#include <limits>

#include "client/music_relay.h"
#include "client/socket_data_deal.h"
#include "client/voice_sender.h"
#include "common/timer.h"
#include "common/vec_sink.h"
#include "interfaces/audio_device.h"
#include "interfaces/channel.h"
#include "interfaces/cs_processor.h"
#include "interfaces/im_center.h"
#include "kernel/cs_request.h"
#include "media/keep_alive.h"
#include "media/media_commands.h"
#include "packets/audio_packets.h"
#include "packets/audio_requests.h"
#include "port/answer_as.h"
#include "port/messages.h"
#include "port/post_to_main.h"
#include "push/audio_push_data_mgr.h"
#include "push/audio_service.h"
#include "shared/base_data.h"
#include "shared/misc_util.h"
#include "shared/module_log.h"
#include "shared/owner_sinks.h"

namespace audio {
namespace {

template <typename... Args>
void Log(const char16_t* format, Args... args) {
  ModuleLog::Write(u"-", __LINE__, u"--", 2, u"AUDIOLog", format, args...);
}

// Null when there is no processor or it does not offer the interface; both callers check for that.
ComPtr<ICSSender> SenderOf(IIMCSProcessorForLogin* processor) {
  ComPtr<ICSSender> sender;
  if (processor) (void)processor->QueryInterface(uuidof<ICSSender>(), sender.PutVoid());
  return sender;
}

// Drops the processor's waiting requests unheard before it lets go of its channel.
void StopProcessor(ComPtr<IIMCSProcessorForLogin>& processor) {
  if (!processor) return;
  (void)processor->ClearPending();
  (void)processor->Stop();
  // The null pointer makes a second stop do nothing and tells SendRequest that there is no
  // connection.
  processor = nullptr;
}

}  // namespace

CAudioCenter::CAudioCenter() : CAudioCenter(PlatformService) {}

// Later initialisers read m_services, not the moved-from parameter; it is declared first in the
// class, so it is ready by then.
CAudioCenter::CAudioCenter(ServiceSource services)
    : m_services(std::move(services)),
      m_replySink(CSReplyAdapter<CAudioCenter>::Make(this, &CAudioCenter::OnLoginReply, &CAudioCenter::OnLoginTimeOut)),
      m_retryTimer(OwnerTimerSink<CAudioCenter>::Make(this, &CAudioCenter::OnRetryTimer)),
      m_keepAlive(std::make_unique<CCsKeepAlive>(static_cast<IKeepAliveOwner*>(this), media::kAudioKeepAliveTexts)),
      m_sender(std::make_unique<CVoiceSender>()),
      m_music(std::make_unique<CMusicRelay>(m_services)),
      m_speakers(std::make_unique<CSocketDataDealMap>()),
      m_self(std::make_shared<CAudioCenter*>(this)),
      m_deviceMgr(FindService<IAudioDeviceMgr>(m_services)) {}

CAudioCenter::~CAudioCenter() {
  // Expires the weak pointer held by the sender's callback before anything else is taken apart.
  m_self.reset();
  (void)Timer::KillTimer(m_retryTimer.get(), 0);
  // Both sinks are counted objects that were given a plain pointer to this one, so they are
  // detached while it is still whole.
  m_retryTimer->Detach();
  m_replySink->Detach();
  StopThreads();
  m_keepAlive->StopTimers();
  StopProcessor(m_dataProcessor);
  StopProcessor(m_loginProcessor);
  // The map's clean-up thread and any remaining workers must end here: m_deviceLock is declared
  // after m_speakers and would be destroyed before it, yet OnUserFrame takes it on the workers'
  // threads.
  m_speakers->Stop();
}

HRESULT CAudioCenter::QueryInterface(REFIID riid, void** object) {
  if (riid == uuidof<IIMObject>()) return AnswerAs(static_cast<IIMComponent*>(this), object);
  return ComObject::QueryInterface(riid, object);
}

// Success comes with a null provider, so a caller has to test the pointer and not the result.
HRESULT CAudioCenter::GetExtension(REFGUID, REFGUID, IBaseData*, IUnknown** provider) {
  if (provider) *provider = nullptr;
  return S_OK;
}

// Stores the target without connecting. Nothing else sets m_ownUin, which the login options, the
// data processor's options and the push filter read, so call this before ConnectToSrv.
HRESULT CAudioCenter::SetSrvInfo(BSTR server, LONG port, DWORD room, DWORD subRoom, DWORD ownUin) {
  m_server = ToQString(server, true);
  // Only the low 16 bits are kept: 73536 becomes 8000.
  m_port = LONG(WORD(port));
  m_room = room;
  m_subRoom = subRoom;
  m_ownUin = ownUin;
  return 0;
}

HRESULT CAudioCenter::ConnectToSrv(BSTR server, LONG port, DWORD room, DWORD subRoom, LONG channelKind) {
  m_server = ToQString(server, true);
  m_port = LONG(WORD(port));
  m_room = room;
  m_subRoom = subRoom;
  (void)Timer::KillTimer(m_retryTimer.get(), 0);
  // Together these make the next successful login count as a first one, which fires event 10.
  m_budget = kReconnectBudget;
  m_reconnecting = false;
  m_loginCount = 0;
  HRESULT result = OpenConnection(channelKind);
  // Failures may be the positive value 1, which FAILED() does not catch, so results are compared
  // with 0.
  if (result == 0) {
    Log(u"login Audio Server! CAudioCenter::ConnectToSrv()");
    result = LoginSrv();
  }
  // No login went out, so no reply or time-out will come to start the next attempt; the timer has
  // to.
  if (result != 0) ScheduleRetry();
  return result;
}

HRESULT CAudioCenter::OpenConnection(LONG channelKind) {
  const ComPtr<IIMConnectionMgr> connections = FindService<IIMConnectionMgr>(m_services);
  if (!connections) return 1;
  StopProcessor(m_dataProcessor);
  StopProcessor(m_loginProcessor);
  if (FAILED(connections->CreateCSProcessor(m_loginProcessor.Put())) || !m_loginProcessor ||
      FAILED(connections->CreateCSProcessor(m_dataProcessor.Put())) || !m_dataProcessor)
    return E_FAIL;
  // Only the login processor gets a server and is started. The data processor stays idle until
  // OnLoginSuccess gives it the login's channel.
  const BStr server(m_server);
  if (FAILED(m_loginProcessor->SetServer(server.get(), m_port, channelKind)) || FAILED(m_loginProcessor->Start()))
    return 1;
  return 0;
}

HRESULT CAudioCenter::LoginSrv() {
  Log(u"send login Package to Audio Server!CAudioCenter::LoginSrv()");
  std::array<BYTE, MiscUtil::kKeyTableSize> table{};
  MiscUtil::InitKeyTable(table.data());
  // Sized beforehand because PickSessionKey writes through a raw pointer into these bytes.
  QByteArray key(int(MiscUtil::kSessionKeySize), '\0');
  const DWORD offsets = MiscUtil::PickSessionKey(table.data(), reinterpret_cast<BYTE*>(key.data()));
  BStr ticket;
  // A missing service or a failed GetTicket does not stop the login; the request is built with
  // whatever the ticket then holds.
  if (const ComPtr<IIMCenter> center = FindService<IIMCenter>(m_services)) (void)center->GetTicket(ticket.Put());
  ComPtr<IBaseData> request;
  ComPtr<IBaseData> options;
  const HRESULT built = BuildLoginRequest(m_room, m_subRoom, ticket.ToQString(), key, offsets, request.Put());
  if (FAILED(built)) return built == E_OUTOFMEMORY ? E_FAIL : 1;  // a ticket too long never logs in
  if (FAILED(BuildLoginOptions(m_ownUin, key, options.Put()))) return E_FAIL;
  ComPtr<IProtocolParseBase> coder;
  const ComPtr<ICSSender> sender = SenderOf(m_loginProcessor.get());
  // The chain stops at its first failure and its order matters: the options must be on the
  // processor before the login command is sent.
  if (!sender || FAILED(m_loginProcessor->SetOption(options.get())) ||
      FAILED(CPacketFieldCoder::Create<CAudioLoginPacket>(coder.Put())) ||
      FAILED(sender->SendCommand(request.get(), coder.get(), m_replySink.get(), 1))) {
    Log(u"send login Package to Audio Server Error!");
    return 1;
  }
  return 0;
}

bool CAudioCenter::IsLoginRequest(IBaseData* request) const {
  WORD command = 0;
  WORD subCommand = 0;
  return request && SUCCEEDED(request->GetWord(u"wCsCmdNo:", &command)) &&
         SUCCEEDED(request->GetWord(u"wSubCmdNo:", &subCommand)) && command == MediaProtocol::kMediaCommand &&
         subCommand == MediaProtocol::kLoginSubCommand;
}

// Event 8 reports that a reply came, whatever it says. A missing reply or unreadable code counts
// as DWORD(-1), which is not 0 and so takes the failure path.
HRESULT CAudioCenter::OnLoginReply(IBaseData* reply, IBaseData* request) {
  if (!IsLoginRequest(request)) return 0;
  FireEvent(8);
  DWORD code = DWORD(-1);
  if (!reply || FAILED(reply->GetDword(u"dwRetCode", &code))) code = DWORD(-1);
  if (code == 0)
    OnLoginSuccess();
  else
    OnLoginFailure();
  return 0;
}

// Costs a reconnection just as a refused login does, but fires no event 8.
HRESULT CAudioCenter::OnLoginTimeOut(IBaseData* request) {
  if (!IsLoginRequest(request)) return 0;
  Log(u"Log in response to overtime,CAudioCenter::OnTimeOut!");
  OnLoginFailure();
  return 0;
}

void CAudioCenter::OnLoginSuccess() {
  ++m_loginCount;
  m_budget = kReconnectBudget;
  Log(u"Login Success, Login_OK ! _DoLoginSuccOP()!");
  const ComPtr<IAudioPushDataMgr> pushes = FindService<IAudioPushDataMgr>(m_services);
  if (!pushes) return;
  (void)pushes->AttachProcessor(m_dataProcessor.get());
  m_keepAlive->StartTimers();
  // Hands over the channel the login opened, so voice runs on the logged-in connection instead of
  // a new one.
  ComPtr<IIMChannel> channel;
  if (SUCCEEDED(m_loginProcessor->DetachChannel(channel.Put())) && channel)
    (void)m_dataProcessor->AttachChannel(channel.get());
  // Taking the channel started the processor already.
  (void)m_dataProcessor->Start();
  ComPtr<IBaseData> options;
  if (BaseData::CreateData(options.Put())) {
    options->SetBool(u"SC_bNoCrypt", TRUE);
    options->SetDword(u"dwUin", m_ownUin);
    (void)m_dataProcessor->SetOption(options.get());
  }
  // Event 10 goes out once per ConnectToSrv: also when the first success needed reconnections
  // (count 1), but not when a later break is repaired (reconnecting, count 2).
  if (!m_reconnecting || m_loginCount == 1) FireEvent(10);
  {
    std::lock_guard lock(m_deviceLock);
    // ResetConnection lets go of the device manager, so a login after a reconnection has to look
    // it up again.
    if (!m_deviceMgr) m_deviceMgr = FindService<IAudioDeviceMgr>(m_services);
  }
  StartThreads();
}

// True means an attempt was spent, not that it worked: if ReConnectToSrv fails early it schedules
// its own retry. From a full budget of 10 the first attempt logs 9; at 0 this returns false and
// the caller gives up.
bool CAudioCenter::ReconnectWithinBudget(const char16_t* format) {
  if (m_budget <= 0) return false;
  // Unset while the attempt is being set up; DisConnect waits on it.
  m_idle.reset();
  ResetConnection();
  FireEvent(14);
  (void)ReConnectToSrv();
  --m_budget;
  Log(format, m_budget);
  m_idle.Set();
  return true;
}

// Event 11 is fired only when the budget is used up; until then listeners see event 14 for each
// new attempt.
void CAudioCenter::OnLoginFailure() {
  if (ReconnectWithinBudget(u"login fail, Login_Error,Reconnect Audio Server =%d!")) return;
  Log(u"login fail, Login_Error ! _DoLoginFailOP()!");
  m_keepAlive->StopTimers();
  StopProcessor(m_dataProcessor);
  StopProcessor(m_loginProcessor);
  StopThreads();
  FireEvent(11);
}

void CAudioCenter::OnConnectionBroken(CCsKeepAlive*, const QString&) {
  Log(u"Audio network dropped,CAudioCenter::OnConnectionBroken!");
  if (ReconnectWithinBudget(u"Network dropped,Reconnect Audio Server =%d!")) return;
  if (m_dataProcessor) {
    (void)m_dataProcessor->ClearPending();
    (void)m_dataProcessor->Stop();
  }
  // Event 13 tells listeners that an established connection was lost, where 11 means that logging
  // in was given up.
  FireEvent(13);
  Log(u"Audio Server Dropped!");
}

// Uses the stored address and always TCP, whatever channel kind ConnectToSrv was given.
HRESULT CAudioCenter::ReConnectToSrv() {
  HRESULT result = OpenConnection(kConnectTcp);
  if (result == 0) {
    Log(u"login Audio Server! CAudioCenter::ReConnectToSrv()");
    // Stays set until the next ConnectToSrv; OnLoginSuccess reads it to keep a repaired connection
    // from firing event 10 again.
    m_reconnecting = true;
    result = LoginSrv();
  }
  if (result != 0) ScheduleRetry();
  return result;
}

void CAudioCenter::ScheduleRetry() {
  (void)Timer::KillTimer(m_retryTimer.get(), 0);
  (void)Timer::SetOnceTimer(kRetryPauseMs, m_retryTimer.get(), 1);
}

// If the server can never be opened, the failed ConnectToSrv is followed by ten timed attempts,
// taking the budget from 10 to 0; the eleventh firing finds 0 and gives up with event 11.
void CAudioCenter::OnRetryTimer() {
  if (m_budget > 0) {
    m_idle.reset();
    ResetConnection();
    FireEvent(14);
    --m_budget;
    Log(u"Network dropped,Reconnect Audio Server =%d!", m_budget);
    (void)ReConnectToSrv();
    m_idle.Set();
    return;
  }
  Log(u"login fail, Login_Error ! _DoLoginFailOP()!");
  ResetConnection();
  FireEvent(11);
}

// Stops the voice threads before the processors they feed, and leaves the budget and the stored
// address alone so that a reconnection can follow.
void CAudioCenter::ResetConnection() {
  StopThreads();
  m_keepAlive->StopTimers();
  StopProcessor(m_dataProcessor);
  StopProcessor(m_loginProcessor);
  // The local reference keeps the device manager alive through the call, even if m_deviceMgr is
  // cleared meanwhile.
  if (const ComPtr<IAudioDeviceMgr> devices = m_deviceMgr) (void)devices->ReleaseAudioCenter();
  (void)ReleaseDeviceMgr();
  Log(u"ResetConnect! )");
}

// The wait is bounded and its result ignored, so disconnecting goes ahead after 3000 ms at the
// latest. Killing the timer keeps a pending retry from reopening the connection.
HRESULT CAudioCenter::DisConnect() {
  (void)m_idle.Wait(kDisconnectWaitMs);
  (void)Timer::KillTimer(m_retryTimer.get(), 0);
  ResetConnection();
  Log(u"Audio_DisConnect! CAudioCenter::DisConnect()");
  FireEvent(12);
  return 0;
}

HRESULT CAudioCenter::SendAudioData(const BYTE* data, DWORD length, BYTE contentType, DWORD seq, DWORD time) {
  if (contentType == MediaProtocol::kVoiceContent) {
    // Voice ignores the caller's seq and time. The largest DWORD is never sent as a number:
    // 4294967294 is followed by 0.
    if (m_packetCounter == std::numeric_limits<DWORD>::max()) m_packetCounter = 0;
    seq = m_packetCounter++;
    time = GetTickCount();
  }
  // Null data is accepted only with length 0.
  if (length > MediaProtocol::kMaxContentLength || (!data && length)) return E_INVALIDARG;
  const QByteArray bytes(reinterpret_cast<const char*>(data), int(length));
  ComPtr<IBaseData> request;
  ComPtr<IProtocolParseBase> coder;
  if (const HRESULT built = BuildDataRequest(m_room, m_subRoom, contentType, seq, time, bytes, request.Put());
      FAILED(built))
    return built == E_OUTOFMEMORY ? E_FAIL : built;
  if (FAILED(CPacketFieldCoder::Create<CAudioSendPacket>(coder.Put()))) return E_FAIL;
  return SendRequest(request.get(), coder.get(), nullptr, 0);
}

HRESULT CAudioCenter::SendRequest(IBaseData* request, IProtocolParseBase* coder, ICSReplySink* sink, LONG wait) {
  // True before the first connection and after ResetConnection, so voice posted late ends here
  // with E_FAIL.
  if (!m_dataProcessor) return E_FAIL;
  const ComPtr<ICSSender> sender = SenderOf(m_dataProcessor.get());
  if (!sender) return 1;
  return sender->SendCommand(request, coder, sink, wait);
}

HRESULT CAudioCenter::SendKeepAlive(CCsKeepAlive*, IBaseData* request, IProtocolParseBase* coder, ICSReplySink* sink) {
  return SendRequest(request, coder, sink, 1);
}

HRESULT CAudioCenter::RaiseNetbroken(LONG error) {
  (void)m_keepAlive->RaiseNetbroken(error);
  return 0;
}

HRESULT CAudioCenter::OnRecvPacket(WORD command, IBaseData* push, LONG, LONG) {
  WORD subCommand = 0;
  DWORD fromUin = 0;
  // Other commands and our own voice coming back are ignored with 0; only a push that passes this
  // test but cannot be parsed gives E_FAIL.
  if (!push || FAILED(push->GetWord(u"wSubCmdNo:", &subCommand)) || FAILED(push->GetDword(u"dwFromUin", &fromUin)) ||
      command != MediaProtocol::kMediaCommand || subCommand != MediaProtocol::kPushSubCommand || fromUin == m_ownUin)
    return 0;
  const std::optional<AudioPush> chunk = ReadAudioPush(command, push);
  if (!chunk) return E_FAIL;
  if (chunk->contentType == MediaProtocol::kVoiceContent) {
    // The sender runs from a successful login until StopThreads, so a late push cannot create
    // workers after the map was cleared.
    if (!chunk->data.isEmpty() && SenderRunning()) {
      const DWORD uin = chunk->fromUin;
      (void)m_speakers->Deliver(
          uin,
          [this, uin] {
            // Made only for a speaker without a worker. The callback runs later on the worker's
            // thread, so it holds this object's pointer and takes the speaker as an argument.
            return std::make_unique<CSocketDataDeal>(
                uin, [this](DWORD speaker, const BYTE* frame, DWORD length) { OnUserFrame(speaker, frame, length); });
          },
          [&](CSocketDataDeal& deal) { deal.AddChunk(chunk->data); });
    }
    return 0;
  }
  return m_music->OnContent(chunk->contentType, chunk->seq, chunk->time, chunk->data);
}

void CAudioCenter::OnUserFrame(DWORD uin, const BYTE* frame, DWORD length) {
  ComPtr<IAudioDeviceMgr> devices;
  {
    // The lock covers only the copy of the pointer. Calling the device manager outside it keeps a
    // slow call from blocking ReleaseDeviceMgr, and the copied reference keeps the manager alive
    // until the call returns.
    std::lock_guard lock(m_deviceLock);
    devices = m_deviceMgr;
  }
  if (devices) (void)devices->OnRecvAudioData(frame, length, uin);
}

HRESULT CAudioCenter::PushAudioFrame(const BYTE* data, DWORD length) {
  // What the sender makes of the frames comes back as chunks through the callback set in
  // StartThreads.
  m_sender->PushFrame(data, length);
  return 0;
}

HRESULT CAudioCenter::ReleaseDeviceMgr() {
  std::lock_guard lock(m_deviceLock);
  m_deviceMgr = nullptr;
  return 0;
}

bool CAudioCenter::SenderRunning() const { return m_sender->Running(); }

// Does nothing while the sender runs. The callback holds a weak pointer, so the sender does not
// keep this object's handle alive; the 0 and 1 it passes as seq and time are replaced in
// SendAudioData.
void CAudioCenter::StartThreads() {
  if (m_sender->Running()) return;
  (void)m_sender->Start([self = std::weak_ptr<CAudioCenter*>(m_self)](QByteArray chunk) {
    // Processors are the main thread's: the chunk goes out from there.
    (void)port::PostToMain(self, [chunk = std::move(chunk)](CAudioCenter* center) {
      (void)center->SendAudioData(reinterpret_cast<const BYTE*>(chunk.constData()), DWORD(chunk.size()),
                                  MediaProtocol::kVoiceContent, 0, 1);
    });
  });
}

void CAudioCenter::StopThreads() {
  m_sender->Stop();
  // Clear and not Stop: the map's clean-up thread is started only in its constructor, and the map
  // is needed again after the next login.
  m_speakers->Clear();
}

// Codes used here: 8 login answered, 10 first login done, 11 login given up, 12 disconnected, 13
// connection lost, 14 reconnecting.
void CAudioCenter::FireEvent(LONG event) {
  for (IAudioCenterEventSink* sink : CVecSink<IAudioCenterEventSink>()) (void)sink->OnEvent(event);
}

}  // namespace audio
