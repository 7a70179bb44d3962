// A non-blocking socket whose network events arrive as socket notices (message 883) on the
// notification window of the thread that created it, or, for a socket handed to the receive
// thread, as direct calls on that thread.
//
// Events follow the asynchronous-select model: read notices repeat while data waits (each
// Receive re-arms them), a write notice comes once when the socket becomes writable after
// AsyncSelect or after a send that would block, connect and accept notices once per event,
// and the close notice when the peer ended the stream.
//
// A notice is handled in the loop pass that saw the socket ready unless a message to the
// notification window is still on its way (then it queues behind it), and a notifier stays
// on while its notices keep being re-armed: a busy socket costs no wake-ups of the loop.
#pragma once

#include <atomic>
#include <memory>

#include <QByteArray>
#include <QString>

#include "listener_list.h"
#include "network/socket_base.h"
#include "port/socket.h"
#include "port/socket_error.h"
#include "port/visibility.h"

class QSocketNotifier;
class QTimer;

namespace netsock {

inline constexpr int INVALID_SOCKET = -1;

class CIMSocketRegistry;

// The system error number of the calling thread's last failed socket operation.
int NetLastError();
void SetNetLastError(int error);
using port::socket_error::IsWouldBlock;
// Translates option levels and names given in the other platform's numbering.
void TranslateSockOpt(int& level, int& option);

class ZV_TEST_API CIMAsyncSocket {
 public:
  enum ListenerKind { ReceiveList, SendList, OutOfBandList, AcceptList, ConnectList, CloseList };

  // Enters `registry`, which outlives the socket.
  explicit CIMAsyncSocket(CIMSocketRegistry& registry);
  virtual ~CIMAsyncSocket();
  CIMAsyncSocket(const CIMAsyncSocket&) = delete;
  CIMAsyncSocket& operator=(const CIMAsyncSocket&) = delete;

  // Fires the receive list, only while attached to the receive thread.
  virtual void OnReceiveFromThread(int error);
  // Fires the receive list, only while not attached.
  virtual void OnReceive(int error);
  virtual void OnSend(int error);
  virtual void OnOutOfBand(int error);
  virtual void OnAccept(int error);
  virtual void OnConnect(int error);
  // Selects no events, closes the socket, then fires the close list.
  virtual void OnClose(int error);

  // The bytes waiting to be read.
  [[nodiscard]] BOOL PendingBytes(int& count);
  [[nodiscard]] BOOL Accept(CIMAsyncSocket& socket);
  int Receive(void* buffer, int size, port::ReceiveMode mode = port::ReceiveMode::kTake);
  int Send(const void* data, int length);
  virtual void Close();
  [[nodiscard]] BOOL Connect(const port::Ipv4Endpoint& peer);
  int ReceiveFrom(void* buffer, int size, port::Ipv4Endpoint& from);
  int SendTo(const void* data, int length, const port::Ipv4Endpoint& to);
  // Whether a datagram (an empty one included) waits; read notices need not re-arm for it.
  bool HasDatagramWaiting();

  // A new IPv4 socket (a socket still open is closed first), registration, event selection
  // and binding.
  [[nodiscard]] BOOL Create(UINT port = 0, port::SocketKind kind = port::SocketKind::kStream,
                            long events = FD_ALL_EVENTS, const QString& localAddress = {});
  // Binds to any address (null text) or to a dotted address; other texts fail with EINVAL.
  [[nodiscard]] BOOL Bind(UINT port, const QString& localAddress = {});
  // A dotted address or a host name resolved at once; EINVAL when it does not resolve.
  [[nodiscard]] BOOL Connect(const QString& host, UINT port);
  // As Connect for the address; a null host is the broadcast address.
  int SendTo(const void* data, int length, UINT port, const QString& host);
  [[nodiscard]] BOOL Listen(int backlog = 5);
  // Options in either numbering (see TranslateSockOpt).
  [[nodiscard]] BOOL SetSockOpt(int option, const void* value, int length, int level = ZV_SOL_SOCKET);
  [[nodiscard]] BOOL GetSockOpt(int option, void* value, int* length, int level = ZV_SOL_SOCKET);
  // Selects the events that produce notices; read and write stay off while attached to the
  // receive thread. Fails without a notification window.
  [[nodiscard]] BOOL AsyncSelect(long events = FD_ALL_EVENTS);
  // Takes over an open socket (a socket still open is closed first); a socket it could not
  // register is closed.
  [[nodiscard]] BOOL Attach(port::Socket socket, long events = FD_ALL_EVENTS);
  // Selects no events, unregisters the handle and hands the socket out (none when that fails).
  port::Socket Detach();
  [[nodiscard]] BOOL GetPeerName(QString& address, UINT& port);
  [[nodiscard]] BOOL GetSockName(QString& address, UINT& port);

  // Non-null token: the receive thread reads this socket, `owner` is kept alive until the
  // thread confirms the drop; null token: back to notices on the main thread.
  [[nodiscard]] BOOL AttachToRecvThread(void* token, VRefObject* owner);
  bool IsAttachedToRecvThread() const { return m_recvToken.load() != nullptr; }

  void AddListener(ListenerKind kind, const void* target, std::weak_ptr<void> alive, std::function<void(int)> fn);
  void RemoveListener(ListenerKind kind, const void* target);

  int Handle() const { return m_socket.Handle(); }
  bool IsStream() const { return m_kind == port::SocketKind::kStream; }
  // Read notices start again (the registry calls it when a read notice found nothing to read).
  void RearmRead();

  // Called by the registry: the handle this socket got through the accept placeholder.
  void AdoptAcceptedHandle(int handle);
  // Called by the receive thread's drop: forgets the token without asking the thread again.
  void ClearRecvToken() { m_recvToken = nullptr; }

 protected:
  void FireList(ListenerKind kind, int error) { m_lists[kind].Fire(error); }

 private:
  void UpdateNotifiers();
  void Activate(void (CIMAsyncSocket::*handler)());
  void OnReadReady();
  void OnWriteReady();
  void Notify(long event, int error);
  void DropNotifiers();
  template <typename Source>
  void DisposeNotifier(std::unique_ptr<Source>& source);

  ListenerList<int> m_lists[6];
  CIMSocketRegistry& m_registry;
  port::Socket m_socket;
  std::atomic<void*> m_recvToken{nullptr};

  port::SocketKind m_kind = port::SocketKind::kStream;
  long m_events = 0;
  bool m_listening = false;
  bool m_connecting = false;
  bool m_writeArmed = false;
  bool m_readArmed = true;
  bool m_lastSendWhole = false;  // the last send took every byte
  std::unique_ptr<QSocketNotifier> m_readNotifier;
  std::unique_ptr<QSocketNotifier> m_writeNotifier;
  std::unique_ptr<QTimer> m_writeSoon;  // the write notice of a stream that can take more
  int m_activations = 0;                // readiness handlers of this socket running
  // The waiting bytes counted for the read notice being handled, until the next receive; -1
  // when none are known.
  int m_knownPending = -1;
  AliveToken m_alive;
};

// The address of a dotted text or of a host name resolved at once; a null host is the
// broadcast address when `nullIsBroadcast` is set.
bool MakeEndpoint(const QString& host, UINT port, port::Ipv4Endpoint& out, bool nullIsBroadcast);

// What a UDP object answers for its socket: an int-sized socket-level option (its length, or 0
// when it cannot be read) and the local address as Latin-1 text.
inline int ReadIntOption(CIMAsyncSocket& socket, int option, int* value) {
  if (!value) return 0;
  int length = sizeof(int);
  return socket.GetSockOpt(option, value, &length, ZV_SOL_SOCKET) ? length : 0;
}
inline BOOL ReadLocalAddress(CIMAsyncSocket& socket, QByteArray& address, UINT& port) {
  QString text;
  if (!socket.GetSockName(text, port)) return FALSE;
  address = text.toLatin1();
  return TRUE;
}

}  // namespace netsock
