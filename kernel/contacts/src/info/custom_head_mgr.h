// Custom heads in the info aspect "Contact"/"CustomHead": which custom head each user has
// announced, and the checked copy of the picture kept under "UserDataMisc:heads\".
#pragma once

#include <memory>
#include <set>
#include <utility>

#include "http_download_queue.h"
#include "info_common.h"
#include "interfaces/custom_head.h"
#include "kernel/receiver_sink_adapter.h"
#include "kernel/sink_lists.h"
#include "services/service_source.h"
#include "shared/owner_sinks.h"

struct IIMInfoAspect;

namespace contacts {

// The head downloader: addresses from the resource text "GetCustomHeadUrl".
class CHeadDownloader final : public CHttpDownloadQueue {
 public:
  explicit CHeadDownloader(ServiceSource services) : m_services(std::move(services)) {}

 protected:
  QString GetDownloadUrl(DWORD uin, DWORD flag, IUnknown* object) override;

 private:
  ServiceSource m_services;
};

// Serves three kinds of request: one user, a list of users and the relay over all buddies. Each
// kind has its own waiters, completion handler and adapter, so a result reaches just the callers
// of that kind. Single and list requests take keyed sinks; the relay takes plain callback sinks.
class CCustomHeadEx final
    : public CComponentObject<CCustomHeadEx, ICustomHeadEx, ICustomHeadMgr, DispatchStub<IIMComponent>> {
 public:
  // A relay over all buddies stops after this many failed downloads.
  static constexpr DWORD kMaxRelayFailures = 6;

  explicit CCustomHeadEx(ServiceSource services = kernel::PlatformService);

  // ICustomHeadEx
  HRESULT OnContactFaceInfo(DWORD uin, IBaseData* info, BOOL inBatch) override;

  // ICustomHeadMgr
  HRESULT GetCustomHeadInfo(DWORD uin, IBaseData** record) override;
  HRESULT UpdateSelfHead(BOOL force, IKeyedSinkBase* sink) override;
  HRESULT CancelSelfHead(IKeyedSinkBase* sink) override;
  HRESULT UpdateAllHeads(ISinkHelper* sink) override;
  HRESULT CancelAllHeads(ISinkHelper* sink) override;
  HRESULT UpdateHead(DWORD uin, BOOL force, IKeyedSinkBase* sink) override;
  HRESULT CancelHead(DWORD uin, IKeyedSinkBase* sink) override;
  HRESULT UpdateHeadsOfList(IBaseArray* uins, IKeyedSinkBase* sink) override;
  HRESULT CancelHeadsOfList(IKeyedSinkBase* sink) override;

  // IIMComponent
  HRESULT OnStart() override;
  HRESULT OnStop() override;
  HRESULT GetExtension(REFGUID pointId, REFGUID agentId, IBaseData* config, IUnknown** provider) override;

 private:
  // Private, so an instance cannot live on the stack or be deleted from outside; it ends through
  // its reference count.
  ~CCustomHeadEx() override;

  bool NeedsFetch(DWORD uin, bool& urgent, bool& noCustomHead);
  bool StorePicture(DWORD uin, IBaseData* result);
  HRESULT QueueNextOfRelay();
  // The three completion handlers share one signature, which lets their three adapters be of the
  // same type.
  HRESULT OnSingleDone(LONG code, DWORD uin, IBaseData* data);
  HRESULT OnRelayDone(LONG code, DWORD uin, IBaseData* data);
  HRESULT OnListDone(LONG code, DWORD uin, IBaseData* data);
  void FinishList(LONG code);
  HRESULT OnHeadPush(DWORD subCommand, IBaseData* data, IBuffer* body);

  ServiceSource m_services;
  ComPtr<CCSReceiverSinkAdapter<CCustomHeadEx>> m_pushSink;
  CKeyedSinkMap m_singleWaiters;
  CKeyedSinkMap m_listWaiters;
  CCallbackSinkList m_relayWaiters;
  // Counted against kMaxRelayFailures. A count carried over from an earlier relay would shorten
  // the next one: 4 left over would allow 2 more failures instead of 6.
  DWORD m_relayFailures = 0;
  // A set holds a uin once and iterates in ascending order, so adding a user twice leaves one
  // entry.
  std::set<DWORD> m_urgent;
  std::set<DWORD> m_normal;
  std::set<DWORD> m_listSet;
  // The adapters are reference-counted, so one can outlive this object while somebody else still
  // holds it.
  ComPtr<OwnerKeyedSink<CCustomHeadEx>> m_singleAdapter;
  ComPtr<OwnerKeyedSink<CCustomHeadEx>> m_relayAdapter;
  ComPtr<OwnerKeyedSink<CCustomHeadEx>> m_listAdapter;
  // Declared last and therefore destroyed first, while the adapters and waiter lists above still
  // exist.
  std::unique_ptr<CHeadDownloader> m_downloader;
};

}  // namespace contacts
