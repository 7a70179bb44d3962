// The contact-information manager: the per-user cache of contact records in the info aspect
// "Contact"/"IMInfo", filled by the basic-information and all-buddy downloads of command 17
// and by the rich-information core.
#pragma once

#include <memory>
#include <optional>

#include "info_common.h"
#include "interfaces/contact_info.h"
#include "interfaces/cs_processor.h"
#include "kernel/receiver_sink_adapter.h"
#include "kernel/sink_lists.h"
#include "services/service_source.h"

struct IIMInfoAspect;

namespace contacts {

class CContactInfoCore;

class CContactInfoMgr final : public CComponentObject<CContactInfoMgr, IContactInfoMgr, IContactInfoCore, ICSReplySink,
                                                      DispatchStub<IIMComponent>> {
 public:
  explicit CContactInfoMgr(ServiceSource services = kernel::PlatformService);

  // IContactInfoMgr
  HRESULT SetBasicInfo(DWORD uin, IBaseData* data) override;
  HRESULT GetOrCreateInfo(DWORD uin, IBaseData** record) override;
  HRESULT PutInfo(DWORD uin, IBaseData* record) override;
  HRESULT SetHeadIndex(DWORD uin, WORD index) override;

  // IContactInfoCore
  HRESULT GetContactInfo(DWORD uin, LONG kind, IBaseData** data) override;
  HRESULT IsReady(LONG* ready) override;
  HRESULT RequestBasicInfo(IBaseArray* uins, IKeyedSinkBase* sink, DWORD* cookie) override;
  HRESULT CancelBasicInfoRequests(IKeyedSinkBase* sink) override;
  HRESULT RequestAllBuddyInfo(LONG reserved, ISinkHelper* sink) override;
  HRESULT CancelAllBuddyInfoRequest(ISinkHelper* sink) override;
  HRESULT UpdateRichInfo(DWORD uin, IKeyedSinkBase* sink) override;
  HRESULT CancelUpdateRichInfo(IKeyedSinkBase* sink) override;
  HRESULT UploadSelfRichInfo(IBaseData* data, ISinkHelper* sink) override;
  HRESULT CancelUploadSelfRichInfo(ISinkHelper* sink) override;

  // ICSReplySink: the manager's own requests (17/0 and 17/1).
  HRESULT OnReply(IBaseData* reply, IBaseData* request) override;
  HRESULT OnTimeOut(IBaseData* request) override;

  // IIMComponent
  HRESULT OnStart() override;
  HRESULT OnStop() override;
  HRESULT GetExtension(REFGUID pointId, REFGUID agentId, IBaseData* config, IUnknown** provider) override;

  // Merges received rich fields (display form) into the cached record of `uin`.
  HRESULT MergeRichInfo(DWORD uin, IBaseData* data);

 private:
  ~CContactInfoMgr() override;

  void MergeListRecord(IBaseData* element);
  HRESULT OnBasicInfoReply(IBaseData* reply, IBaseData* request);
  HRESULT OnBasicInfoTimeOut(IBaseData* request);
  void FinishBasicInfo(LONG code, DWORD cookie);
  HRESULT SendAllBuddyPage(IBuffer* cookie);
  HRESULT OnAllBuddyReply(IBaseData* reply, IBaseData* request);
  void FinishAllBuddy(LONG code, IBaseData* data);
  HRESULT OnInfoPush(DWORD subCommand, IBaseData* data, IBuffer* body);

  ServiceSource m_services;
  ComPtr<IIMInfoAspect> m_aspect;
  CCallbackSinkList m_allBuddyWaiters;
  CKeyedSinkMap m_basicWaiters;
  DWORD m_nextCookie = 0;
  ComPtr<CCSReceiverSinkAdapter<CContactInfoMgr>> m_pushSink;
  // The server time of the running all-buddy download's first page; it becomes the stored
  // time stamp only when the last page has arrived.
  std::optional<DWORD> m_chainTimeStamp;
  std::unique_ptr<CContactInfoCore> m_core;
  // The core is made once; after a stop (or a failed creation) no other is made.
  bool m_coreRetired = false;
};

}  // namespace contacts
