// The call-back object a user of a long connection registers with it: each operation of
// ILongConnectionSink goes to a member of the owner until the owner detaches it (the rules of
// bound_method.h). An operation the owner has no member for answers 0.
#pragma once

#include "helpers/bound_method.h"
#include "interfaces/long_connection.h"

namespace peerway {

template <typename Owner>
class CLongCnnSinkAdapter final : public ComObject<CLongCnnSinkAdapter<Owner>, AtomicCount, ILongConnectionSink>,
                                  public BoundMethods<Owner> {
 public:
  using ClosedMethod = HRESULT (Owner::*)(ILongConnection* connection, DWORD reason);
  using DataMethod = HRESULT (Owner::*)(ILongConnection* connection, IBaseData* header, const BYTE* data, DWORD length);
  using EventMethod = HRESULT (Owner::*)(ILongConnection* connection, DWORD event, IBaseData* info);

  struct Methods {
    ClosedMethod onClosed = nullptr;
    DataMethod onData = nullptr;
    EventMethod onEvent = nullptr;
    EventMethod onHandShake = nullptr;
  };

  CLongCnnSinkAdapter(Owner* owner, const Methods& methods) : BoundMethods<Owner>(owner), m_methods(methods) {}

  HRESULT OnConnectionClosed(ILongConnection* connection, DWORD reason) override {
    return this->Forward(m_methods.onClosed, connection, reason);
  }
  HRESULT OnRecvData(ILongConnection* connection, IBaseData* header, const BYTE* data, DWORD length) override {
    return this->Forward(m_methods.onData, connection, header, data, length);
  }
  HRESULT OnConnectionEvent(ILongConnection* connection, DWORD event, IBaseData* info) override {
    return this->Forward(m_methods.onEvent, connection, event, info);
  }
  HRESULT OnHandShakeEvent(ILongConnection* connection, DWORD event, IBaseData* info) override {
    return this->Forward(m_methods.onHandShake, connection, event, info);
  }

 private:
  ~CLongCnnSinkAdapter() override = default;

  Methods m_methods;
};

}  // namespace peerway
