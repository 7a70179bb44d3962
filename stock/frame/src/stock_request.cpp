/*
 * Builds stock requests, sends them through the stock centre and settles the callers who wait for
 * answers. AwaitAnswer parks a caller's sink under a fresh key and writes that key into the
 * request; AnswerKeyOf reads it back later, and EndTimedOutAnswer or EndFailedAnswer completes the
 * sink under it. The sink map and the key counter belong to the calling class, which must pass the
 * same pair each time.
 */
#include "stock_request.h"

#include "interfaces/callback_sinks.h"
#include "interfaces/info_storage.h"
#include "interfaces/stock.h"
#include "kernel/sink_lists.h"
#include "port/bstr.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/field_read.h"
#include "stock_log.h"

namespace stock {

BOOL CreateStockRequest(WORD command, IBaseData** request) {
  if (!BaseData::CreateData(request)) return FALSE;
  (void)(*request)->SetWord(u"wCsCmdNo:", command);
  (void)(*request)->SetWord(u"wSubCmdNo:", 0);
  (void)(*request)->SetBool(u"bCsCmdNoCyrpt", TRUE);
  return TRUE;
}

HRESULT SendToStockServer(const ServiceSource& services, StockServer server, IBaseData* request,
                          IProtocolParseBase* desc, ICSReplySink* sink) {
  const ComPtr<IStockCenter> center = FindService<IStockCenter>(services);
  if (!center || !request || !desc) return E_FAIL;
  return server == StockServer::Market ? center->SendToMarket(request, desc, sink)
                                       : center->SendToRebuild(request, desc, sink);
}

bool IsStockCommand(IBaseData* data, WORD command) {
  WORD value = 0;
  // The success check matters for command 0: a missing number leaves `value` at 0 and would
  // otherwise match.
  return data && SUCCEEDED(data->GetWord(u"wCsCmdNo:", &value)) && value == command;
}

ComPtr<IIMInfoAspect> OpenUserAspect(const ServiceSource& services, const char16_t* name) {
  const ComPtr<IIMInfoStorage> storage = FindService<IIMInfoStorage>(services);
  ComPtr<IIMInfoAspect> aspect;
  if (!storage || FAILED(storage->GetAspect(BStr(u"Stock").get(), BStr(name).get(), aspect.Put()))) return {};
  return aspect;
}

DWORD RetCodeOf(IBaseData* reply, DWORD absent, QString& message) {
  message = BaseData::ReadStr(reply, u"strRetMsg");
  return BaseData::ReadDword(reply, u"dwRetCode", absent);
}

QByteArray MemOf(IBaseData* data, const char16_t* name) {
  CBuffer buffer;
  return BaseData::GetMem(data, name, buffer) ? buffer.ToByteArray() : QByteArray();
}

ComPtr<IBaseData> FailPrompt(const QString& text) {
  ComPtr<IBaseData> result;
  if (BaseData::CreateData(result.Put())) (void)result->SetStr(u"@CallbackResult_strFailPrompt", BaseData::Wide(text));
  return result;
}

ComPtr<IKeyedSinkBase> KeyedSinkOf(IUnknown* sink) {
  if (!sink) return {};
  for (const IID& iid : {uuidof<IKeyedCallbackSink>(), uuidof<IKeyedCallbackSink2>(), uuidof<IKeyedCallbackSink3>()}) {
    ComPtr<IKeyedSinkBase> keyed;
    // The pointer obtained for a derived interface is stored as IKeyedSinkBase, so that must stay
    // the leading base of all three. The first interface answered wins.
    if (SUCCEEDED(sink->QueryInterface(iid, keyed.PutVoid())) && keyed) return keyed;
  }
  return {};
}

void AwaitAnswer(CKeyedSinkMap& sinks, DWORD& lastKey, IUnknown* sink, IBaseData* request, DWORD* outKey) {
  // Counting up first makes the first key 1 when the counter starts at 0, which leaves 0 free to
  // mean "no key" in AnswerKeyOf.
  const DWORD key = ++lastKey;
  if (outKey) *outKey = key;
  sinks.AddSink(key, KeyedSinkOf(sink).get());
  (void)request->SetDword(u"dwKeyCB", key);
}

DWORD AnswerKeyOf(IBaseData* request) { return BaseData::ReadDword(request, u"dwKeyCB"); }

void EndTimedOutAnswer(CKeyedSinkMap& sinks, IBaseData* request, WORD command) {
  if (IsStockCommand(request, command)) sinks.CompleteKey(CallbackResult::TimeOut, AnswerKeyOf(request), nullptr);
}

bool EndFailedAnswer(CKeyedSinkMap& sinks, DWORD key, IBaseData* reply, const char16_t* failureLog) {
  if (!reply) {
    sinks.CompleteKey(CallbackResult::Failed, key, nullptr);
    return true;
  }
  QString text;
  // A reply without "dwRetCode" reads as 0 and counts as a success, so the caller's sink keeps
  // waiting and must be completed elsewhere.
  const DWORD code = RetCodeOf(reply, 0, text);
  if (code == 0) return false;
  sinks.CompleteKey(CallbackResult::ServerError, key, FailPrompt(text).get());
  StockLog(failureLog, unsigned(code), BaseData::Wide(text));
  return true;
}

}  // namespace stock
