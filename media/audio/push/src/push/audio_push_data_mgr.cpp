#include "push/audio_push_data_mgr.h"

#include "interfaces/audio_center.h"
#include "media/media_commands.h"
#include "push/audio_service.h"

namespace audio {

CAudioPushDataMgr::CAudioPushDataMgr() : CAudioPushDataMgr(PlatformService) {}

CAudioPushDataMgr::CAudioPushDataMgr(ServiceSource services)
    : m_services(std::move(services)), m_sink(media::CMediaPushSink::create(this)) {}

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
