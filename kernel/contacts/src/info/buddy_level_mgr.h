// The buddy-level manager: levels of all buddies (paged, 100 Uins a page), of one user, and
// the level table, kept in the info aspect "Contact"/"LevelInfo".
#pragma once

#include <map>
#include <set>

#include "info_common.h"
#include "interfaces/buddy_level.h"
#include "kernel/cs_request.h"
#include "kernel/receiver_sink_adapter.h"
#include "kernel/sink_lists.h"
#include "services/service_source.h"

struct IIMInfoAspect;

namespace contacts {

class CBuddyLevelMgr final : public CComponentObject<CBuddyLevelMgr, IBuddyLevelMgr, DispatchStub<IIMComponent>> {
 public:
  static constexpr std::size_t kUinsPerPage = 100;

  explicit CBuddyLevelMgr(ServiceSource services = kernel::PlatformService);

  // IBuddyLevelMgr
  HRESULT RequestAllBuddyLevels(LONG kind, IKeyedSinkBase* sink) override;
  HRESULT RequestBuddyLevel(DWORD uin, IKeyedSinkBase* sink) override;
  HRESULT GetBuddyLevel(DWORD uin, LONG kind, IBaseData** data) override;
  HRESULT RequestLevelTable(LONG kind, IKeyedSinkBase* sink) override;
  HRESULT GetLevelTable(LONG kind, IBaseArray** table) override;

  // IIMComponent
  HRESULT OnStart() override;
  HRESULT OnStop() override { return S_FALSE; }
  HRESULT GetExtension(REFGUID pointId, REFGUID agentId, IBaseData* config, IUnknown** provider) override;

 private:
  ~CBuddyLevelMgr() override;

  ComPtr<IBaseData> LevelEntry(DWORD uin, LONG kind);
  void SetLevelFlag(DWORD uin, DWORD flag);
  HRESULT SendPage(LONG kind, DWORD page);
  HRESULT OnReply(IBaseData* reply, IBaseData* request);
  HRESULT OnTimeOut(IBaseData* request);
  HRESULT OnListReply(IBaseData* reply, IBaseData* request);
  HRESULT OnOneReply(IBaseData* reply, IBaseData* request);
  HRESULT OnTableReply(IBaseData* reply, IBaseData* request);
  void FinishAll(LONG code, IBaseData* data, LONG kind);
  void FinishOne(LONG code, IBaseData* data, DWORD uin);
  void FinishTable(LONG code, IBaseData* data, LONG kind);
  HRESULT OnLevelPush(DWORD subCommand, IBaseData* data, IBuffer* body);

  ServiceSource m_services;
  ComPtr<CSReplyAdapter<CBuddyLevelMgr>> m_adapter;
  ComPtr<CCSReceiverSinkAdapter<CBuddyLevelMgr>> m_pushSink;
  std::map<LONG, std::set<DWORD>> m_pendingUins;
  CKeyedSinkMap m_allWaiters;
  CKeyedSinkMap m_tableWaiters;
  CKeyedSinkMap m_oneWaiters;
};

}  // namespace contacts
