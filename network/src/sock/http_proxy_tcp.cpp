/*
 * Runs the CONNECT handshake with an HTTP proxy as a state machine driven by socket notices.
 * ConnectToProxy opens a fresh socket, OnConnect picks the request, OnFlush finishes a partial
 * send, and OnReply gathers the reply header and has it judged. m_waitState carries the stage from
 * one notice to the next and across a reconnect. Tunnels awaiting a reply share one list and one
 * timer. Firing resultList may destroy the tunnel, so it has to be the last thing a method does
 * with its members.
 */
#include "http_proxy_tcp.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "http_proxy_codec.h"
#include "net_log.h"
#include "network/net_helper.h"
#include "ntlm.h"
#include "port/messages.h"
#include "socks5_codec.h"

using namespace Qt::StringLiterals;

namespace netsock {

namespace {

constexpr UINT_PTR kReplyTimerId = 100;
// Caps the whole reply header as well as a single read, so peeking into a buffer of this size
// can't overrun it.
constexpr int kMaxReply = 4096;
// Bounds one timer tick, because a listener told of a time-out may put further tunnels into the
// list while it is being emptied.
constexpr int kMaxTimeOutsPerTick = 1000;

void Log(const QString& text) { NetLog(u"Network", 2, text); }

// The tunnels that sent a request and wait for its reply, and the window whose timer times
// them out. Main thread only.
std::vector<CHttpProxyTCP*>& PendingReplies() {
  static std::vector<CHttpProxyTCP*> list;
  return list;
}

HWND g_timerWindow = nullptr;

LRESULT TimerWindowProc(HWND, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_TIMER && wParam == kReplyTimerId) CHttpProxyTCP::TimeOutPendingReplies();
  return 0;
}

void StartReplyTimer() {
  if (!g_timerWindow || !IsWindow(g_timerWindow)) g_timerWindow = CreateMessageWindow(u"STATIC", &TimerWindowProc);
  // Setting a timer under an id already in use replaces it, so each new request restarts the
  // countdown for all waiting tunnels.
  if (g_timerWindow) (void)SetTimer(g_timerWindow, kReplyTimerId, CHttpProxyTCP::kReplyTimeoutMs);
}

// The window lives only while a reply is awaited, so none is left behind at exit.
void StopReplyTimer() {
  // The global is cleared before the window goes, so a later request finds no stale handle and
  // creates a new window.
  if (HWND window = std::exchange(g_timerWindow, nullptr)) DestroyWindow(window);
}

// A tunnel is listed once at most, but the timer restarts even when it was listed already.
void EnterPending(CHttpProxyTCP* tunnel) {
  auto& list = PendingReplies();
  if (std::find(list.begin(), list.end(), tunnel) == list.end()) list.push_back(tunnel);
  StartReplyTimer();
}

void LeavePending(CHttpProxyTCP* tunnel) {
  auto& list = PendingReplies();
  std::erase(list, tunnel);
  if (list.empty()) StopReplyTimer();
}

// The proxy's address in network order; 0 when the host does not resolve.
DWORD ResolveProxy(const QByteArray& host) {
  const QString text = QString::fromUtf8(host);
  DWORD address = 0;
  // A dotted address needs no lookup. Otherwise the name is resolved with port 0, since only the
  // address is kept and ConnectToProxy adds the port from the record.
  if (socks5::IsDottedAddress(text, address)) return address;
  port::Ipv4Endpoint resolved;
  if (!text.isEmpty() && MakeEndpoint(text, 0, resolved, false)) return resolved.address;
  return 0;
}

}  // namespace

CHttpProxyTCP::CHttpProxyTCP(CIMSocketRegistry& registry) : m_registry(registry) {}

CHttpProxyTCP::~CHttpProxyTCP() {
  // The pending list holds raw pointers, so the tunnel has to leave it before its memory goes.
  LeavePending(this);
  DropSocket();
}

void CHttpProxyTCP::TimeOutPendingReplies() {
  auto& list = PendingReplies();
  // The front is read afresh on each pass because a listener may add, remove or destroy tunnels;
  // an iterator kept across Fire could dangle.
  for (int i = 0; i < kMaxTimeOutsPerTick && !list.empty(); ++i) {
    CHttpProxyTCP* tunnel = list.front();
    // Taken off the list before the listener runs: the listener may delete the tunnel, and the
    // loop would otherwise meet it again.
    LeavePending(tunnel);
    tunnel->DropSocket();
    tunnel->resultList.Fire(kReplyTimedOut, INVALID_SOCKET);
  }
  if (list.empty()) StopReplyTimer();
}

void CHttpProxyTCP::SetAuthType(int type) {
  if (type == kAuthNone || type == kAuthBasic || type == kAuthNtlm || type == kAuthAuto) m_authType = type;
}

void CHttpProxyTCP::SetProxyInfo(const tagHttpProxyRecord& record) {
  m_proxy = record;
  m_proxyAddress = ResolveProxy(m_proxy.host);
}

BOOL CHttpProxyTCP::Connect(const QByteArray& targetHost, UINT targetPort) {
  m_targetHost = targetHost;
  m_targetPort = targetPort;
  return ConnectToProxy();
}

// Listeners go first so that closing can't call back into this tunnel. It may run inside one of
// the socket's own listeners, since the list fires from a snapshot that outlives the socket.
void CHttpProxyTCP::DropSocket() {
  if (!m_socket) return;
  m_socket->RemoveListener(CIMAsyncSocket::ConnectList, this);
  m_socket->RemoveListener(CIMAsyncSocket::SendList, this);
  m_socket->RemoveListener(CIMAsyncSocket::ReceiveList, this);
  m_socket->Close();
  m_socket.reset();
}

// Starts a new connection with empty buffers but leaves m_waitState as it is: after a refusal
// OnConnect reads it to choose the next authentication method.
BOOL CHttpProxyTCP::ConnectToProxy() {
  DropSocket();
  m_socket = std::make_unique<CIMAsyncSocket>(m_registry);
  const auto alive = m_alive.Weak();
  m_socket->AddListener(CIMAsyncSocket::ConnectList, this, alive, [this](int e) { OnConnect(e); });
  m_socket->AddListener(CIMAsyncSocket::SendList, this, alive, [this](int e) { OnFlush(e); });
  m_socket->AddListener(CIMAsyncSocket::ReceiveList, this, alive, [this](int e) { OnReply(e); });
  m_request.clear();
  m_sent = 0;
  m_reply.clear();
  m_skip = 0;
  Log(u"CHttpProxyTCP::ConnectToProxy"_s);
  if (!m_socket->Create(0, port::SocketKind::kStream, FD_ALL_EVENTS)) return FALSE;
  // A non-blocking connect normally reports "would block" while it is under way. That counts as
  // started, and the outcome arrives in OnConnect.
  if (m_proxyAddress != 0 && (m_socket->Connect({m_proxyAddress, m_proxy.port}) || IsWouldBlock(NetLastError())))
    return TRUE;
  Log(u"CHttpProxyTCP::ConnectToProxy Failed"_s);
  FailWith(kProxyConnectFailed);
  return FALSE;
}

void CHttpProxyTCP::FailWith(int code) {
  LeavePending(this);
  DropSocket();
  resultList.Fire(code, INVALID_SOCKET);
}

void CHttpProxyTCP::OnConnect(int error) {
  if (error != 0) {
    FailWith(kProxyConnectFailed);
    return;
  }
  int code = 0;
  switch (m_authType) {
    case kAuthNone:
      code = SendNoAuth();
      break;
    case kAuthBasic:
      code = SendBasic();
      break;
    case kAuthNtlm:
      code = SendNtlmNegotiate();
      break;
    // Automatic mode climbs one step per connection: Idle sends no credentials, a refused
    // NoAuthAwaiting leads to Basic, and a refused BasicAwaiting leads to NTLM.
    default:
      if (m_waitState == Idle) {
        code = SendNoAuth();
      } else if (m_waitState == NoAuthAwaiting) {
        code = SendBasic();
      } else if (m_waitState == BasicAwaiting) {
        code = SendNtlmNegotiate();
      }
      break;
  }
  if (code != 0) FailWith(code);
}

int CHttpProxyTCP::SendRequest(const QByteArray& text) {
  m_request = text;
  m_sent = 0;
  // Entered before the first byte is sent, so a send that stalls is timed out as well.
  EnterPending(this);
  while (m_sent < m_request.size()) {
    const int n = m_socket->Send(m_request.constData() + m_sent, int(m_request.size()) - m_sent);
    // On "would block" the request and m_sent stay as they are, and OnFlush resumes from that
    // offset.
    if (n < 0) return IsWouldBlock(NetLastError()) ? 2 : 1;
    m_sent += n;
  }
  m_request.clear();
  m_sent = 0;
  return 0;
}

// Relies on the enum placing each awaiting state directly after its sending state, as with
// BasicSending 3 and BasicAwaiting 4. A partial send stays in the sending state until OnFlush has
// sent the rest.
int CHttpProxyTCP::SendInState(const QByteArray& text, int sending) {
  m_waitState = sending;
  const int result = SendRequest(text);
  if (result == 1) return kSendFailed;
  if (result == 0) m_waitState = sending + 1;
  return 0;
}

int CHttpProxyTCP::SendNoAuth() {
  Log(u"CHttpProxyTCP::NoneAuth"_s);
  const int result = SendInState(httpproxy::NoAuthRequest(m_targetHost, int(m_targetPort)), NoAuthSending);
  Log(u"CHttpProxyTCP::NoneAuth Send Result = %1"_s.arg(result));
  return result;
}

int CHttpProxyTCP::SendBasic() {
  Log(u"CHttpProxyTCP::BasicAuth"_s);
  return SendInState(httpproxy::BasicRequest(m_targetHost, int(m_targetPort), m_proxy.userName, m_proxy.password),
                     BasicSending);
}

int CHttpProxyTCP::SendNtlmNegotiate() {
  Log(u"CHttpProxyTCP::NtlmAuth"_s);
  Log(u"CHttpProxyTCP::NtlmInit"_s);
  // The hashes must be at hand before the proxy is asked for a challenge.
  if (ntlm::NtOwfV2(u"-"_s, {}, {}).isEmpty()) {
    Log(u"CHttpProxyTCP::NtlmAuth NtlmInit Fail"_s);
    return kOtherFailure;
  }
  Log(u"CHttpProxyTCP::NtlmStep1"_s);
  // The token travels inside a single header line, so the Base64 text must not be wrapped.
  const QByteArray token = httpproxy::Base64Encode(ntlm::NegotiateMessage(), httpproxy::kNoLineBreaks);
  const int result = SendInState(httpproxy::NtlmRequest(m_targetHost, int(m_targetPort), token), NegotiateSending);
  Log(u"CHttpProxyTCP::NtlmAuth Send Result = %1"_s.arg(result));
  return result;
}

void CHttpProxyTCP::OnFlush(int error) {
  // Write notices also come when nothing is left to send; an empty m_request tells them apart.
  if (error != 0 || m_request.isEmpty() || !m_socket) return;
  while (m_sent < m_request.size()) {
    const int n = m_socket->Send(m_request.constData() + m_sent, int(m_request.size()) - m_sent);
    if (n < 0) {
      if (!IsWouldBlock(NetLastError())) FailWith(kSendFailed);
      return;
    }
    m_sent += n;
  }
  m_request.clear();
  m_sent = 0;
  // Only a sending state may advance; stepping on from an awaiting state would land in the next
  // method's sending state.
  if (m_waitState == NoAuthSending || m_waitState == BasicSending || m_waitState == NegotiateSending ||
      m_waitState == AuthenticateSending)
    ++m_waitState;
}

bool CHttpProxyTCP::ReadReplyHeader() {
  // Bytes of a body that followed the challenge are not part of the next reply.
  while (m_skip > 0) {
    char discard[kMaxReply];
    // Discards in chunks: a body of 5000 bytes goes as 4096 and then 904. If the socket runs dry,
    // m_skip keeps the remainder for the next notice.
    const int n = m_socket->Receive(discard, int(std::min<qint64>(m_skip, kMaxReply)));
    if (n <= 0) return false;
    m_skip -= n;
  }
  // Reads no further than the blank line that ends the header: whatever follows belongs to
  // the tunnel and stays in the socket for the stream.
  char peeked[kMaxReply];
  const int room = kMaxReply - int(m_reply.size());
  const int n = m_socket->Receive(peeked, room, port::ReceiveMode::kPeek);
  if (n <= 0) return false;
  // The blank line may straddle two reads, so the search starts three bytes back. With 100 bytes
  // held that end in CR LF CR, it starts at 97, finds the end there, and takes 97 + 4 - 100 = 1
  // new byte.
  const qsizetype searchFrom = std::max<qsizetype>(0, m_reply.size() - 3);
  QByteArray combined = m_reply + QByteArray(peeked, n);
  const qsizetype end = combined.indexOf("\r\n\r\n", searchFrom);
  const int take = end < 0 ? n : int(end + 4 - m_reply.size());
  // The peek left the bytes in the socket; this read removes just the part that belongs to the
  // header.
  if (m_socket->Receive(peeked, take) != take) return false;
  combined.truncate(m_reply.size() + take);
  m_reply = combined;
  if (end >= 0) return true;
  if (m_reply.size() >= kMaxReply) {
    Log(u"CHttpProxyTCP::OnSocketRecv reply header too long"_s);
    FailWith(kOtherFailure);
  }
  return false;
}

void CHttpProxyTCP::OnReply(int error) {
  if (error != 0 || !m_socket) return;
  if (m_waitState != NoAuthAwaiting && m_waitState != BasicAwaiting && m_waitState != ChallengeAwaiting &&
      m_waitState != AuthenticateAwaiting)
    return;
  if (!ReadReplyHeader()) return;
  // Left only once the header is complete, so a reply that trickles in is still subject to the
  // time-out.
  LeavePending(this);
  if (m_waitState == ChallengeAwaiting) {
    EvaluateChallenge();
  } else {
    EvaluateStatus();
  }
}

void CHttpProxyTCP::EvaluateStatus() {
  const int code = httpproxy::ReplyCode(m_reply);
  Log(u"CHttpProxyTCP::OnSocketRecv nReplyCode = %1, m_nWaitStatus=%2"_s.arg(code).arg(m_waitState));
  m_reply.clear();
  if (code == 200) {
    m_waitState = Idle;
    m_socket->RemoveListener(CIMAsyncSocket::ConnectList, this);
    m_socket->RemoveListener(CIMAsyncSocket::SendList, this);
    m_socket->RemoveListener(CIMAsyncSocket::ReceiveList, this);
    // Detaching takes the handle out before the socket object is destroyed, so the connection
    // survives and passes to the listener.
    const int handle = m_socket->Detach().Release();
    m_socket.reset();
    resultList.Fire(handle == INVALID_SOCKET ? kOtherFailure : kTunnelReady, handle);
    return;
  }
  // While Basic is awaited, any code but 200 counts as a refusal: a 503 there ends in kAuthRefused
  // or a try with NTLM, whereas after a request without credentials it gives kOtherFailure.
  if (code == 401 || code == 407 || m_waitState == BasicAwaiting) {
    // A stronger method is tried only in automatic mode and with the data it needs: a user name
    // for Basic, a user name and a domain for NTLM.
    const bool strongerNext =
        m_authType == kAuthAuto &&
        ((m_waitState == NoAuthAwaiting && !m_proxy.userName.isEmpty()) ||
         (m_waitState == BasicAwaiting && !m_proxy.userName.isEmpty() && !m_proxy.domain.isEmpty()));
    if (strongerNext) {
      Log(u"CHttpProxyTCP::OnSocketRecv Reconnect m_nWaitStatus = %1"_s.arg(m_waitState));
      (void)ConnectToProxy();
      return;
    }
    FailWith(kAuthRefused);
    return;
  }
  FailWith(kOtherFailure);
}

void CHttpProxyTCP::EvaluateChallenge() {
  const QByteArray header = m_reply;
  m_reply.clear();
  const QByteArray token = httpproxy::NtlmChallenge(header);
  ntlm::Challenge challenge;
  QByteArray answer;
  const qint64 body = httpproxy::ContentLength(header);
  // A negative body length is rejected too, because the next reply can't be located without
  // knowing how much to skip.
  if (!token.isEmpty() && body >= 0 && ntlm::ParseChallenge(httpproxy::Base64Decode(token), challenge))
    answer = ntlm::AuthenticateMessage(challenge, QString::fromUtf8(m_proxy.userName),
                                       QString::fromUtf8(m_proxy.domain), QString::fromUtf8(m_proxy.password));
  if (answer.isEmpty()) {
    Log(u"CHttpProxyTCP::OnSocketRecv NtlmStep2 Fail"_s);
    FailWith(kOtherFailure);
    return;
  }
  // The answer goes out on the same connection, as NTLM requires, so the challenge's body still
  // lies ahead of the next reply.
  m_skip = body;
  const QByteArray request = httpproxy::NtlmRequest(m_targetHost, int(m_targetPort),
                                                    httpproxy::Base64Encode(answer, httpproxy::kNoLineBreaks));
  m_waitState = AuthenticateSending;
  const int result = SendRequest(request);
  Log(u"CHttpProxyTCP::OnSocketRecv DoSendBuffer nSendResult = %1"_s.arg(result));
  if (result == 0) m_waitState = AuthenticateAwaiting;
  if (result == 1) FailWith(kSendFailed);
}

}  // namespace netsock
