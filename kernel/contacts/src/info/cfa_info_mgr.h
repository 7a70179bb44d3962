// CFA codes in the info aspect "Contact"/"CFAInfo", one request (0x5001/1) per contact.
#pragma once

#include "info_common.h"
#include "interfaces/cfa_info.h"
#include "kernel/cs_request.h"
#include "kernel/sink_lists.h"
#include "services/service_source.h"

struct IIMInfoAspect;

namespace contacts {

// Replies come in through the private handlers and m_adapter, because the class itself does not
// implement ICSReplySink.
class CCFAInfo final : public ComObject<CCFAInfo, SingleThreadCount, ICFAInfo, DispatchStub<IIMObject>> {
 public:
  explicit CCFAInfo(ServiceSource services = kernel::PlatformService);

  // ICFAInfo
  HRESULT GetCFAInfo(DWORD uin, IBaseData** record) override;
  HRESULT UpdateCFACode(DWORD uin, IKeyedSinkBase* sink) override;

  // IIMObject
  HRESULT OnStart() override;
  // Stopping changes nothing here: the aspect pointer and the waiting sinks stay as they are.
  HRESULT OnStop() override { return S_OK; }

 private:
  // Private because the object is reference counted: holders give it up by Release, not by delete.
  ~CCFAInfo() override;

  HRESULT OnReply(IBaseData* reply, IBaseData* request);
  HRESULT OnTimeOut(IBaseData* request);

  ServiceSource m_services;
  ComPtr<IIMInfoAspect> m_aspect;
  CKeyedSinkMap m_requests;
  ComPtr<CSReplyAdapter<CCFAInfo>> m_adapter;
};

}  // namespace contacts
