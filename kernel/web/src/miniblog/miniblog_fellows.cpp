// The follow lists, the fellow records and follow changes of the miniblog manager.
#include "common/vec_sink.h"
#include "interfaces/info_storage.h"
#include "kernel/contacts/contact_util.h"
#include "miniblog/miniblog_log.h"
#include "miniblog/miniblog_mgr.h"
#include "miniblog/miniblog_results.h"
#include "miniblog/returned_records.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"

using namespace Qt::StringLiterals;

namespace miniblog {
namespace {

// With 40 fellows a page and 100 pages, an update gathers at most 4000 fellows.
constexpr DWORD kFellowPageSize = 40;
constexpr DWORD kLastFellowPage = 100;

// The result object of a reply; -4 when the server refused, else -2. No reply is a time-out,
// with no result object.
LONG ResultOf(IBaseData* reply, ComPtr<IBaseData>& result) {
  if (!reply) return kTimedOut;
  DWORD code = DWORD(-1);
  // A reply from which no result object can be made is reported as refused, just like a return
  // code other than 0.
  if (FAILED(CsCmd::SetCallbackResult(reply, &code, nullptr, result.put()))) return kRefused;
  return code == 0 ? kSuccess : kRefused;
}

void FellowEvent(DWORD event, DWORD uin) {
  for (IMiniBlogEvt* sink : CVecSink<IMiniBlogEvt>()) (void)sink->OnFellowEvt(event, uin, 0);
}

// A request for `command` whose "arrArg" holds the one Uin.
ComPtr<IBaseData> UinRequest(WORD command, DWORD uin) {
  ComPtr<IBaseData> request;
  ComPtr<IBaseArray> arguments;
  if (!CsCmd::MakeCmdData(command, 0, request.put()) || !request) return {};
  if (FAILED(request->CreateArray(u"arrArg", arguments.put())) || !arguments) return {};
  (void)arguments->AddDword(uin);
  return request;
}

// Calls `visit` with a copy of each fellow record of the reply; returns the list's length.
template <typename Visit>
UINT ForEachFellow(IBaseData* reply, Visit visit) {
  // Records that cannot be copied are skipped but still count in the returned length, so a page of
  // bad records is not taken for an empty one.
  return ForEachReturned(reply, [&visit](IBaseData* record) {
    const ComPtr<IBaseData> entry = contacts::NewData();
    if (entry && fellows::CopyFellow(record, entry.get())) visit(entry);
  });
}

// Reads back the Uin that UinRequest stored, which is how a reply or time-out finds its waiting
// call-backs. Gives 0 when the list is missing or empty.
DWORD FirstArgument(IBaseData* request) {
  ComPtr<IBaseArray> arguments;
  DWORD uin = 0;
  if (FAILED(request->GetSubArray(u"arrArg", arguments.put())) || !arguments || FAILED(arguments->GetDword(0, &uin)))
    return 0;
  return uin;
}

}  // namespace

HRESULT CMiniBlogMgr::getFellows(const FellowUpdate& update, IBaseArray** list) {
  if (!list) return E_POINTER;
  *list = nullptr;
  // Between OnStop and OnStart there is no m_store, and the lists then count as unavailable even
  // if the storage itself could be opened.
  const ComPtr<IIMInfoAspect> aspect = m_store ? fellows::OpenAspect(m_services) : ComPtr<IIMInfoAspect>();
  ComPtr<IBaseArray> stored;
  ComPtr<IBaseArray> copy;
  if (!aspect || FAILED(fellows::GetFellowList(aspect.get(), update.name, stored.put())) ||
      !BaseData::CreateArray(copy.put()) || !copy)
    return E_FAIL;
  (void)stored->CopyTo(copy.get());
  *list = copy.detach();
  return S_OK;
}

HRESULT CMiniBlogMgr::GetFellowInfo(DWORD uin, IBaseData** record) {
  if (!record) return E_POINTER;
  *record = nullptr;
  const ComPtr<IIMInfoAspect> aspect = m_store ? fellows::OpenAspect(m_services) : ComPtr<IIMInfoAspect>();
  ComPtr<IBaseData> stored;
  ComPtr<IBaseData> copy = contacts::NewData();
  // A Uin without a record gets one created here, so an unknown fellow yields a fresh record and
  // not an error.
  if (!aspect || FAILED(aspect->GetOrCreateData(uin, stored.put())) || !stored || !copy) return E_FAIL;
  (void)stored->CopyTo(copy.get());
  *record = copy.detach();
  return S_OK;
}

// ---- paged follow lists

HRESULT CMiniBlogMgr::updateFellows(FellowUpdate& update, ISinkHelper* cb) {
  // A second caller joins the update under way: nothing is sent, 1 is returned, and its call-back
  // is told when that update ends.
  if (update.waits.IsBusy()) {
    update.waits.Add(cb);
    return 1;
  }
  update.entries.clear();
  // The call-back is kept just when page 1 went out; after a failed send the return value is the
  // sole answer.
  const HRESULT sent = requestFellowPage(update, 1);
  if (sent < 0)
    Log(QString::fromUtf16(update.logName));
  else
    update.waits.Add(cb);
  return sent;
}

HRESULT CMiniBlogMgr::requestFellowPage(const FellowUpdate& update, DWORD page) {
  if (page > kLastFellowPage) {
    Log(QString::fromUtf16(update.logName) + u" too many pages"_s);
    return E_FAIL;
  }
  ComPtr<IBaseData> request;
  if (!CsCmd::MakeCmdData(update.command, 0, request.put()) || !request) return E_OUTOFMEMORY;
  request->SetDword(u"CS_PageSize", kFellowPageSize);
  request->SetDword(u"CS_PageNum", page);
  request->SetDword(u"OrderType", 0);
  return Send(request.get(), m_adapter.get());
}

// Takes one page into update.entries, then either asks for the next page or stores the whole
// collection. The stored list is replaced at the end alone, so a page that fails or times out
// leaves the old list intact and drops what was gathered.
void CMiniBlogMgr::onFellowPage(FellowUpdate& update, IBaseData* reply, IBaseData* request) {
  ComPtr<IBaseData> result;
  if (const LONG code = ResultOf(reply, result); code != kSuccess) {
    endFellows(update, code, result.get());
    return;
  }
  const UINT count = ForEachFellow(reply, [&update](const ComPtr<IBaseData>& entry) {
    // Keyed by Uin, so a fellow who appears on two pages is counted once and the later record
    // wins.
    update.entries[contacts::ReadDword(entry.get(), u"FellowUin", 0)] = entry;
  });
  const DWORD total = contacts::ReadDword(reply, u"TotalNum", 0);
  // With a total of 95, the size after each full page is 40, 80 and 95: pages 2 and 3 are asked
  // for, then the update ends. An empty page ends it too, which stops the paging when the total is
  // never reached.
  if (update.entries.size() < total && count > 0 &&
      requestFellowPage(update, contacts::ReadDword(request, u"CS_PageNum", 0) + 1) >= 0)
    return;
  if (m_store)
    if (const ComPtr<IIMInfoAspect> aspect = fellows::OpenAspect(m_services))
      fellows::SaveFellowList(aspect.get(), update.name, update.entries);
  endFellows(update, kSuccess, result.get());
}

void CMiniBlogMgr::endFellows(FellowUpdate& update, LONG code, IBaseData* result) {
  // Emptied before the call-backs run, so that nothing here touches the collection once one of
  // them may have begun the next update.
  update.entries.clear();
  update.waits.Complete(code, result);
  // A time-out brings no result object, so it has its own log text.
  if (code == kTimedOut)
    Log(QString::fromUtf16(update.label) + u"超时。"_s);
  else
    CSReply::LogCallbackResult(code, kMiniBlogLogTag, QString::fromUtf16(update.label), result);
}

// ---- one fellow's record

HRESULT CMiniBlogMgr::UpdateFellow(DWORD uin, IKeyedSinkBase* cb) {
  // Requests for the same Uin are merged: the later call-back waits for the answer already on its
  // way.
  if (m_fellowWaits.IsPending(uin)) {
    m_fellowWaits.AddSink(uin, cb);
    return 1;
  }
  const ComPtr<IBaseData> request = UinRequest(kFellowUpdateCommand, uin);
  if (!request) return E_OUTOFMEMORY;
  const HRESULT sent = Send(request.get(), m_adapter.get());
  if (sent >= 0)
    m_fellowWaits.AddSink(uin, cb);
  else
    Log(u"send update fellow"_s);
  return sent;
}

void CMiniBlogMgr::onFellowReply(IBaseData* reply, IBaseData* request) {
  ComPtr<IBaseData> result;
  const LONG code = ResultOf(reply, result);
  if (code == kSuccess) {
    const ComPtr<IIMInfoAspect> aspect = m_store ? fellows::OpenAspect(m_services) : ComPtr<IIMInfoAspect>();
    ForEachFellow(reply, [&aspect](const ComPtr<IBaseData>& entry) {
      const DWORD uin = contacts::ReadDword(entry.get(), u"FellowUin", 0);
      // Saved before the event, so a sink that reads the fellow from inside the event sees the new
      // fields.
      if (aspect) fellows::SaveFellow(aspect.get(), uin, entry.get());
      FellowEvent(0, uin);
    });
  }
  finishKeyed(m_fellowWaits, request, code, result.get(), u"update one fellow"_s);
}

// ---- follow and unfollow

HRESULT CMiniBlogMgr::changeFollow(WORD command, DWORD uin, IKeyedSinkBase* cb) {
  // Follow and unfollow share these waits. A second change for the Uin is refused, not joined,
  // because the one under way may be the opposite.
  if (m_followWaits.IsPending(uin)) return E_PENDING;
  const ComPtr<IBaseData> request = UinRequest(command, uin);
  if (!request) return E_OUTOFMEMORY;
  const HRESULT sent = Send(request.get(), m_adapter.get());
  if (sent < 0)
    Log(u"failed?!"_s);
  else
    m_followWaits.AddSink(uin, cb);
  return sent;
}

void CMiniBlogMgr::onFollowReply(IBaseData* reply, IBaseData* request) {
  ComPtr<IBaseData> result;
  LONG code = ResultOf(reply, result);
  // Just a successful unfollow edits the stored list; a follow leaves it as it is.
  if (contacts::ReadWord(request, u"wCsCmdNo:", 0) == kUnfollowCommand && code == kSuccess) {
    const DWORD uin = FirstArgument(request);
    const ComPtr<IIMInfoAspect> aspect = m_store ? fellows::OpenAspect(m_services) : ComPtr<IIMInfoAspect>();
    if (aspect) {
      fellows::RemoveFromFellowList(aspect.get(), u"MyFollow", uin);
      FellowEvent(1, uin);
    } else {
      // With no aspect the stored list could not be changed, so the call-back hears a refusal
      // although the server agreed.
      code = kRefused;
    }
  }
  finishKeyed(m_followWaits, request, code, result.get(), u"加关注"_s);
}

void CMiniBlogMgr::finishKeyed(CKeyedSinkMap& waits, IBaseData* request, LONG code, IBaseData* result,
                               const QString& label) {
  // The Uin comes from the request, since after a time-out there is no reply to read.
  const DWORD uin = FirstArgument(request);
  waits.CompleteKey(code, uin, result);
  CSReply::LogCallbackResult(code, kMiniBlogLogTag, label, result);
}

}  // namespace miniblog
