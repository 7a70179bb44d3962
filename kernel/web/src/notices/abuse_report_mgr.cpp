/*
 * Sends a report about a user and passes the outcome to the waiting sinks. Report fills a request
 * record, the codec turns it into packet fields, and the adapter brings the reply or the time-out
 * back to this object. Both ways end in Finish, which completes the waiters.
 */
#include "notices/abuse_report_mgr.h"

#include <utility>

#include "kernel/contacts/contact_util.h"
#include "kernel/join_or_send.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"

namespace web_notices {

namespace {

// Kinds 3 and 4 report a member of a group.
bool ConcernsGroup(BYTE kind) { return kind == 3 || kind == 4; }

}  // namespace

// The calls set the order of the fields in the packet, so they cannot be rearranged freely.
void CCSSpitefulReportCodec::DescribeRequest() {
  EncodeField(u"uin", BVT_DWORD);
  EncodeField(u"cType", BVT_BYTE);
  EncodeField(u"dwGroupID", BVT_DWORD);
  EncodeStrZ(u"content", 0);
}

void CCSSpitefulReportCodec::DescribeReply(IBaseData*) {
  DecodeField(u"dwRetCode", BVT_DWORD);
  DecodeStrZ(u"strRetMsg", 0);
}

CSpitefulReportMgr::CSpitefulReportMgr(ServiceSource services)
    : m_services(std::move(services)),
      m_adapter(CSReplyAdapter<CSpitefulReportMgr>::Make(this, &CSpitefulReportMgr::OnReply,
                                                         &CSpitefulReportMgr::OnTimeOut)) {}

CSpitefulReportMgr::~CSpitefulReportMgr() {
  // The adapter holds a plain way back to this object, so it is detached first; a late reply then
  // finds nobody to call.
  m_adapter->Detach();
  m_waiters.Cancel();
}

HRESULT CSpitefulReportMgr::Report(DWORD uin, IBaseData* report, ISinkHelper* sink) {
  // Reporting oneself is refused before the sink is queued, so the caller learns of it only from
  // the return value.
  if (!report || uin == ContactUtil::GetSelfUin(m_services)) return E_INVALIDARG;
  return JoinOrSend(m_waiters, sink, S_FALSE, [&] {
    const BYTE kind = contacts::ReadByte(report, u"cType", 0);
    ComPtr<IBaseData> request;
    if (!CsCmd::MakeCmdData(kReportCommand, kReportSubCommand, request.Put()) || !request) return false;
    request->SetDword(u"uin", contacts::ReadDword(report, u"uin", 0));
    request->SetByte(u"cType", kind);
    // The group number goes out only for kinds 3 and 4. Kind 2 with dwGroupID 500 is sent with 0.
    request->SetDword(u"dwGroupID", ConcernsGroup(kind) ? contacts::ReadDword(report, u"dwGroupID", 0) : 0);
    request->SetStr(u"content", BaseData::Wide(contacts::ReadStr(report, u"content")));
    return SUCCEEDED(SendData<CCSSpitefulReportCodec>(request.get(), m_adapter.get()));
  });
}

HRESULT CSpitefulReportMgr::OnReply(IBaseData* reply, IBaseData* request) {
  if (!reply || !request) return E_FAIL;
  if (contacts::ReadDword(reply, u"dwRetCode", 0) == 0) {
    Finish(CallbackResult::Success, nullptr);
    return S_OK;
  }
  // A refusal carries the server's text to the waiters; success and time-out carry no record.
  ComPtr<IBaseData> result = contacts::NewData();
  if (result) result->SetStr(u"strRetMsg", BaseData::Wide(contacts::ReadStr(reply, u"strRetMsg")));
  Finish(CallbackResult::Failed, result.get());
  return S_OK;
}

HRESULT CSpitefulReportMgr::OnTimeOut(IBaseData*) {
  Finish(CallbackResult::TimeOut, nullptr);
  return S_OK;
}

void CSpitefulReportMgr::Finish(LONG code, IBaseData* result) { m_waiters.Complete(code, result); }

}  // namespace web_notices
