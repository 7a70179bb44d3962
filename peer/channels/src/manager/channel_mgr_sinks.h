// The channel manager's call-back objects that have no COM identity of the manager's own:
// the owner sink it gives every channel and the login events that tell it of an account
// change. Each forwards to the manager until the manager detaches it.
#pragma once

#include "helpers/bound_method.h"
#include "interfaces/im_center.h"
#include "manager/long_cnn_channel_mgr.h"

class CLongCnnChannelMgr::OwnerSink final : public ComObject<OwnerSink, AtomicCount, ILongCnnChannelOwnerSink>,
                                            public peerway::BoundMethods<CLongCnnChannelMgr> {
 public:
  explicit OwnerSink(CLongCnnChannelMgr* owner) : BoundMethods(owner) {}

  HRESULT OnHire(BYTE* error, DWORD sessionId, BOOL active, ILongCnnChannelSetup* channel) override {
    return Forward(&CLongCnnChannelMgr::OnHire, error, sessionId, active, channel);
  }
  HRESULT OnClosed(IBaseData* context, ILongCnnChannelSetup* channel) override {
    return Forward(&CLongCnnChannelMgr::OnClosed, context, channel);
  }

 private:
  ~OwnerSink() override = default;
};

class CLongCnnChannelMgr::LoginSink final : public ComObject<LoginSink, AtomicCount, IIMLoginEventSink>,
                                            public peerway::BoundMethods<CLongCnnChannelMgr> {
 public:
  explicit LoginSink(CLongCnnChannelMgr* owner) : BoundMethods(owner) {}

  HRESULT OnLoginStart() override { return S_OK; }
  HRESULT OnLoginEnd() override { return S_OK; }
  HRESULT OnLoginSucc(LONG offlineUse, LONG successCount) override {
    return Forward(&CLongCnnChannelMgr::OnLoginSucc, offlineUse, successCount);
  }

 private:
  ~LoginSink() override = default;
};
