// The call-back object a user of a long connection registers with it (see bound_method.h).
#pragma once

#include "helpers/bound_method.h"
#include "interfaces/long_connection.h"

namespace peerway {

template <typename Owner>
class CLongCnnSinkAdapter final : public ComObject<CLongCnnSinkAdapter<Owner>, AtomicCount, ILongConnectionSink>,
                                  public BoundMethods<Owner> {
 public:
  using ClosedMethod = HRESULT (Owner::*)(ILongConnection* connection, DWORD reason);
  using RecvMethod = HRESULT (Owner::*)(ILongConnection* connection, IBaseData* header, const BYTE* data, DWORD length);
  using EventMethod = HRESULT (Owner::*)(ILongConnection* connection, DWORD event, IBaseData* info);

  CLongCnnSinkAdapter(Owner* owner, ClosedMethod onClosed, RecvMethod onRecv, EventMethod onEvent,
                      EventMethod onHandShake = nullptr)
      : BoundMethods<Owner>(owner),
        m_onClosed(onClosed),
        m_onRecv(onRecv),
        m_onEvent(onEvent),
        m_onHandShake(onHandShake) {}

  HRESULT OnConnectionClosed(ILongConnection* connection, DWORD reason) override {
    return this->Forward(m_onClosed, connection, reason);
  }
  HRESULT OnRecvData(ILongConnection* connection, IBaseData* header, const BYTE* data, DWORD length) override {
    return this->Forward(m_onRecv, connection, header, data, length);
  }
  HRESULT OnConnectionEvent(ILongConnection* connection, DWORD event, IBaseData* info) override {
    return this->Forward(m_onEvent, connection, event, info);
  }
  HRESULT OnHandShakeEvent(ILongConnection* connection, DWORD event, IBaseData* info) override {
    return this->Forward(m_onHandShake, connection, event, info);
  }

 private:
  ~CLongCnnSinkAdapter() override = default;

  ClosedMethod m_onClosed;
  RecvMethod m_onRecv;
  EventMethod m_onEvent;
  EventMethod m_onHandShake;
};

}  // namespace peerway
