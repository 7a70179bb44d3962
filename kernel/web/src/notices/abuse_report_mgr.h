// Sends abuse reports (24/1) and tells the waiting callers the server's answer. One report
// is in flight at a time; later callers join it.
#pragma once

#include "info/info_common.h"
#include "interfaces/abuse_report.h"
#include "kernel/cs_request.h"
#include "kernel/sink_lists.h"
#include "port/visibility.h"
#include "services/service_source.h"
#include "shared/field_coder.h"

namespace web_notices {

inline constexpr WORD kReportCommand = 24;
inline constexpr WORD kReportSubCommand = 1;

class ZV_TEST_API CCSSpitefulReportCodec final : public CPacketFieldCoder {
 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;
};

class ZV_TEST_API CSpitefulReportMgr final
    : public ComObject<CSpitefulReportMgr, SingleThreadCount, ISpitefulReportMgr, IdleIMObject> {
 public:
  explicit CSpitefulReportMgr(ServiceSource services = kernel::PlatformService);

  // ISpitefulReportMgr
  HRESULT Report(DWORD uin, IBaseData* report, ISinkHelper* sink) override;

 private:
  ~CSpitefulReportMgr() override;

  HRESULT OnReply(IBaseData* reply, IBaseData* request);
  HRESULT OnTimeOut(IBaseData* request);
  void Finish(LONG code, IBaseData* result);

  ServiceSource m_services;  // where the signed-in user is found
  CCallbackSinkList m_waiters;
  ComPtr<CSReplyAdapter<CSpitefulReportMgr>> m_adapter;
};

}  // namespace web_notices
