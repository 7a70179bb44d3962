// Sinks of the system-notice unit: the system-notice event, the message-behaviour question
// and the message-chain reader (the last one also serves the buddy and group panels).
#pragma once

#include "interfaces/data_route.h"
#include "interfaces/msg_behavior.h"
#include "interfaces/msg_chain.h"
#include "interfaces/sys_notice.h"
#include "shared/member_sink.h"

namespace homedeck::events {

// System notices of Kernel's system-notice manager.
template <typename Owner>
class CSysMsgEventSink final
    : public CMemberSink<CSysMsgEventSink<Owner>, IIMSysMsgSink, Owner, MemberCall<Owner, IBaseData*>> {
 public:
  HRESULT OnSysMsg(IBaseData* notice) override { return this->Forward(this->m_callback1, notice); }

 private:
  ~CSysMsgEventSink() = default;
};

// The question of the message-behaviour helper whether a routed item gets a behaviour.
template <typename Owner>
class CMsgBehaviorQuerySink final
    : public CMemberSink<CMsgBehaviorQuerySink<Owner>, IMsgBehaviorQuery, Owner,
                         MemberCall<Owner, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, BOOL*, IBaseData*>> {
 public:
  HRESULT QueryMsgBehavior(LPCWSTR mainType, LPCWSTR subType, LPCWSTR key, LPCWSTR behavior, BOOL* value,
                           IBaseData* item) override {
    return this->Forward(this->m_callback1, mainType, subType, key, behavior, value, item);
  }

 private:
  ~CMsgBehaviorQuerySink() = default;
};

// Messages taken out of a message chain.
template <typename Owner>
class CMsgChainTakeSink final : public CMemberSink<CMsgChainTakeSink<Owner>, IIMMsgChainReader, Owner,
                                                   MemberCall<Owner, BSTR, BSTR, BSTR, IBaseArray*>> {
 public:
  HRESULT OnMsgTaken(BSTR mainType, BSTR subType, BSTR key, IBaseArray* items) override {
    return this->Forward(this->m_callback1, mainType, subType, key, items);
  }

 private:
  ~CMsgChainTakeSink() = default;
};

}  // namespace homedeck::events
