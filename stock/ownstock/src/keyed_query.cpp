/*
 * Runs one server query per key and passes its end to the callers waiting on that key. A reply or
 * time-out comes back through the adapter with the request it answers; OnReply and OnTimeOut first
 * check that the request is this query's, then hand Finish an object that carries the key. On
 * success the list is stored before Finish runs, so waiters and listeners can read the new list
 * from inside their call-backs.
 */
#include "keyed_query.h"

#include "folder_packets.h"
#include "interfaces/info_storage.h"
#include "reply_fields.h"
#include "shared/base_data.h"
#include "shared/field_read.h"
#include "shared/module_log.h"
#include "stock_log.h"
#include "stock_request.h"
#include "stock_services.h"
#include "stored_lists.h"

namespace stock {
namespace {

// S_OK when the request is command 15 with `subCommand`; E_INVALIDARG without a request;
// E_FAIL for another command, or (logged as "Unhandled Case!") another sub-command.
HRESULT CheckQueryCommand(IBaseData* request, WORD subCommand) {
  if (!request) return E_INVALIDARG;
  WORD command = 0;
  WORD sub = 0;
  if (FAILED(request->GetWord(u"wCsCmdNo:", &command)) || command != kSelfStockCommand) return E_FAIL;
  if (FAILED(request->GetWord(u"wSubCmdNo:", &sub)) || sub != subCommand) {
    ModuleLog::Write(u"-", 0, u"--", 2, u"DORASSERT", u"Unhandled Case!");
    return E_FAIL;
  }
  return S_OK;
}

}  // namespace

CKeyedQuery::CKeyedQuery(const KeyedQueryKind& kind, StoreHandler store, AnnounceHandler announce)
    : m_kind(kind),
      m_store(std::move(store)),
      m_announce(std::move(announce)),
      m_services(PlatformService),
      m_replySink(CSReplyAdapter<CKeyedQuery>::Make(this, &CKeyedQuery::OnReply, &CKeyedQuery::OnTimeOut)) {}

// The adapter is reference-counted and calls back into this object, so it must be cut off here in
// case a request under way still holds it.
CKeyedQuery::~CKeyedQuery() { m_replySink->Detach(); }

// Detaches before clearing, so no answer can arrive for waiters that have just been told of the
// stop.
void CKeyedQuery::Stop() {
  m_replySink->Detach();
  m_waiters.Clear();
}

HRESULT CKeyedQuery::SendFailed() const {
  ModuleLog::Write(u"-", 0, u"--", 2, u"DORASSERT", m_kind.sendFailure);
  return E_FAIL;
}

// Update calls this only once the key's request is out or was already under way, which is why a
// failed send leaves no sink behind.
HRESULT CKeyedQuery::Wait(DWORD key, IUnknown* sink) {
  m_waiters.AddSink(key, KeyedSinkOf(sink).get());
  return S_OK;
}

void CKeyedQuery::Cancel(DWORD key, IUnknown* sink) { m_waiters.RemoveSink(key, KeyedSinkOf(sink).get()); }

HRESULT CKeyedQuery::GetList(DWORD key, IBaseArray** list) const {
  if (!list) return E_INVALIDARG;
  *list = nullptr;
  const ComPtr<IIMInfoAspect> store = OpenUserAspect(m_services, m_kind.storeName);
  if (!store) return E_FAIL;
  return GetStoredList(store.get(), key, m_kind.listField, list);
}

void CKeyedQuery::StoreList(DWORD key, IBaseArray* list) const {
  const ComPtr<IIMInfoAspect> store = OpenUserAspect(m_services, m_kind.storeName);
  ComPtr<IBaseData> record;
  if (!store || FAILED(store->GetOrCreateData(key, record.Put())) || !record) return;
  (void)record->SetArray(m_kind.listField, list);
  (void)store->SetModified();
}

// The width picks the getter to match the setter used in OnReply, so Finish reads back from the
// result the same key that came with the request.
DWORD CKeyedQuery::KeyOf(IBaseData* data) const {
  return m_kind.keyWidth == KeyWidth::Word ? BaseData::ReadWord(data, m_kind.keyField)
                                           : BaseData::ReadDword(data, m_kind.keyField);
}

HRESULT CKeyedQuery::OnReply(IBaseData* reply, IBaseData* request) {
  if (!reply) return E_INVALIDARG;
  if (const HRESULT checked = CheckQueryCommand(request, m_kind.subCommand); FAILED(checked)) return checked;
  QString message;
  const DWORD code = RetCodeOf(reply, DWORD(-1), message);
  const DWORD key = KeyOf(request);
  ComPtr<IBaseData> result;
  if (!BaseData::CreateData(result.Put())) return E_FAIL;
  // Finish finds the waiters by reading the key out of this result, so the key must be set on it
  // before either Finish call below.
  if (m_kind.keyWidth == KeyWidth::Word)
    (void)result->SetWord(m_kind.keyField, WORD(key));
  else
    (void)result->SetDword(m_kind.keyField, key);
  (void)result->SetDword(u"dwRetCode", code);
  (void)result->SetStr(kFailPromptKey, BaseData::Wide(message));
  // A refusal by the server is still a reply dealt with: the waiters get the code and prompt, the
  // stored list stays as it was, and the adapter gets S_OK.
  if (code != 0) {
    Finish(CallbackResult::ServerError, result.get());
    return S_OK;
  }
  if (const HRESULT stored = m_store(key, reply); FAILED(stored)) return stored;
  Finish(CallbackResult::Success, result.get());
  return S_OK;
}

HRESULT CKeyedQuery::OnTimeOut(IBaseData* request) {
  if (const HRESULT checked = CheckQueryCommand(request, m_kind.subCommand); FAILED(checked)) return checked;
  (void)request->SetStr(kFailPromptKey, m_kind.timeOutPrompt);
  // There is no reply to build a result from, so the request itself serves: it already holds the
  // key field, and the prompt was just added under the name Finish reads.
  Finish(CallbackResult::TimeOut, request);
  return S_OK;
}

// `data` must hold the key field in the kind's width. Listeners are told only of a success, and
// only after the key's own waiters.
void CKeyedQuery::Finish(LONG code, IBaseData* data) {
  const DWORD key = KeyOf(data);
  if (code == CallbackResult::Success) {
    StockTrace(m_kind.successLog, LONG(key));
  } else {
    StockLog(m_kind.failureLog, LONG(key), BaseData::Wide(BaseData::ReadStr(data, kFailPromptKey)));
  }
  m_waiters.CompleteKey(code, key, data);
  if (code == CallbackResult::Success) m_announce(key);
}

}  // namespace stock
