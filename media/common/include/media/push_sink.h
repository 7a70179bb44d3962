// The event sink a media client's data processor reports to: server pushes and a broken link
// go to the sink's owner, the client's push data manager. The sink holds no reference to its
// owner; the owner detaches it before it goes (or stops), so a processor that still holds the
// sink calls into nothing.
#pragma once

#include <atomic>

#include "interfaces/cs_processor.h"

namespace media {

class IPushSinkOwner {
 public:
  virtual HRESULT OnPushPacket(WORD command, IBaseData* push) = 0;
  virtual HRESULT OnNetBroken(LONG error) = 0;

 protected:
  ~IPushSinkOwner() = default;
};

class CMediaPushSink final : public ComObject<CMediaPushSink, AtomicCount, ICSProcessorSink> {
 public:
  explicit CMediaPushSink(IPushSinkOwner* owner) : m_owner(owner) {}
  void Detach() { m_owner.store(nullptr); }

  HRESULT OnServerPush(WORD command, IBaseData* push, IBaseData**, IUnknown**) override {
    IPushSinkOwner* owner = m_owner.load();
    return owner ? owner->OnPushPacket(command, push) : 0;
  }
  HRESULT OnConnect(LONG) override { return 0; }
  HRESULT OnClose(LONG error) override {
    IPushSinkOwner* owner = m_owner.load();
    return owner ? owner->OnNetBroken(error) : 0;
  }

 private:
  friend class ComObject<CMediaPushSink, AtomicCount, ICSProcessorSink>;
  ~CMediaPushSink() override = default;
  std::atomic<IPushSinkOwner*> m_owner;
};

}  // namespace media
