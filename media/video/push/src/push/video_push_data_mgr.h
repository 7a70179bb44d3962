// The video server's push data manager: the event sink the video client's data processor
// reports to. Pushes of command 0x3300 go to the video client's OnRecvPacket and a broken
// connection to its RaiseNetbroken, each through a fresh look-up of the video client. Main
// thread only, as the processor reports there.
#pragma once

#include "interfaces/cs_processor.h"
#include "interfaces/platform_core.h"
#include "media/push_sink.h"
#include "port/visibility.h"
#include "shared/service_source.h"

namespace fauxcam {

struct ZV_INTERFACE IVideoPushDataMgr : IDispatch {
  static constexpr IID iid = "{8DBA65A6-57CD-4B1E-8656-A9F355824508}"_guid;
  // Makes the manager's sink the processor's event sink.
  virtual HRESULT AttachProcessor(IIMCSProcessorForLogin* processor) = 0;

 protected:
  ~IVideoPushDataMgr() = default;
};

inline constexpr CLSID CLSID_CVideoPushDataMgr = "{EFA80DF6-3210-4931-B8E1-AD202654C606}"_guid;

class ZV_TEST_API CVideoPushDataMgr : public ComObject<CVideoPushDataMgr, AtomicCount, DispatchStub<IVideoPushDataMgr>,
                                                       DispatchStub<IIMObject>, IProvideClassInfo>,
                                      public media::IPushSinkOwner {
 public:
  CVideoPushDataMgr();
  explicit CVideoPushDataMgr(ServiceSource services);

  // IVideoPushDataMgr: E_POINTER without a processor, else S_OK. The same sink serves every
  // processor the manager is given.
  HRESULT AttachProcessor(IIMCSProcessorForLogin* processor) override;
  // IIMObject: the stop detaches the sink, so later pushes and breaks go nowhere.
  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override;
  // IProvideClassInfo
  HRESULT GetClassInfo(ITypeInfo** info) override;

  // The sink's handlers: S_OK, or 1 when there is no video client.
  HRESULT OnPushPacket(WORD command, IBaseData* push) override;
  HRESULT OnNetBroken(LONG error) override;

 protected:
  ~CVideoPushDataMgr() override;

 private:
  ServiceSource m_services;
  ComPtr<media::CMediaPushSink> m_sink;
};

}  // namespace fauxcam
