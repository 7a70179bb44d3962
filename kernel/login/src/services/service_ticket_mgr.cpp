/*
 * Fetches service tickets by type, keeps the latest of each and renews them by timer. UpdateTicket
 * and RequestTicket both go through Send, which marks the request as refresh or single fetch; the
 * reply or time-out reaches Finish, which reads the mark to choose the waiting sinks. After a
 * refresh, Finish also sets the next timer, whose tick sends again, so the cycle carries itself
 * on. Both kinds of request update the same stored tickets.
 */
#include "services/service_ticket_mgr.h"

#include <algorithm>
#include <cstdint>

#include "common/timer.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/cs_cmd.h"
#include "shared/module_log.h"

using namespace Qt::StringLiterals;

namespace kernel {

namespace {

constexpr DWORD kMinRefreshSeconds = 300;
constexpr DWORD kMaxRefreshSeconds = 24 * 3600;

void Unhandled() { ModuleLog::Write(u"-", __LINE__, u"--", 2, u"DORASSERT", u"%s", u"Unhandled Case!"); }

// 0xFFFF stands for a missing value and matches neither command 20 nor sub-command 0.
WORD WordOf(IBaseData* data, LPCWSTR name) {
  WORD value = 0xFFFF;
  if (!data || FAILED(data->GetWord(name, &value))) return 0xFFFF;
  return value;
}

}  // namespace

// The bounds apply before the multiplication: 0 gives 300,000 ms, and 5,000,000 s is cut to 86,400
// s, or 86,400,000 ms. Unbounded, 4,294,968 s would wrap 32 bits to 704 ms.
UINT TicketRefreshPeriodMs(DWORD intervalSeconds) {
  return UINT(1000 * std::clamp<std::uint64_t>(intervalSeconds, kMinRefreshSeconds, kMaxRefreshSeconds));
}

void CTicketCodec::DescribeRequest() {
  if (GetRequestNumber(u"wSubCmdNo:") != 0) return;
  EncodeField(u"cTicketType", BVT_BYTE);
}

// The calls follow the order of the fields in the reply, so moving one would misread those after
// it.
void CTicketCodec::DescribeReply(IBaseData*) {
  DecodeField(u"dwRetCode", BVT_DWORD);
  DecodeStrZ(u"strRetMsg", 0);
  DecodeMemZ(u"bufTicket", 0);
  DecodeField(u"dwNextInterval", BVT_DWORD);
}

CServiceTicketMgr::CServiceTicketMgr()
    : m_adapter(
          CSReplyAdapter<CServiceTicketMgr>::Make(this, &CServiceTicketMgr::OnReply, &CServiceTicketMgr::OnTimeOut)),
      m_timerSink(OwnerTimerSink<CServiceTicketMgr>::Make(this, &CServiceTicketMgr::OnRefreshTimer)) {}

// Both helpers are reference counted and may outlive the manager, so they are detached first; a
// late reply or tick then cannot reach it.
CServiceTicketMgr::~CServiceTicketMgr() {
  m_adapter->Detach();
  m_timerSink->Detach();
  (void)Timer::KillTimer(m_timerSink.get(), 0);
  m_refreshes.Clear();
  m_fetches.Clear();
}

HRESULT CServiceTicketMgr::OnStart() {
  m_tickets.clear();
  return S_OK;
}

HRESULT CServiceTicketMgr::OnStop() {
  (void)Timer::KillTimer(m_timerSink.get(), 0);
  m_tickets.clear();
  return S_OK;
}

// Copying the pointer adds the reference that the caller must release. It is the stored object
// itself, not a copy, so a later reply of the type changes the data the caller holds.
HRESULT CServiceTicketMgr::GetTicket(BYTE type, IBaseData** ticket) {
  if (!ticket || type > kMaxTicketType) return E_INVALIDARG;
  const auto it = m_tickets.find(type);
  if (it == m_tickets.end() || !it->second) return E_NOTFOUND;
  *ticket = ComPtr<IBaseData>(it->second).Detach();
  return S_OK;
}

HRESULT CServiceTicketMgr::Send(BYTE type, bool refresh) {
  ComPtr<IBaseData> request;
  if (!CsCmd::MakeCmdData(kTicketCommand, 0, request.Put()) || !request) return E_OUTOFMEMORY;
  // CTicketCodec does not encode "cookie"; it stays in the local request, and OnReply or OnTimeOut
  // hands it to Finish.
  request->SetBool(u"cookie", refresh ? 1 : 0);
  request->SetByte(u"cTicketType", type);
  return SendData<CTicketCodec>(request.get(), m_adapter.get());
}

HRESULT CServiceTicketMgr::UpdateTicket(BYTE type) {
  if (type > kMaxTicketType) return E_INVALIDARG;
  if (m_refreshes.IsPending(type)) return S_FALSE;
  const HRESULT hr = Send(type, true);
  if (FAILED(hr)) {
    ModuleLog::Write(u"-", __LINE__, u"--", 2, u"STLog", u"%s", u"CsUpdateTicket FAIL");
    return hr;
  }
  // No one is called back for a refresh; the null sink serves to mark the type as pending, which
  // makes a second UpdateTicket return S_FALSE.
  m_refreshes.AddSink(type, nullptr);
  return hr;
}

HRESULT CServiceTicketMgr::StopUpdate(BYTE type) {
  if (type > kMaxTicketType) return E_INVALIDARG;
  if (!m_refreshes.IsPending(type)) return S_FALSE;
  (void)Timer::KillTimer(m_timerSink.get(), UINT(type) + 1);
  (void)m_refreshes.ErasePending(type);
  return S_OK;
}

// S_FALSE means the sink was not added, so its caller must not wait for a callback. Any failure to
// send is reported as E_FAIL.
HRESULT CServiceTicketMgr::RequestTicket(BYTE type, IKeyedCallbackSink* sink) {
  if (type > kMaxTicketType) return E_INVALIDARG;
  // Refused at once: the caller may ask again once the fetch on its way has ended.
  if (m_fetches.IsPending(type)) return S_FALSE;
  if (FAILED(Send(type, false))) return E_FAIL;
  m_fetches.AddSink(type, sink);
  return S_OK;
}

HRESULT CServiceTicketMgr::RemoveSink(IKeyedCallbackSink* sink) {
  m_fetches.RemoveSinkEverywhere(sink);
  return S_OK;
}

HRESULT CServiceTicketMgr::SetTicketData(IBuffer* ticket) {
  ComPtr<IBaseData>& held = m_tickets[0];
  if (!held && !BaseData::CreateData(held.Put())) {
    // The subscript above has already added an empty entry, which is taken out again when no
    // object can be made.
    m_tickets.erase(0);
    return E_OUTOFMEMORY;
  }
  held->SetByte(u"cTicketType", 0);
  held->SetMem(u"bufTicketData", ticket);
  return S_OK;
}

HRESULT CServiceTicketMgr::OnReply(IBaseData* reply, IBaseData* request) {
  if (!reply || !request) return E_INVALIDARG;
  if (WordOf(request, u"wCsCmdNo:") != kTicketCommand) return E_FAIL;
  if (WordOf(request, u"wSubCmdNo:") != 0) {
    Unhandled();
    return E_FAIL;
  }
  DWORD code = 0xFFFFFFFF;
  if (FAILED(reply->GetDword(u"dwRetCode", &code))) code = 0xFFFFFFFF;
  ComPtr<IBaseData> result;
  if (!BaseData::CreateData(result.Put())) return E_OUTOFMEMORY;
  // The mark and the type are copied from the request because Finish works from the result alone
  // and needs both.
  BaseData::CopyValue(request, result.get(), u"cookie", u"cookie");
  result->SetDword(u"dwRetCode", code);
  BaseData::CopyValue(reply, result.get(), u"strRetMsg", u"@CallbackResult_strFailPrompt");
  BaseData::CopyValue(request, result.get(), u"cTicketType", u"cTicketType");
  if (code != 0) {
    Finish(CallbackResult::ServerError, result.get());
    return S_OK;
  }
  BYTE type = 0xFF;
  if (FAILED(request->GetByte(u"cTicketType", &type))) type = 0xFF;
  if (type > kMaxTicketType) {
    result->SetStr(u"strRetMsg", u"send ticket error?!");
    Finish(CallbackResult::ServerError, result.get());
    return S_OK;
  }
  CBuffer bytes;
  // Checked before the stored ticket is touched, so an empty answer leaves the previous ticket in
  // place.
  if (!BaseData::GetMem(reply, u"bufTicket", bytes) || bytes.IsEmpty()) {
    result->SetStr(u"strRetMsg", u"ticket buf is empty");
    Finish(CallbackResult::ServerError, result.get());
    return S_OK;
  }
  ComPtr<IBaseData>& held = m_tickets[type];
  if (!held) {
    if (!BaseData::CreateData(held.Put())) {
      m_tickets.erase(type);
      result->SetStr(u"strRetMsg", u"pTicketData is empty");
      Finish(CallbackResult::ServerError, result.get());
      return S_OK;
    }
    held->SetByte(u"cTicketType", type);
  }
  held->SetMem(u"bufTicketData", bytes.GetBuffer());
  BaseData::CopyValue(reply, result.get(), u"dwNextInterval", u"dwNextInterval");
  Finish(CallbackResult::Success, result.get());
  return S_OK;
}

HRESULT CServiceTicketMgr::OnTimeOut(IBaseData* request) {
  if (!request || WordOf(request, u"wCsCmdNo:") != kTicketCommand) return E_FAIL;
  if (WordOf(request, u"wSubCmdNo:") != 0) {
    Unhandled();
    return E_FAIL;
  }
  request->SetStr(u"@CallbackResult_strFailPrompt", u"CServiceTicketMgr::CsUpdateTicket_OnTimeOut");
  // The request itself serves as the data, as it already carries the "cookie" and "cTicketType"
  // that Finish reads.
  Finish(CallbackResult::TimeOut, request);
  return S_OK;
}

// Without a readable "cookie" the request counts as a refresh. On failure the interval stays 0,
// which TicketRefreshPeriodMs raises to 300 s, so a failed refresh is tried again after that time.
void CServiceTicketMgr::Finish(LONG code, IBaseData* data) {
  BYTE type = 0xFF;
  if (FAILED(data->GetByte(u"cTicketType", &type))) type = 0xFF;
  DWORD interval = 0;
  if (code == CallbackResult::Success) {
    if (FAILED(data->GetDword(u"dwNextInterval", &interval))) interval = 0;
  } else {
    QString prompt;
    (void)BaseData::GetStr(data, u"@CallbackResult_strFailPrompt", prompt);
    ModuleLog::Write(u"-", __LINE__, u"--", 2, u"STLog", u"更新ticket失败：type=%u，遗言：%s。", UINT(type),
                     reinterpret_cast<const char16_t*>(prompt.utf16()));
  }
  BOOL refresh = 1;
  if (FAILED(data->GetBool(u"cookie", &refresh))) refresh = 1;
  CKeyedSinkMap& waiting = refresh ? m_refreshes : m_fetches;
  waiting.CompleteKey(code, type, data);
  if (refresh && type <= kMaxTicketType) {
    (void)Timer::KillTimer(m_timerSink.get(), UINT(type) + 1);
    (void)Timer::SetTimer(TicketRefreshPeriodMs(interval), m_timerSink.get(), UINT(type) + 1);
  }
}

// Turns the id back into the type, so id 3 is type 2; id 0 and ids past the last type are ignored.
// After a successful send Finish sets the next timer, but a failed send brings no reply, so the
// retry in 300 s is set here.
void CServiceTicketMgr::OnRefreshTimer(UINT id) {
  if (id == 0 || id - 1 > kMaxTicketType) return;
  const BYTE type = BYTE(id - 1);
  if (SUCCEEDED(Send(type, true))) return;
  (void)Timer::KillTimer(m_timerSink.get(), id);
  (void)Timer::SetTimer(1000 * kMinRefreshSeconds, m_timerSink.get(), id);
}

}  // namespace kernel
