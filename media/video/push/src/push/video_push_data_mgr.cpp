#include "push/video_push_data_mgr.h"

#include "interfaces/video_center.h"
#include "media/media_commands.h"
#include "push/video_service.h"

namespace fauxcam {

CVideoPushDataMgr::CVideoPushDataMgr() : CVideoPushDataMgr(PlatformService) {}

CVideoPushDataMgr::CVideoPushDataMgr(ServiceSource services)
    : m_services(std::move(services)), m_sink(media::CMediaPushSink::create(this)) {}

CVideoPushDataMgr::~CVideoPushDataMgr() { m_sink->Detach(); }

HRESULT CVideoPushDataMgr::AttachProcessor(IIMCSProcessorForLogin* processor) {
  if (!processor) return E_POINTER;
  (void)processor->SetEventSink(m_sink.get());
  return S_OK;
}

HRESULT CVideoPushDataMgr::OnStop() {
  m_sink->Detach();
  return S_OK;
}

HRESULT CVideoPushDataMgr::GetClassInfo(ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

HRESULT CVideoPushDataMgr::OnPushPacket(WORD command, IBaseData* push) {
  if (command != MediaProtocol::kMediaCommand) return S_OK;
  const ComPtr<IVideoCenter> center = FindService<IVideoCenter>(m_services);
  if (!center) return 1;
  (void)center->OnRecvPacket(command, push, 0, 0);
  return S_OK;
}

HRESULT CVideoPushDataMgr::OnNetBroken(LONG error) {
  const ComPtr<IVideoCenter> center = FindService<IVideoCenter>(m_services);
  if (!center) return 1;
  (void)center->RaiseNetbroken(error);
  return S_OK;
}

}  // namespace fauxcam
