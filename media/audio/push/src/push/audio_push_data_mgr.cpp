#include "push/audio_push_data_mgr.h"

#include <atomic>

#include "interfaces/audio_center.h"
#include "media/media_commands.h"
#include "push/audio_service.h"

namespace audio {

// The processor's event sink. It holds no reference to the manager; the manager detaches it
// before it goes, so a processor that still holds the sink calls into nothing.
class CPushSinkAdapter final : public ComObject<CPushSinkAdapter, AtomicCount, ICSProcessorSink> {
 public:
  explicit CPushSinkAdapter(CAudioPushDataMgr* owner) : m_owner(owner) {}
  void Detach() { m_owner.store(nullptr); }

  HRESULT OnServerPush(WORD command, IBaseData* push, IBaseData**, IUnknown**) override {
    CAudioPushDataMgr* owner = m_owner.load();
    return owner ? owner->OnPushPacket(command, push) : 0;
  }
  HRESULT OnConnect(LONG) override { return 0; }
  HRESULT OnClose(LONG error) override {
    CAudioPushDataMgr* owner = m_owner.load();
    return owner ? owner->OnNetBroken(error) : 0;
  }

 private:
  friend class ComObject<CPushSinkAdapter, AtomicCount, ICSProcessorSink>;
  ~CPushSinkAdapter() override = default;
  std::atomic<CAudioPushDataMgr*> m_owner;
};

CAudioPushDataMgr::CAudioPushDataMgr() : CAudioPushDataMgr(PlatformService) {}

CAudioPushDataMgr::CAudioPushDataMgr(ServiceSource services)
    : m_services(std::move(services)), m_sink(CPushSinkAdapter::create(this)) {}

CAudioPushDataMgr::~CAudioPushDataMgr() { m_sink->Detach(); }

HRESULT CAudioPushDataMgr::AttachProcessor(IIMCSProcessorForLogin* processor) {
  if (!processor) return E_POINTER;
  (void)processor->SetEventSink(m_sink.get());
  return 0;
}

HRESULT CAudioPushDataMgr::OnStop() {
  m_sink->Detach();
  return S_OK;
}

HRESULT CAudioPushDataMgr::GetClassInfo(ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

HRESULT CAudioPushDataMgr::OnPushPacket(WORD command, IBaseData* push) {
  if (command != MediaProtocol::kMediaCommand) return 0;
  const ComPtr<IAudioCenter> center = FindService<IAudioCenter>(m_services);
  if (!center) return 1;
  (void)center->OnRecvPacket(command, push, 0, 0);
  return 0;
}

HRESULT CAudioPushDataMgr::OnNetBroken(LONG error) {
  const ComPtr<IAudioCenter> center = FindService<IAudioCenter>(m_services);
  if (!center) return 1;
  (void)center->RaiseNetbroken(error);
  return 0;
}

}  // namespace audio
