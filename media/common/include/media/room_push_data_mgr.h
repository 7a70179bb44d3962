// The push data manager of a room's media client, voice or video alike: the event sink the
// client's data processor reports to. Pushes of the media command go to the client's
// OnRecvPacket and a broken connection to its RaiseNetbroken, each through a fresh look-up of
// the client (whose interface is `Center`), since the manager outlives clients. Main thread
// only, as the processor reports there. `Manager` is the module's IRoomPushDataMgr;
// `platformService` where the module's classes find the platform core's services.
#pragma once

#include <utility>

#include "interfaces/cs_processor.h"
#include "interfaces/platform_core.h"
#include "media/media_commands.h"
#include "media/push_sink.h"
#include "port/visibility.h"
#include "shared/service_source.h"

namespace media {

// The manager's interface in each media module; `kIid` tells the modules' interfaces apart.
template <const IID& kIid>
struct ZV_INTERFACE IRoomPushDataMgr : IDispatch {
  static constexpr IID iid = kIid;
  // Makes the manager's sink the processor's event sink.
  virtual HRESULT AttachProcessor(IIMCSProcessorForLogin* processor) = 0;

 protected:
  ~IRoomPushDataMgr() = default;
};

template <typename Manager, typename Center, HRESULT (*platformService)(REFIID riid, void** service)>
class CRoomPushDataMgr : public ComObject<CRoomPushDataMgr<Manager, Center, platformService>, AtomicCount,
                                          DispatchStub<Manager>, DispatchStub<IIMObject>, ClassInfoStub>,
                         public IPushSinkOwner {
 public:
  CRoomPushDataMgr() : CRoomPushDataMgr(platformService) {}
  explicit CRoomPushDataMgr(ServiceSource services)
      : m_services(std::move(services)), m_sink(CMediaPushSink::Make(this)) {}

  // Makes the manager's sink the processor's event sink: E_POINTER without a processor.
  HRESULT AttachProcessor(IIMCSProcessorForLogin* processor) override {
    if (!processor) return E_POINTER;
    (void)processor->SetEventSink(m_sink.get());
    return S_OK;
  }
  // IIMObject: the stop detaches the sink, so later pushes and breaks go nowhere.
  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override {
    m_sink->Detach();
    return S_OK;
  }

  // The sink's handlers: S_OK, or 1 when there is no client.
  HRESULT OnPushPacket(WORD command, IBaseData* push) override {
    if (command != MediaProtocol::kMediaCommand) return S_OK;
    const ComPtr<Center> center = FindService<Center>(m_services);
    if (!center) return 1;
    (void)center->OnRecvPacket(command, push, 0, 0);
    return S_OK;
  }
  HRESULT OnNetBroken(LONG error) override {
    const ComPtr<Center> center = FindService<Center>(m_services);
    if (!center) return 1;
    (void)center->RaiseNetbroken(error);
    return S_OK;
  }

 protected:
  ~CRoomPushDataMgr() override { m_sink->Detach(); }

 private:
  ServiceSource m_services;
  ComPtr<CMediaPushSink> m_sink;
};

}  // namespace media
