// A non-blocking socket whose network events arrive as socket notices (message 883) on the
// notification window of the thread that created it, or, for a socket handed to the receive
// thread, as direct calls on that thread.
//
// Events follow the asynchronous-select model: read notices repeat while data waits (each
// Receive re-arms them), a write notice comes once when the socket becomes writable after
// AsyncSelect or after a send that would block, connect and accept notices once per event,
// and the close notice when the peer ended the stream.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <memory>

#include <QByteArray>
#include <QString>

#include "listener_list.h"
#include "network/socket_base.h"

class QSocketNotifier;

namespace netsock {

inline constexpr int INVALID_SOCKET = -1;

// The errno of the calling thread's last failed socket operation.
int NetLastError();
void SetNetLastError(int error);
// The errors that mean "try again when the socket is ready".
bool IsWouldBlock(int error);
// Translates option levels and names given in the other platform's numbering.
void TranslateSockOpt(int& level, int& option);

class CIMAsyncSocket {
 public:
  enum ListenerKind { ReceiveList, SendList, OutOfBandList, AcceptList, ConnectList, CloseList };

  CIMAsyncSocket();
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

  [[nodiscard]] virtual BOOL IOCtl(unsigned long command, int* argument);
  [[nodiscard]] virtual BOOL Accept(CIMAsyncSocket& socket, sockaddr* address, socklen_t* length);
  virtual int Receive(void* buffer, int size, int flags = 0);
  virtual int Send(const void* data, int length, int flags = 0);
  virtual void Close();
  [[nodiscard]] virtual BOOL Connect(const sockaddr* address, socklen_t length);
  virtual int ReceiveFrom(void* buffer, int size, sockaddr* address, socklen_t* length, int flags = 0);
  virtual int SendTo(const void* data, int length, const sockaddr* address, socklen_t addressLength, int flags = 0);

  // socket(AF_INET, type), registration, event selection and binding.
  [[nodiscard]] BOOL Create(UINT port = 0, int type = SOCK_STREAM, long events = FD_ALL_EVENTS,
                            const QString& localAddress = {});
  // Binds to any address (null text) or to a dotted address; other texts fail with EINVAL.
  [[nodiscard]] BOOL Bind(UINT port, const QString& localAddress = {});
  // A dotted address or a host name resolved at once; EINVAL when it does not resolve.
  [[nodiscard]] BOOL Connect(const QString& host, UINT port);
  // As Connect for the address; a null host is the broadcast address.
  int SendTo(const void* data, int length, UINT port, const QString& host, int flags = 0);
  [[nodiscard]] BOOL Listen(int backlog = 5);
  [[nodiscard]] BOOL SetSockOpt(int option, const void* value, int length, int level = SOL_SOCKET);
  [[nodiscard]] BOOL GetSockOpt(int option, void* value, int* length, int level = SOL_SOCKET);
  // Selects the events that produce notices; read and write stay off while attached to the
  // receive thread. Fails without a notification window.
  [[nodiscard]] BOOL AsyncSelect(long events = FD_ALL_EVENTS);
  // Adopts an existing handle.
  [[nodiscard]] BOOL Attach(int handle, long events = FD_ALL_EVENTS);
  // Selects no events, unregisters the handle and hands it out (-1 when that fails).
  int Detach();
  [[nodiscard]] BOOL GetPeerName(QString& address, UINT& port);
  [[nodiscard]] BOOL GetSockName(QString& address, UINT& port);

  // Non-null token: the receive thread reads this socket, `owner` is kept alive until the
  // thread confirms the drop; null token: back to notices on the main thread.
  [[nodiscard]] BOOL AttachToRecvThread(void* token, VRefObject* owner);
  bool IsAttachedToRecvThread() const { return m_recvToken.load() != nullptr; }

  void AddListener(ListenerKind kind, const void* target, std::weak_ptr<void> alive, std::function<void(int)> fn);
  void RemoveListener(ListenerKind kind, const void* target);

  int Handle() const { return m_handle; }
  int Type() const { return m_type; }
  // Read notices start again (the registry calls it when a read notice found nothing to read).
  void RearmRead();

  // Called by the registry: the handle this socket got through the accept placeholder.
  void AdoptAcceptedHandle(int handle);
  // Called by the receive thread's drop: forgets the token without asking the thread again.
  void ClearRecvToken() { m_recvToken = nullptr; }

 protected:
  void FireList(ListenerKind kind, int error) { m_lists[kind].Fire(error); }

 private:
  void updateNotifiers();
  void onReadReady();
  void onWriteReady();
  void postNotice(long event, int error);
  void dropNotifiers();

  ListenerList<int> m_lists[6];
  int m_handle = INVALID_SOCKET;
  std::atomic<void*> m_recvToken{nullptr};

  int m_type = SOCK_STREAM;
  long m_events = 0;
  bool m_listening = false;
  bool m_connecting = false;
  bool m_writeArmed = false;
  bool m_readArmed = true;
  std::unique_ptr<QSocketNotifier> m_readNotifier;
  std::unique_ptr<QSocketNotifier> m_writeNotifier;
};

// Address helpers shared by the socket classes.
bool MakeAddress(const QString& host, UINT port, sockaddr_in& out, bool nullIsBroadcast);
QString AddressText(const sockaddr_in& address);

}  // namespace netsock
