/*
 * Runs the connection to the video server: login, keep-alive, reconnection and the images in both
 * directions. ConnectToSrv opens a login and a data processor and sends the login; when that
 * succeeds, DoLoginSucc moves the channel to the data processor and starts the workers. Images
 * from PushImage pass through the sender thread and return to the main thread in SendPiece, while
 * pushes in OnRecvPacket pass through the assembler and the dispatcher thread to the IFauxcamMgr
 * service. Failed logins and broken connections go to Retry until its budget is spent; then
 * kVideoEventGivenUp is fired.
 */
#include "client/video_center.h"

#include <array>

#include "common/timer.h"
#include "interfaces/channel.h"
#include "interfaces/extension.h"
#include "interfaces/fauxcam.h"
#include "interfaces/im_center.h"
#include "media/media_commands.h"
#include "media/media_packets.h"
#include "media/media_requests.h"
#include "media/reply_adapter.h"
#include "port/answer_as.h"
#include "port/bstr.h"
#include "port/post_to_main.h"
#include "push/video_push_data_mgr.h"
#include "push/video_service.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/cs_cmd.h"
#include "shared/misc_util.h"
#include "shared/module_log.h"

namespace fauxcam {
namespace {

using namespace MediaProtocol;
using media::kVideoRoomFields;

constexpr char16_t kTag[] = u"CVideoCenter";
constexpr BYTE kImageContent = 1;

template <typename... Args>
void Log(const char16_t* format, Args... args) {
  ModuleLog::Write(u"-", __LINE__, u"--", 2, kTag, format, args...);
}

// Image pieces are sent with the same reply sink as the login, so the login handlers use this to
// ignore everything else. Null data or a missing number counts as no login.
bool IsVideoLogin(IBaseData* data) {
  WORD command = 0;
  WORD subCommand = 0;
  return data && SUCCEEDED(data->GetWord(u"wCsCmdNo:", &command)) &&
         SUCCEEDED(data->GetWord(u"wSubCmdNo:", &subCommand)) && command == kMediaCommand &&
         subCommand == kVideoLoginSubCommand;
}

// The ticket the signed-in account proves itself with; empty when there is none.
QString ServiceTicket(const ServiceSource& services) {
  const ComPtr<IIMCenter> center = FindService<IIMCenter>(services);
  BSTR ticket = nullptr;
  if (!center || FAILED(center->GetTicket(&ticket))) return {};
  return BStr::Adopt(ticket).ToQString();
}

}  // namespace

CVideoCenter::CVideoCenter() : CVideoCenter(PlatformService) {}

CVideoCenter::CVideoCenter(ServiceSource services, std::function<bool()> networkUp)
    : m_services(std::move(services)),
      m_replySink(
          media::ReplyAdapter<CVideoCenter>::Make(this, &CVideoCenter::OnLoginReply, &CVideoCenter::OnLoginTimeOut)),
      m_keepAlive(this, media::kVideoKeepAliveTexts, std::move(networkUp)) {}

CVideoCenter::~CVideoCenter() {
  StopWorkers();
  m_keepAlive.StopTimers();
  StopProcessors();
  ReleaseProcessors();
  m_replySink->Detach();
}

HRESULT CVideoCenter::QueryInterface(REFIID riid, void** object) {
  // Answering through one chosen base gives the same pointer for each IIMObject query.
  if (riid == uuidof<IIMObject>()) return AnswerAs(static_cast<IIMComponent*>(this), object);
  return ComObject::QueryInterface(riid, object);
}

HRESULT CVideoCenter::Reserved(LONG, LONG) { return S_OK; }

HRESULT CVideoCenter::LoginSrv() {
  Log(u"send login Package to Video Server!CVideoCenter::LoginSrv()");
  ComPtr<ICSSender> sender;
  if (!m_loginProcessor || FAILED(m_loginProcessor.As(sender))) return E_FAIL;
  std::array<BYTE, MiscUtil::kKeyTableSize> table{};
  MiscUtil::InitKeyTable(table.data());
  QByteArray key(int(MiscUtil::kSessionKeySize), '\0');
  // One key serves the whole login: the request carries it with the offsets, and the processor's
  // options get the same bytes, so both must be built from this buffer.
  const DWORD offsets = MiscUtil::PickSessionKey(table.data(), reinterpret_cast<BYTE*>(key.data()));
  ComPtr<IBaseData> request;
  ComPtr<IBaseData> options;
  ComPtr<IProtocolParseBase> coder;
  if (FAILED(media::BuildRoomLogin(kVideoRoomFields, kVideoLoginSubCommand, m_room, m_subRoom,
                                   ServiceTicket(m_services), key, offsets, request.Put())) ||
      FAILED(media::BuildLoginOptions(m_ownUin, key, options.Put())) ||
      FAILED(CPacketFieldCoder::Create<media::CRoomLoginPacket>(coder.Put(), kVideoRoomFields)))
    return E_FAIL;
  (void)m_loginProcessor->SetOption(options.get());
  return sender->SendCommand(request.get(), coder.get(), m_replySink.get(), 1);
}

// Stores the values without connecting. ConnectToSrv takes no account number, so this must run
// before it for the login options to carry the right one.
HRESULT CVideoCenter::SetSrvInfo(BSTR server, LONG port, DWORD room, DWORD subRoom, DWORD ownUin) {
  m_server = ToQString(server, true);
  m_port = port;
  m_room = room;
  m_subRoom = subRoom;
  m_ownUin = ownUin;
  return S_OK;
}

HRESULT CVideoCenter::ConnectToSrv(BSTR server, LONG port, DWORD room, DWORD subRoom, LONG channelKind) {
  m_server = ToQString(server, true);
  m_port = port;
  m_room = room;
  m_subRoom = subRoom;
  (void)Timer::KillTimer(this, kRetryTimer);  // a new connection ends any pending retry
  const HRESULT opened = OpenConnection(channelKind);
  // Compared with S_OK rather than tested with FAILED, because OpenConnection answers 1 when the
  // server cannot be set or started, and FAILED does not catch a positive value.
  if (opened != S_OK) return opened;
  m_retries = kRetryBudget;
  // Marks this as a connection the caller asked for, so that its login fires kVideoEventLoggedIn
  // even if there were logins before.
  m_reconnecting = false;
  // A login that could not be sent is told to the caller: no reply or time-out follows it.
  const HRESULT sent = LoginSrv();
  return FAILED(sent) ? sent : S_OK;
}

// Ends the connection and drops the images waiting in the input queue and the one half assembled.
// The retry count and m_reconnecting stay as they are, since Retry calls this in the middle of a
// reconnection.
HRESULT CVideoCenter::DisConnect() {
  m_keepAlive.StopTimers();
  (void)Timer::KillTimer(this, kRetryTimer);
  StopProcessors();
  ReleaseProcessors();
  StopWorkers();
  m_sender.Clear();
  m_assembler.Reset();
  return S_OK;
}

HRESULT CVideoCenter::SendRequest(IBaseData* request, IProtocolParseBase* coder, ICSReplySink* sink, LONG wait) {
  ComPtr<ICSSender> sender;
  // There is a data processor only between OpenConnection and the next release, so requests after
  // DisConnect fail here.
  if (!m_dataProcessor || FAILED(m_dataProcessor.As(sender))) return E_FAIL;
  return sender->SendCommand(request, coder, sink, wait);
}

HRESULT CVideoCenter::RaiseNetbroken(LONG error) {
  (void)m_keepAlive.RaiseNetbroken(error);
  return S_OK;
}

HRESULT CVideoCenter::OnRecvPacket(WORD command, IBaseData* push, LONG, LONG) {
  WORD subCommand = 0;
  if (command != kMediaCommand || !push || FAILED(push->GetWord(u"wSubCmdNo:", &subCommand)) ||
      subCommand != kVideoPushSubCommand)
    return S_OK;
  CBuffer body;
  // A push without a body answers 1 and an unreadable one E_FAIL; one that carries no image data
  // is accepted but does not reach the assembler, so it cannot complete an image.
  if (!BaseData::GetMem(push, u"bufBodyBuf", body) || body.IsEmpty()) return 1;
  const std::optional<media::RoomPush> pushed = media::ReadRoomPush(kVideoRoomFields, subCommand, command, push);
  if (!pushed) return E_FAIL;
  if (pushed->data.isEmpty()) return S_OK;
  // The image that comes out is the previous one: this piece already belongs to the next sequence.
  if (std::optional<QByteArray> image = m_assembler.Take(pushed->seq, pushed->data))
    m_dispatcher.Add(std::move(*image));
  return S_OK;
}

HRESULT CVideoCenter::PushImage(const BYTE* data, DWORD length) {
  return m_sender.Push(data, length) ? S_OK : E_INVALIDARG;
}

HRESULT CVideoCenter::ClearImages() {
  m_sender.Clear();
  return S_OK;
}

HRESULT CVideoCenter::OnStart() { return S_OK; }

HRESULT CVideoCenter::OnStop() { return DisConnect(); }

HRESULT CVideoCenter::GetExtension(REFGUID, REFGUID, IBaseData*, IUnknown** provider) {
  if (provider) *provider = nullptr;
  return S_OK;
}

HRESULT CVideoCenter::OnTimer(UINT id) {
  // The reconnection's login never went out: it counts as one more failed login.
  if (id == kRetryTimer) DoLoginFail();
  return S_OK;
}

void CVideoCenter::OnConnectionBroken(media::CCsKeepAlive*, const QString&) {
  Log(u"视频服务器掉线 OnConnectionBroken!");
  // When this returns true the old connection is gone and a new one may already be open, so
  // nothing more may be stopped here.
  if (Retry(u"Network dropped,Reconnect Video Server =%d!")) return;
  StopProcessors();
  FireEvent(kVideoEventGivenUp);
  Log(u"Video Server Dropped!");
}

HRESULT CVideoCenter::SendKeepAlive(media::CCsKeepAlive* keepAlive, IBaseData* request, IProtocolParseBase* coder,
                                    ICSReplySink* sink) {
  if (keepAlive != &m_keepAlive) return 0;
  return SendRequest(request, coder, sink, 1);
}

// Replaces both processors but starts only the login one; the data processor gets its channel
// after the login. E_FAIL leaves neither processor behind, while 1 leaves both in place for the
// next call or DisConnect to release.
HRESULT CVideoCenter::OpenConnection(LONG channelKind) {
  const ComPtr<IIMConnectionMgr> connections = FindService<IIMConnectionMgr>(m_services);
  StopProcessors();
  ReleaseProcessors();
  if (!connections || FAILED(connections->CreateCSProcessor(m_loginProcessor.Put())) ||
      FAILED(connections->CreateCSProcessor(m_dataProcessor.Put())) || !m_loginProcessor || !m_dataProcessor) {
    ReleaseProcessors();
    return E_FAIL;
  }
  if (FAILED(m_loginProcessor->SetServer(BStr(m_server).get(), m_port, channelKind)) ||
      FAILED(m_loginProcessor->Start()))
    return 1;
  return S_OK;
}

HRESULT CVideoCenter::ReConnectToSrv() {
  // Reconnections use kConnectTcp, whatever channel kind ConnectToSrv was given.
  const HRESULT opened = OpenConnection(kConnectTcp);
  if (opened != S_OK) return opened;
  m_reconnecting = true;
  Log(u"login Video Server! CVideoCenter::ReConnectToSrv()");
  return LoginSrv();
}

HRESULT CVideoCenter::OnLoginReply(IBaseData* reply, IBaseData*) {
  if (!IsVideoLogin(reply)) return S_OK;
  DWORD code = DWORD(-1);
  // A reply without a readable code must not pass for a success, so the code is set back to a
  // non-zero value.
  if (FAILED(reply->GetDword(u"dwRetCode", &code))) code = DWORD(-1);
  if (code == 0)
    (void)DoLoginSucc();
  else
    DoLoginFail();
  return S_OK;
}

HRESULT CVideoCenter::OnLoginTimeOut(IBaseData* request) {
  if (!IsVideoLogin(request)) return S_OK;
  Log(u"Log in response to overtime,CVideoCenter::OnTimeOut!");
  DoLoginFail();
  return S_OK;
}

HRESULT CVideoCenter::DoLoginSucc() {
  ++m_logins;
  Log(u"Login Video Success, Login_OK ! CVideoCenter::_DoLoginSuccOP()!");
  const ComPtr<IVideoPushDataMgr> pushes = FindService<IVideoPushDataMgr>(m_services);
  if (!pushes || !m_loginProcessor || !m_dataProcessor) return E_FAIL;
  (void)pushes->AttachProcessor(m_dataProcessor.get());
  m_keepAlive.StartTimers();
  // The channel that has logged in moves to the data processor, which sends the requests from here
  // on. OpenConnection gave that processor no server and did not start it, so it depends on this
  // channel.
  ComPtr<IIMChannel> channel;
  if (SUCCEEDED(m_loginProcessor->DetachChannel(channel.Put())) && channel)
    (void)m_dataProcessor->AttachChannel(channel.get());
  ComPtr<IBaseData> options;
  if (BaseData::CreateData(options.Put())) {
    options->SetBool(u"SC_bNoCrypt", TRUE);
    options->SetDword(u"dwUin", m_ownUin);
    (void)m_dataProcessor->SetOption(options.get());
  }
  StartWorkers();
  // Silent for a reconnection unless no login has succeeded before. If the first login times out
  // and the retry succeeds, m_logins is 1 and the event is fired; after a later drop the next
  // success makes it 2 and listeners hear nothing.
  if (!m_reconnecting || m_logins == 1) FireEvent(kVideoEventLoggedIn);
  // A success restores the full budget, so the next drop does not start with the attempts this one
  // used up.
  m_retries = kRetryBudget;
  return S_OK;
}

void CVideoCenter::DoLoginFail() {
  // Giving up is the path below; after a retry it would tear down the new attempt.
  if (Retry(u"login Video fail, Login_Error,Reconnect Video Server =%d!")) return;
  m_keepAlive.StopTimers();
  StopProcessors();
  ReleaseProcessors();
  Log(u"login Video fail, Login_Error ! CVideoCenter::_DoLoginFailOP()!");
  StopWorkers();
  FireEvent(kVideoEventGivenUp);
}

// Tears the connection down and tries once more. True means that a login is on its way or the
// retry timer has been asked for, so the caller must leave the connection alone; false means the
// budget is spent and nothing was touched.
bool CVideoCenter::Retry(const char16_t* format) {
  if (m_retries <= 0) return false;
  (void)DisConnect();
  const HRESULT reconnected = ReConnectToSrv();
  // Counted whether or not the attempt worked, so a server that stays out of reach uses up the
  // budget through the timer and DoLoginFail.
  --m_retries;
  Log(format, int(m_retries));
  // Neither a reply nor a time-out follows a login that was not sent: try again after a pause.
  if (reconnected != S_OK) (void)Timer::SetOnceTimer(kRetryPauseMs, this, kRetryTimer);
  return true;
}

void CVideoCenter::StopProcessors() {
  // Requests are dropped first, so that stopping times none of them out into our handlers.
  for (IIMCSProcessorForLogin* processor : {m_dataProcessor.get(), m_loginProcessor.get()}) {
    // Either processor may be missing, so this can be called before a connection exists or twice
    // in a row.
    if (!processor) continue;
    (void)processor->ClearPending();
    (void)processor->Stop();
  }
}

void CVideoCenter::ReleaseProcessors() {
  m_loginProcessor.reset();
  m_dataProcessor.reset();
}

void CVideoCenter::StartWorkers() {
  StopWorkers();
  // A new target for each start: the sender holds it only weakly, so a piece posted for an earlier
  // connection cannot slip into this one.
  m_pieceTarget = std::make_shared<PieceTarget>(PieceTarget{this});
  // NetWork's processors are the main thread's: the sender thread hands each piece over, and
  // pieces of a connection that has ended since are dropped.
  m_sender.Start([target = std::weak_ptr<PieceTarget>(m_pieceTarget)](DWORD seq, const QByteArray& piece) {
    // The result only tells whether the piece was handed over; false makes the sender give up the
    // rest of that image.
    return port::PostToMain(target, [seq, piece](PieceTarget& to) { to.center->SendPiece(seq, piece); });
  });
  // The manager is looked up once, here, and kept by the callback, so the dispatcher thread does
  // no service lookup. Without a manager the images are dropped.
  m_dispatcher.Start([manager = FindService<IFauxcamMgr>(m_services)](const QByteArray& image) {
    if (manager) (void)manager->OnRecvImage(reinterpret_cast<const BYTE*>(image.constData()), DWORD(image.size()));
  });
}

void CVideoCenter::StopWorkers() {
  // Released before the sender is stopped, so pieces already posted to the main thread find no
  // target.
  m_pieceTarget.reset();
  m_sender.Stop();
  m_dispatcher.Stop();
}

// Runs on the main thread after the sender has moved on, so a failure can only be logged: it does
// not reach the sender, and the image's other pieces still follow.
void CVideoCenter::SendPiece(DWORD seq, const QByteArray& piece) {
  ComPtr<IBaseData> request;
  ComPtr<IProtocolParseBase> coder;
  if (FAILED(media::BuildRoomData(kVideoRoomFields, kVideoSendSubCommand, m_room, m_subRoom, kImageContent, seq, 0,
                                  piece, request.Put())) ||
      FAILED(CPacketFieldCoder::Create<media::CRoomSendPacket>(coder.Put(), kVideoRoomFields)) ||
      FAILED(SendRequest(request.get(), coder.get(), m_replySink.get(), 0)))
    Log(u"发送一张整图过程中出现异常，跳出发送循环");
}

void CVideoCenter::FireEvent(LONG event) {
  ComPtr<IIMExtensionPoint> point;
  ComPtr<IBaseArray> agents;
  UINT count = 0;
  if (!CsCmd::GetExtensionPoint(uuidof<IVideoEventSink>(), point.Put()) || !point ||
      FAILED(point->GetAgents(nullptr, agents.Put())) || !agents || FAILED(agents->GetCount(&count)))
    return;
  // An agent that cannot supply a sink is skipped, and a sink's result is ignored, so one bad
  // listener does not keep the event from the others.
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IUnknown> element;
    ComPtr<IIMExtensionAgent> agent;
    ComPtr<IVideoEventSink> sink;
    if (FAILED(agents->GetUnknown(i, uuidof<IIMExtensionAgent>(), element.PutVoid())) || !element ||
        FAILED(element.As(agent)) || FAILED(agent->GetProvider(sink.Put())) || !sink)
      continue;
    (void)sink->OnVideoEvent(event);
  }
}

}  // namespace fauxcam
