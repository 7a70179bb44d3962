// Sending a client-server request with a packet coder of a given class. A template, so that
// the shared library itself needs no NetWork: only modules that send requests (and link
// NetWork) instantiate it.
#pragma once

#include "interfaces/cs_processor.h"
#include "port/com.h"
#include "shared/cs_cmd.h"
#include "shared/field_coder.h"

namespace CsCmd {

// Makes a new packet coder of class Coder and hands the request to the client-server sender,
// waiting for the reply (the sink hears OnReply or OnTimeOut). E_INVALIDARG without a request,
// E_FAIL when the coder cannot be made or there is no sender; otherwise SendCommand's result.
template <typename Coder>
[[nodiscard]] HRESULT SendWithCoder(IBaseData* request, ICSReplySink* sink) {
  if (!request) return E_INVALIDARG;
  ComPtr<IProtocolParseBase> coder;
  if (FAILED(CPacketFieldCoder::Create<Coder>(coder.Put()))) coder.reset();
  ComPtr<ICSSender> sender;
  if (!GetCsSender(sender.Put())) sender.reset();
  if (!coder || !sender) return E_FAIL;
  constexpr LONG kWaitForReply = 1;
  return sender->SendCommand(request, coder.get(), sink, kWaitForReply);
}

}  // namespace CsCmd
