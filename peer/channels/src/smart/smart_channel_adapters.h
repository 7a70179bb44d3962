// The smart channel's call-back objects for the channel manager and for its channels. Each
// forwards to a member of its owner until the owner detaches it (helpers/bound_method.h).
#pragma once

#include "helpers/bound_method.h"
#include "interfaces/peer_channel.h"

namespace peerway {

// The channel manager's call-back: OnChnMgrCallback (code, data).
template <typename Owner>
class CChnMgrCallbackAdapter final
    : public ComObject<CChnMgrCallbackAdapter<Owner>, AtomicCount, ILongCnnChnMgrCallback>,
      public BoundMethods<Owner> {
 public:
  using CallbackMethod = HRESULT (Owner::*)(LONG code, IBaseData* data);

  CChnMgrCallbackAdapter(Owner* owner, CallbackMethod onCallback)
      : BoundMethods<Owner>(owner), m_onCallback(onCallback) {}

  HRESULT OnResult(LONG code, IBaseData* data) override { return this->Forward(m_onCallback, code, data); }

 private:
  ~CChnMgrCallbackAdapter() override = default;

  CallbackMethod m_onCallback;
};

// A channel's user call-backs, all five to members of one owner.
template <typename Owner>
class CChannelSinkAdapter final : public ComObject<CChannelSinkAdapter<Owner>, AtomicCount, ILongCnnChannelSink>,
                                  public BoundMethods<Owner> {
 public:
  explicit CChannelSinkAdapter(Owner* owner) : BoundMethods<Owner>(owner) {}

  HRESULT OnRecvData(IBaseData* header, const BYTE* data, DWORD length, ILongCnnChannel* channel) override {
    return this->Forward(&Owner::OnChnRecvData, header, data, length, channel);
  }
  HRESULT OnSendReady(ILongCnnChannel* channel) override { return this->Forward(&Owner::OnChnSendReady, channel); }
  HRESULT OnClosed(IBaseData* context, ILongCnnChannel* channel) override {
    return this->Forward(&Owner::OnChnClosed, context, channel);
  }
  HRESULT OnFired(BYTE reason, ILongCnnChannel* channel) override {
    return this->Forward(&Owner::OnChnFired, reason, channel);
  }
  HRESULT OnNotice(DWORD value, ILongCnnChannel* channel) override {
    return this->Forward(&Owner::OnChnNotice, value, channel);
  }

 private:
  ~CChannelSinkAdapter() override = default;
};

}  // namespace peerway
