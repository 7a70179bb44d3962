// The HTTP CONNECT tunnel's conversation with the proxy: connects, sends the CONNECT request
// without authentication, with Basic or with NTLM authentication, reads the reply and
// reports a result code with the tunnelled socket handle.
#pragma once

#include <memory>

#include <QByteArray>

#include "async_socket.h"
#include "listener_list.h"

namespace netsock {

// The proxy as the settings name it; texts are UTF-8.
struct tagHttpProxyRecord {
  WORD port = 0;
  QByteArray host;
  QByteArray password;
  QByteArray domain;
  QByteArray userName;
};

class CHttpProxyTCP {
 public:
  // Result codes, reported with a handle that is -1 unless the code is kTunnelReady.
  static constexpr int kTunnelReady = 0;
  static constexpr int kProxyConnectFailed = -1;
  static constexpr int kAuthRefused = -2;
  static constexpr int kSendFailed = -3;
  static constexpr int kReplyTimedOut = -10;
  static constexpr int kOtherFailure = -100;

  // Authentication types; kAuthAuto tries none, then Basic, then NTLM.
  static constexpr int kAuthNone = 0;
  static constexpr int kAuthBasic = 1;
  static constexpr int kAuthNtlm = 2;
  static constexpr int kAuthAuto = 10;

  // Seconds the proxy has to answer; all waiting tunnels time out together this long after
  // the most recent request.
  static constexpr UINT kReplyTimeoutMs = 25000;

  // The tunnel's socket enters `registry`.
  explicit CHttpProxyTCP(CIMSocketRegistry& registry);
  ~CHttpProxyTCP();
  CHttpProxyTCP(const CHttpProxyTCP&) = delete;
  CHttpProxyTCP& operator=(const CHttpProxyTCP&) = delete;

  // Other values are ignored.
  void SetAuthType(int type);
  // Copies the record and resolves the proxy host at once (0 when it does not resolve).
  void SetProxyInfo(const tagHttpProxyRecord& record);
  // Non-zero when the attempt started.
  [[nodiscard]] BOOL Connect(const QByteArray& targetHost, UINT targetPort);

  // (code, handle); a listener may destroy this object.
  ListenerList<int, int> resultList;

  // Times out every tunnel waiting for its reply (the reply timer's work).
  static void TimeOutPendingReplies();

 private:
  enum WaitState {
    Idle = 0,
    NoAuthSending = 1,
    NoAuthAwaiting = 2,
    BasicSending = 3,
    BasicAwaiting = 4,
    NegotiateSending = 5,
    ChallengeAwaiting = 6,
    AuthenticateSending = 7,
    AuthenticateAwaiting = 8,
  };

  BOOL ConnectToProxy();
  void FailWith(int code);
  void OnConnect(int error);
  void OnFlush(int error);
  void OnReply(int error);
  // True when a whole reply header is in m_reply.
  bool ReadReplyHeader();
  void EvaluateStatus();
  void EvaluateChallenge();
  // 0 all sent, 1 failed, 2 the rest follows on the write notice.
  int SendRequest(const QByteArray& text);
  // 0 or a failure code; advances the wait state from `sending` as far as the send got.
  int SendInState(const QByteArray& text, int sending);
  int SendNoAuth();
  int SendBasic();
  int SendNtlmNegotiate();
  void DropSocket();

  AliveToken m_alive;
  int m_authType = kAuthAuto;
  CIMSocketRegistry& m_registry;
  tagHttpProxyRecord m_proxy;
  DWORD m_proxyAddress = 0;
  UINT m_targetPort = 0;
  QByteArray m_targetHost;
  QByteArray m_request;
  int m_sent = 0;
  QByteArray m_reply;
  qint64 m_skip = 0;  // body bytes of the challenge reply still to discard
  int m_waitState = Idle;
  std::unique_ptr<CIMAsyncSocket> m_socket;
};

}  // namespace netsock
