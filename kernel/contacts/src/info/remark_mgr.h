// Remarks in the info aspect "Contact"/"Remark": the paged download of the remarks changed
// since "RemakTimeStamp" (17/8) and the upload of one contact's remark (17/7).
#pragma once

#include "info_common.h"
#include "interfaces/contact_remark.h"
#include "kernel/cs_request.h"
#include "kernel/sink_lists.h"
#include "services/service_source.h"

struct IIMInfoAspect;
struct IBaseArray;

namespace contacts {

class CContactRemarkMgr final
    : public ComObject<CContactRemarkMgr, SingleThreadCount, IContactRemarkMgr, DispatchStub<IIMObject>> {
 public:
  // Page requests of one download are numbered 0 to this.
  static constexpr DWORD c_dwMaxUpdateCount = 20;

  explicit CContactRemarkMgr(ServiceSource services = kernel::PlatformService);

  // IContactRemarkMgr
  HRESULT GetRemarkInfo(DWORD uin, IBaseData** record) override;
  HRESULT UpdateAllRemarks(ISinkHelper* sink) override;
  HRESULT CancelUpdateAllRemarks(ISinkHelper* sink) override;
  HRESULT UploadRemarkInfo(DWORD uin, IBaseData* info, IKeyedSinkBase* sink) override;
  HRESULT CancelUploadRemark(DWORD uin, IKeyedSinkBase* sink) override;

  // IIMObject
  HRESULT OnStart() override;
  HRESULT OnStop() override { return S_FALSE; }

 private:
  ~CContactRemarkMgr() override;

  HRESULT SendPage(DWORD count, IBuffer* cookie);
  void ApplyRemarks(IBaseArray* remarks);
  HRESULT OnReply(IBaseData* reply, IBaseData* request);
  HRESULT OnTimeOut(IBaseData* request);
  HRESULT OnPageReply(IBaseData* reply, IBaseData* request);
  HRESULT OnUploadReply(IBaseData* reply, IBaseData* request);
  void FinishDownload(LONG code, IBaseData* result);
  void FinishUpload(LONG code, IBaseData* result);

  ServiceSource m_services;
  CCallbackSinkList m_downloadWaiters;
  CKeyedSinkMap m_uploadWaiters;
  ComPtr<CSReplyAdapter<CContactRemarkMgr>> m_adapter;
};

}  // namespace contacts
