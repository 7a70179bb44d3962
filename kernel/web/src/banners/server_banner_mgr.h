// Keeps the server's banner list in the "Misc"/"SBInfo" aspect of the per-user info storage,
// checks each banner's picture against its digest (one per second) and downloads missing or
// damaged pictures (one every 30 seconds).
#pragma once

#include <deque>
#include <memory>

#include "info/info_common.h"
#include "interfaces/server_banner.h"
#include "kernel/cs_request.h"
#include "kernel/sink_lists.h"
#include "port/visibility.h"
#include "services/service_source.h"
#include "shared/field_coder.h"
#include "shared/owner_sinks.h"

struct IIMInfoAspect;

namespace banners {

inline constexpr WORD kBannerCommand = 25;
inline constexpr WORD kBannerSubCommand = 0;
inline constexpr UINT kCheckTimer = 0x123456;
inline constexpr UINT kDownloadTimer = 0x123458;
inline constexpr UINT kCheckIntervalMs = 1000;
inline constexpr UINT kDownloadIntervalMs = 30000;

class ZV_TEST_API CCSServerBannerCodec final : public CPacketFieldCoder {
 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;
};

class CBannerDownloadQueue;

class ZV_TEST_API CServerBannerMgr final
    : public ComObject<CServerBannerMgr, SingleThreadCount, DispatchStub<IServerBannerMgr>, DispatchStub<IIMObject>> {
 public:
  explicit CServerBannerMgr(ServiceSource services = kernel::PlatformService);

  HRESULT UpdateServerBanners(ISinkHelper* sink) override;
  HRESULT OnStart() override;
  HRESULT OnStop() override;

  HRESULT OnReply(IBaseData* reply, IBaseData* request);
  HRESULT OnTimeOut(IBaseData* request);
  HRESULT OnTimer(UINT id);
  HRESULT OnDownloaded(LONG code, DWORD id, IBaseData* result);

  // The picture file of a digest: "GlobalDataMisc:banners\<name>"; empty for a bad digest.
  static QString BannerFile(IBaseData* record);

 private:
  ~CServerBannerMgr() override;

  HRESULT HandleReply(IBaseData* reply);
  void ProcessElement(DWORD id, IBaseData* element);
  void StartCheck();
  void CheckTick();
  void DownloadTick();
  bool OpenAspect();
  bool EnsureQueue();
  ComPtr<IBaseData> Record(DWORD id, bool create);
  void Finish(LONG code, IBaseData* data);
  static void Announce(DWORD id, LONG kind, IBaseData* record);

  ServiceSource m_services;  // where the information storage is found
  ComPtr<CSReplyAdapter<CServerBannerMgr>> m_adapter;
  ComPtr<OwnerTimerSink<CServerBannerMgr>> m_timerSink;
  ComPtr<OwnerKeyedSink<CServerBannerMgr>> m_downloadSink;
  std::unique_ptr<CBannerDownloadQueue> m_queue;
  ComPtr<IIMInfoAspect> m_aspect;
  std::deque<DWORD> m_checkList;
  std::deque<DWORD> m_downloadList;
  CCallbackSinkList m_waiters;
};

}  // namespace banners
