// The audio server's push data manager: the event sink the audio client's data processor
// reports to. Pushes of command 0x3300 go to the audio client's OnRecvPacket and a broken
// connection to its RaiseNetbroken, each through a fresh look-up of the audio client. Main
// thread only, as the processor reports there.
#pragma once

#include "interfaces/cs_processor.h"
#include "interfaces/platform_core.h"
#include "media/push_sink.h"
#include "port/visibility.h"
#include "shared/service_source.h"

namespace audio {

struct ZV_INTERFACE IAudioPushDataMgr : IDispatch {
  static constexpr IID iid = "{908E4F3D-EC8E-4DDC-BA79-11C3B706A42B}"_guid;
  // Makes the manager's sink the processor's event sink.
  virtual HRESULT AttachProcessor(IIMCSProcessorForLogin* processor) = 0;

 protected:
  ~IAudioPushDataMgr() = default;
};

inline constexpr CLSID CLSID_CAudioPushDataMgr = "{837AB3AB-0DC4-44BC-A216-9E7DBC534A18}"_guid;

class ZV_TEST_API CAudioPushDataMgr : public ComObject<CAudioPushDataMgr, AtomicCount, DispatchStub<IAudioPushDataMgr>,
                                                       DispatchStub<IIMObject>, IProvideClassInfo>,
                                      public media::IPushSinkOwner {
 public:
  CAudioPushDataMgr();
  explicit CAudioPushDataMgr(ServiceSource services);

  // IAudioPushDataMgr: E_POINTER without a processor, else 0.
  HRESULT AttachProcessor(IIMCSProcessorForLogin* processor) override;
  // IIMObject: the stop detaches the sink, so later pushes and breaks go nowhere.
  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override;
  // IProvideClassInfo
  HRESULT GetClassInfo(ITypeInfo** info) override;

  // The sink's handlers: 0, or 1 when there is no audio client.
  HRESULT OnPushPacket(WORD command, IBaseData* push) override;
  HRESULT OnNetBroken(LONG error) override;

 protected:
  ~CAudioPushDataMgr() override;

 private:
  ServiceSource m_services;
  ComPtr<media::CMediaPushSink> m_sink;
};

}  // namespace audio
