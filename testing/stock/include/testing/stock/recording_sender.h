// A client-server sender for the tests of the own-stock classes: keeps every command sent with
// its coder and reply sink, so that a test checks the request body and answers with reply
// bytes (decoded by the request's own coder, with the command keys the network adds) or with a
// time-out. Sends fail while `refuseSends` is set.
#pragma once

#include <vector>

#include <QByteArray>

#include "interfaces/cs_processor.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/field_coder.h"

namespace testing_stock {

class RecordingSender final : public ComObject<RecordingSender, SingleThreadCount, ICSSender> {
 public:
  struct Sent {
    WORD subCommand = 0;
    ComPtr<IBaseData> request;
    ComPtr<IProtocolParseBase> coder;
    ComPtr<ICSReplySink> sink;
    QByteArray body;
  };

  std::vector<Sent> sent;
  bool refuseSends = false;

  HRESULT SendCommand(IBaseData* request, IProtocolParseBase* coder, ICSReplySink* sink, LONG) override {
    WORD subCommand = 0;
    ComPtr<IBuffer> encoded;
    if (refuseSends || !request || FAILED(request->GetWord(u"wSubCmdNo:", &subCommand)) ||
        FAILED(coder->Encode(request, encoded.Put())))
      return E_FAIL;
    CBuffer body;
    body = encoded.get();
    sent.push_back({subCommand, request, coder, sink, body.ToByteArray()});
    return S_OK;
  }
  HRESULT CancelBySink(ICSReplySink*) override { return S_OK; }
  HRESULT CancelByRequest(IBaseData*) override { return S_OK; }

  // Hands the sent request's sink the reply decoded from `body`; E_FAIL when it does not decode.
  HRESULT answer(size_t which, const QByteArray& body) {
    Sent& s = sent.at(which);
    CBuffer buffer(body.constData(), DWORD(body.size()));
    ComPtr<IBaseData> reply;
    WORD command = 0;
    if (FAILED(s.coder->Decode(buffer.GetBuffer(), reply.Put(), nullptr)) || !reply ||
        FAILED(s.request->GetWord(u"wCsCmdNo:", &command)))
      return E_FAIL;
    (void)reply->SetWord(u"wCsCmdNo:", command);
    (void)reply->SetWord(u"wSubCmdNo:", s.subCommand);
    return s.sink->OnReply(reply.get(), s.request.get());
  }
  HRESULT timeOut(size_t which) { return sent.at(which).sink->OnTimeOut(sent.at(which).request.get()); }

 private:
  ~RecordingSender() = default;
};

}  // namespace testing_stock
