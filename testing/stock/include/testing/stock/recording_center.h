// A stock centre for the tests of the stock data classes: keeps every request sent to the
// Market or Rebuild server with its description and reply sink, so that a test checks the
// request bytes and answers with reply bytes (decoded by the request's own description) or
// with a time-out. Sends fail while `refuseSends` is set.
#pragma once

#include <vector>

#include <QByteArray>

#include "interfaces/cs_processor.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/field_coder.h"
#include "testing/stubs/stock_stubs.h"

namespace testing_stock {

class RecordingCenter final : public ComObject<RecordingCenter, SingleThreadCount, testing_stubs::StockCenterStub> {
 public:
  struct Sent {
    bool market = false;
    ComPtr<IBaseData> request;
    ComPtr<IProtocolParseBase> desc;
    ComPtr<ICSReplySink> sink;
    QByteArray body;  // the encoded request body
  };

  std::vector<Sent> sent;
  bool refuseSends = false;
  int autoReferenceUpdates = 0;

  HRESULT SendToRebuild(IBaseData* request, IProtocolParseBase* desc, ICSReplySink* sink) override {
    return keep(false, request, desc, sink);
  }
  HRESULT SendToMarket(IBaseData* request, IProtocolParseBase* desc, ICSReplySink* sink) override {
    return keep(true, request, desc, sink);
  }
  HRESULT StartAutoUpdateReference() override {
    ++autoReferenceUpdates;
    return S_OK;
  }

  // Hands the sent request's sink the reply decoded from `body`; E_FAIL when it does not decode.
  HRESULT answer(size_t which, const QByteArray& body) {
    Sent& s = sent.at(which);
    CBuffer buffer(body.constData(), DWORD(body.size()));
    ComPtr<IBaseData> reply;
    if (FAILED(s.desc->Decode(buffer.GetBuffer(), reply.Put(), nullptr)) || !reply) return E_FAIL;
    return s.sink->OnReply(reply.get(), s.request.get());
  }
  HRESULT timeOut(size_t which) { return sent.at(which).sink->OnTimeOut(sent.at(which).request.get()); }

 private:
  ~RecordingCenter() = default;
  HRESULT keep(bool market, IBaseData* request, IProtocolParseBase* desc, ICSReplySink* sink) {
    if (refuseSends) return E_FAIL;
    ComPtr<IBuffer> encoded;
    if (FAILED(desc->Encode(request, encoded.Put()))) return E_FAIL;
    CBuffer body;
    body = encoded.get();
    sent.push_back({market, request, desc, sink, body.ToByteArray()});
    return S_OK;
  }
};

}  // namespace testing_stock
