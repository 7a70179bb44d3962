// Finding people on the server.
#pragma once

#include <map>

#include <QString>

#include "interfaces/contact_finder.h"
#include "kernel/cs_request.h"
#include "kernel/sink_lists.h"
#include "port/visibility.h"
#include "presence/component_base.h"
#include "services/service_source.h"

namespace presence {

class ZV_TEST_API CContactFingerMgr final
    : public ComObject<CContactFingerMgr, SingleThreadCount, IContactFingerMgr, IdleIMObject> {
 public:
  static constexpr UINT kMaxUinsPerRequest = 255;

  explicit CContactFingerMgr(ServiceSource services = kernel::PlatformService);

  HRESULT FindByAccount(BSTR account, IKeyedSinkBase* sink) override;
  HRESULT SearchByConditions(IBaseData* conditions, ISinkHelper* sink) override;
  HRESULT CancelSearchByConditions(ISinkHelper* sink) override;
  HRESULT GetFoundUsersInfo(IBaseArray* uins, ISinkHelper* sink) override;
  HRESULT CancelGetFoundUsersInfo(ISinkHelper* sink) override;
  HRESULT GetStrangersInfo(IBaseArray* uins, IKeyedSinkBase* sink) override;
  HRESULT CancelGetStrangersInfo(IKeyedSinkBase* sink) override;

  // The birth year of someone of that age this year, never before 1910.
  static int BirthYearOfAge(int age);
  // Builds "arCondition" of a search; false when the conditions are not usable.
  static bool BuildConditions(IBaseData* conditions, BYTE kind, IBaseArray* out);

 private:
  ~CContactFingerMgr() override;

  ServiceSource m_services;

  HRESULT OnReply(IBaseData* reply, IBaseData* request);
  HRESULT OnTimeOut(IBaseData* request);
  void OnConditionReply(IBaseData* reply, IBaseData* request);
  void OnAccountReply(IBaseData* reply, IBaseData* request);
  void OnFoundUsersReply(IBaseData* reply);
  void OnStrangerReply(IBaseData* reply, IBaseData* request);
  void FinishAccount(DWORD key, LONG code, IBaseData* data);

  CCallbackSinkList m_searchWaiters;
  CCallbackSinkList m_foundWaiters;
  // Exact searches by account text; each request has a running number, the sinks' key.
  std::map<QString, DWORD> m_accountKeys;
  CKeyedSinkMap m_accountWaiters;
  // Stranger downloads by the caller's array (held until the answer, so the identity stays
  // unique), keyed by a running number.
  std::map<DWORD, ComPtr<IBaseArray>> m_strangerArrays;
  CKeyedSinkMap m_strangerWaiters;
  DWORD m_nextKey = 1;
  ComPtr<CSReplyAdapter<CContactFingerMgr>> m_adapter;
};

}  // namespace presence
