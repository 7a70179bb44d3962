// Call-back objects for NetWork's TCP streams and UDP sockets that forward each event to a
// member function of their owner, in the manner of the bound-method adapters: the owner
// registers the adapter with its socket, and removes and detaches it before it goes, so that
// an event already on its way does nothing. The socket holds references on its call-backs.
#pragma once

#include "helpers/bound_method.h"
#include "network/socket_base.h"
#include "network/socket_sink_object.h"

namespace peerway {

// The events of a connected TCP stream: writable, received, closed.
template <typename Owner>
class CTcpStreamAdapter final : public SocketSinkObject<CTcpStreamAdapter<Owner>, AtomicCount, VTCPSocketSink>,
                                public BoundMethods<Owner> {
 public:
  using SendMethod = void (Owner::*)(LPCWSTR error);
  using RecvMethod = void (Owner::*)(LPCWSTR error, int length, const BYTE* data, BOOL* handled);
  using CloseMethod = void (Owner::*)(LPCWSTR error);

  CTcpStreamAdapter(Owner* owner, SendMethod onSend, RecvMethod onRecv, CloseMethod onClose)
      : BoundMethods<Owner>(owner), m_onSend(onSend), m_onRecv(onRecv), m_onClose(onClose) {}

  void OnSend(LPCWSTR error) override { (void)this->Forward(m_onSend, error); }
  void OnRecv(LPCWSTR error, int length, const BYTE* data, BOOL* handled) override {
    (void)this->Forward(m_onRecv, error, length, data, handled);
  }
  void OnClose(LPCWSTR error) override { (void)this->Forward(m_onClose, error); }

 private:
  ~CTcpStreamAdapter() override = default;

  SendMethod m_onSend;
  RecvMethod m_onRecv;
  CloseMethod m_onClose;
};

// The events of a UDP socket: bound, received, closed.
template <typename Owner>
class CUdpSocketAdapter final : public SocketSinkObject<CUdpSocketAdapter<Owner>, AtomicCount, VUDPObjectSink>,
                                public BoundMethods<Owner> {
 public:
  using OpenMethod = void (Owner::*)(LPCWSTR error, LPCWSTR address, UINT port);
  using RecvMethod = void (Owner::*)(LPCWSTR error, LPCWSTR address, UINT port, int length, const BYTE* data,
                                     BOOL* handled);
  using CloseMethod = void (Owner::*)(LPCWSTR error);

  CUdpSocketAdapter(Owner* owner, OpenMethod onOpen, RecvMethod onRecv, CloseMethod onClose)
      : BoundMethods<Owner>(owner), m_onOpen(onOpen), m_onRecv(onRecv), m_onClose(onClose) {}

  void OnOpen(LPCWSTR error, LPCWSTR address, UINT port) override {
    (void)this->Forward(m_onOpen, error, address, port);
  }
  void OnRecv(LPCWSTR error, LPCWSTR address, UINT port, int length, const BYTE* data, BOOL* handled) override {
    (void)this->Forward(m_onRecv, error, address, port, length, data, handled);
  }
  void OnClose(LPCWSTR error) override { (void)this->Forward(m_onClose, error); }

 private:
  ~CUdpSocketAdapter() override = default;

  OpenMethod m_onOpen;
  RecvMethod m_onRecv;
  CloseMethod m_onClose;
};

// Detaches `sink` (an event already on its way does nothing), removes it from `socket` and
// lets it go; nothing when there is none.
template <typename Socket, typename Adapter>
void ForgetSocketSink(Socket* socket, ComPtr<Adapter>& sink) {
  if (!sink) return;
  sink->Detach();
  if (socket) socket->RemoveSink(sink.get());
  sink.reset();
}

// Lets go of the socket in `held` (its call-back removed first) and holds `next` instead, with
// the call-back registered on it; a null `next` leaves nothing held.
template <typename Socket, typename Sink>
void HoldSocket(Socket*& held, Socket* next, Sink* sink) {
  if (next) next->AddRef();
  if (held) {
    held->RemoveSink(sink);
    held->Release();
  }
  held = next;
  if (held) held->AddSink(sink);
}

}  // namespace peerway
