// A request's reply sink that forwards the reply and the time-out to two members of its owner.
// It holds no reference to the owner; the owner detaches it before it goes, so that a reply or
// time-out still under way reaches nobody. Main thread only, as the processor replies there.
#pragma once

#include "interfaces/cs_processor.h"

namespace media {

template <typename Owner>
class ReplyAdapter final : public ComObject<ReplyAdapter<Owner>, SingleThreadCount, ICSReplySink> {
 public:
  using ReplyHandler = HRESULT (Owner::*)(IBaseData* reply, IBaseData* request);
  using TimeOutHandler = HRESULT (Owner::*)(IBaseData* request);

  ReplyAdapter(Owner* owner, ReplyHandler onReply, TimeOutHandler onTimeOut)
      : m_owner(owner), m_onReply(onReply), m_onTimeOut(onTimeOut) {}
  void Detach() { m_owner = nullptr; }

  HRESULT OnReply(IBaseData* reply, IBaseData* request) override {
    return m_owner ? (m_owner->*m_onReply)(reply, request) : 0;
  }
  HRESULT OnTimeOut(IBaseData* request) override { return m_owner ? (m_owner->*m_onTimeOut)(request) : 0; }

 private:
  friend class ComObject<ReplyAdapter<Owner>, SingleThreadCount, ICSReplySink>;
  ~ReplyAdapter() override = default;
  Owner* m_owner;
  ReplyHandler m_onReply;
  TimeOutHandler m_onTimeOut;
};

}  // namespace media
