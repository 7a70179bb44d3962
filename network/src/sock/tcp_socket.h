// The connected TCP streams every connector and listener hands out: CTCPSocket, a plain
// byte stream, and CCombineTCPSocket, which cuts the stream into length-prefixed packets of
// at most MAX_TCP_PACKAGE_SIZE bytes and keeps one packet the network did not take at once.
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "async_socket.h"
#include "network/socket_base.h"
#include "tcp_framer.h"

namespace netsock {

class CTCPSocket : public VTCPSocket {
 public:
  // Takes over a connected socket.
  explicit CTCPSocket(std::unique_ptr<CIMAsyncSocket> socket);

  int Send(const BYTE* data, int length) override;
  void Close() override;
  BOOL IsValid() override;
  BOOL SetSockOpt(int option, const void* value, int length, int level) override;
  BOOL GetSockOpt(int option, void* value, int* length, int level) override;
  BOOL Detach(int* handle) override;
  BOOL AsyncSelect(long events) override;
  BOOL GetPeerName(QString& address, UINT& port) override;
  BOOL GetSockName(QByteArray& address, UINT& port) override;
  void AddSink(VTCPSocketSink* sink) override;
  void RemoveSink(VTCPSocketSink* sink) override;
  BOOL AttachToRecvThread(void* token) override;

 protected:
  ~CTCPSocket() override;

  virtual void OnReceive(int error);
  virtual void OnSend(int error);
  void OnSocketClose(int error);

  // Calls `call` on a snapshot of the sinks, each held by a reference, outside the sink lock,
  // while this stream holds a reference to itself.
  template <typename Call>
  void NotifySinks(Call&& call);
  void NotifyRecv(LPCWSTR error, int length, const BYTE* data);
  void NotifySend(LPCWSTR error);
  void NotifyClose(LPCWSTR error);

  bool AttachedToRecvThread() const { return m_socket && m_socket->IsAttachedToRecvThread(); }

  std::unique_ptr<CIMAsyncSocket> m_socket;
  AliveToken m_alive;

 private:
  std::mutex m_sinkLock;
  std::vector<VTCPSocketSink*> m_sinks;
};

class CCombineTCPSocket : public CTCPSocket {
 public:
  CCombineTCPSocket(std::unique_ptr<CIMAsyncSocket> socket, int lengthOffset, int lengthKind, int networkOrder);

  // `data` must be one whole packet whose length field equals `length`; returns `length`
  // when it was sent or kept to finish later, -1 when refused.
  int Send(const BYTE* data, int length) override;

  int PendingBytes();

 protected:
  ~CCombineTCPSocket() override;
  void OnReceive(int error) override;
  void OnSend(int error) override;

 private:
  bool FlushPending();  // send lock held
  // Hands the cut packets to the sinks in arrival order, with no lock held: a sink may run a
  // nested event loop in which this socket receives again, and that loop gets the later
  // packets. While another thread delivers, it takes the new packets too.
  void DeliverReceived();

  int m_lengthOffset;
  int m_lengthKind;
  int m_networkOrder;

  std::mutex m_sendLock;
  std::unique_ptr<BYTE[]> m_pending;
  int m_pendingCapacity = 0;
  int m_pendingTotal = 0;
  int m_pendingSent = 0;

  std::mutex m_receiveLock;
  TcpFramer m_framer;
  std::deque<std::vector<BYTE>> m_received;
  std::thread::id m_deliveringThread;  // none while no delivery runs
  int m_deliveryDepth = 0;
};

// A stream over `socket` as the connect or listen parameters ask for.
VTCPSocket* MakeStream(std::unique_ptr<CIMAsyncSocket> socket, int combine, int lengthOffset, int lengthKind,
                       int networkOrder);

// Hands `deliver` a stream over `socket` framed as the connect or listen parameters ask. The
// stream is held during the call, so one that no sink keeps is destroyed afterwards.
template <typename Param, typename Deliver>
void DeliverStream(std::unique_ptr<CIMAsyncSocket> socket, const Param& param, Deliver&& deliver) {
  VTCPSocket* stream =
      MakeStream(std::move(socket), param.combine, param.lengthOffset, param.lengthKind, param.networkOrder);
  stream->AddRef();
  std::forward<Deliver>(deliver)(stream);
  stream->Release();
}

}  // namespace netsock
