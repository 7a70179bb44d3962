// The gift manager component: requests of command 0x5100 with their waiters, the present
// and deposit pushes, the gift web page addresses, and the gift catalogue with its pictures.
#pragma once

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "info/info_common.h"
#include "interfaces/callback_sinks.h"
#include "interfaces/cs_receiver.h"
#include "interfaces/gift_mgr.h"
#include "kernel/cs_request.h"
#include "kernel/receiver_sink_adapter.h"
#include "kernel/sink_lists.h"
#include "port/visibility.h"
#include "services/service_source.h"
#include "shared/base_data.h"
#include "shared/owner_sinks.h"

struct IBuffer;
struct IIMInfoAspect;

namespace gifts {

class ZV_TEST_API CGiftMgr final : public contacts::CComponentObject<CGiftMgr, IGiftMgr, DispatchStub<IIMComponent>> {
 public:
  explicit CGiftMgr(ServiceSource services = kernel::PlatformService);

  HRESULT PresentGifts(DWORD dwGroupId, DWORD dwRoomId, DWORD dwToUin, DWORD dwGiftId, WORD wGiftCount,
                       ISinkHelper* sink) override;
  HRESULT UpdateZVMoney(ISinkHelper* sink) override;
  HRESULT GetZVMoney(DWORD* out) override;
  HRESULT UpdateGiftsInfo(ISinkHelper* sink, BOOL bForce) override;
  HRESULT UpdateGiftConfigFileUrl(DWORD dwConfigFileVer, ISinkHelper* sink) override;
  HRESULT GetGiftInfo(DWORD dwGiftId, IBaseData** out) override;
  HRESULT GetSpareGiftInfo(DWORD dwGiftId, IBaseData** out) override;
  HRESULT GetDownloadUrl(DWORD dwKey, BSTR* out) override;
  HRESULT UpdateGiftBoxUrl(IKeyedSinkBase* sink) override;
  HRESULT UpdateGiftDetailUrl(DWORD dwGroupId, IKeyedSinkBase* sink) override;
  HRESULT UpdateDepositUrl(IKeyedSinkBase* sink) override;
  HRESULT UpdateWithdrawUrl(IKeyedSinkBase* sink) override;
  HRESULT GetGiftBoxUrl(QString* out) override;
  HRESULT GetGiftDetailUrl(QString* out) override;
  HRESULT GetDepositUrl(QString* out) override;
  HRESULT GetWithdrawUrl(QString* out) override;

  HRESULT OnStart() override;
  HRESULT OnStop() override;
  HRESULT GetExtension(REFGUID pointId, REFGUID agentId, IBaseData* config, IUnknown** provider) override;

  // The server-push receiver's entry for 0xFF49 and 0xFF4A.
  HRESULT OnSysDataCome(DWORD type, IBaseData* header, IBuffer* body);

 private:
  class DownloadQueue;
  ~CGiftMgr() override;

  HRESULT OnReply(IBaseData* reply, IBaseData* request);
  HRESULT OnTimeOut(IBaseData* request);
  void PresentGifts_OnRecvReply(IBaseData* reply, IBaseData* request);
  void UpdateZVMoney_OnRecvReply(IBaseData* reply, IBaseData* request);
  void UpdateGiftConfigFileUrl_OnRecvReply(IBaseData* reply, IBaseData* request);
  void DoUpdateGiftNetUrl_OnRecvReply(IBaseData* reply, IBaseData* request);
  void PresentGifts_OnTimeOut(IBaseData* request);
  void UpdateZVMoney_OnTimeOut(IBaseData* request);
  void UpdateGiftConfigFileUrl_OnTimeOut(IBaseData* request);
  void GiftNetUrl_OnTimeOut(IBaseData* request);

  HRESULT OnSysMsgPresentGift(IBaseData* notice);
  HRESULT OnSysMsgDeposit(IBaseData* notice);
  // The detail page address asked for a present notice that had to wait for it.
  void OnDeferredNotice(LONG code, DWORD key, IBaseData* result);
  HRESULT RequestPageUrl(BYTE type, DWORD group, IKeyedSinkBase* sink);
  HRESULT CopyPageUrl(BYTE type, QString* out) const;

  // Catalogue download: up to three tries, then the file is checked and kept.
  HRESULT HttpDownXmlFile();
  void OnCatalogueDownloaded(LONG code, DWORD key, IBaseData* result);
  enum class Catalogue { kInvalid, kNoGifts, kGifts };
  // Reads the downloaded catalogue into the new table.
  Catalogue LoadCatalogue(IBaseData* result);
  void FinishCatalogue(LONG code);

  // Picture batch: the pictures of new and changed gifts, one download at a time, each tried
  // up to three times; after the last one the catalogue is applied.
  std::vector<DWORD> PicturesToDownload() const;
  HRESULT StartPictureBatch(const std::vector<DWORD>& ids);
  void OnPictureDownloaded(LONG code, DWORD id, IBaseData* result);
  bool StorePicture(DWORD id, IBaseData* result);
  void ApplyCatalogue();
  void FinishPictureBatch(LONG code);

  DWORD m_balance = 0;
  CCallbackSinkList m_presentWaiters;
  CCallbackSinkList m_balanceWaiters;
  CCallbackSinkList m_addressWaiters;
  CCallbackSinkList m_giftInfoWaiters;
  CKeyedSinkMap m_pageWaiters;
  ServiceSource m_services;  // where the settings, the route centre and the storages are found
  ComPtr<CSReplyAdapter<CGiftMgr>> m_adapter;
  ComPtr<CCSReceiverSinkAdapter<CGiftMgr>> m_receiver;
  ComPtr<OwnerKeyedSink<CGiftMgr>> m_noticeSink;
  ComPtr<IBaseData> m_savedNotice;
  // Cached page addresses, index = page type - 1.
  std::array<QString, 4> m_pageUrls;
  DWORD m_currentVersion = 0;
  DWORD m_newVersion = 0;
  QString m_configUrl;
  // The stored gift items (aspect "GiftAspect" of the global information storage), by id.
  ComPtr<IIMInfoAspect> m_aspect;
  std::map<DWORD, ComPtr<IBaseData>> m_stored;
  // The items of the last downloaded catalogue, by id.
  std::map<DWORD, ComPtr<IBaseData>> m_new;
  std::unique_ptr<DownloadQueue> m_downloads;
  ComPtr<OwnerKeyedSink<CGiftMgr>> m_catalogueSink;
  ComPtr<OwnerKeyedSink<CGiftMgr>> m_pictureSink;
  bool m_catalogueDownloading = false;
  // Consecutive download failures, shared by the catalogue and the pictures.
  BYTE m_failures = 0;
  // Gift ids whose pictures are still to fetch, front first.
  std::deque<DWORD> m_pictureQueue;
  bool m_pictureBatchPending = false;
};

}  // namespace gifts
