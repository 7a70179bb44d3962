#include "stock_request.h"

#include "interfaces/callback_sinks.h"
#include "interfaces/stock.h"
#include "shared/base_data.h"
#include "shared/buffer.h"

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

QByteArray MemOf(IBaseData* data, const char16_t* name) {
  CBuffer buffer;
  return BaseData::GetMem(data, name, buffer) ? buffer.ToByteArray() : QByteArray();
}

ComPtr<IBaseData> FailPrompt(const QString& text) {
  ComPtr<IBaseData> result;
  if (BaseData::CreateData(result.put())) (void)result->SetStr(u"@CallbackResult_strFailPrompt", BaseData::Wide(text));
  return result;
}

ComPtr<IKeyedSinkBase> KeyedSinkOf(IUnknown* sink) {
  if (!sink) return {};
  for (const IID& iid : {uuidof<IKeyedCallbackSink>(), uuidof<IKeyedCallbackSink2>(), uuidof<IKeyedCallbackSink3>()}) {
    ComPtr<IKeyedSinkBase> keyed;
    if (SUCCEEDED(sink->QueryInterface(iid, keyed.putVoid())) && keyed) return keyed;
  }
  return {};
}

}  // namespace stock
