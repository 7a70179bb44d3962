// The own-stock requests of one class (the folders, the lists) to the IM server: each goes out
// under command 15 with its sub-command, and its reply or time-out is handed on by that
// sub-command. Main thread only.
#pragma once

#include <functional>

#include "folder_packets.h"
#include "interfaces/cs_processor.h"
#include "kernel/cs_request.h"
#include "kernel/sink_lists.h"
#include "port/com.h"
#include "shared/base_data.h"
#include "shared/service_source.h"

namespace stock {

class COwnStockRequests {
 public:
  // Hears how a request ended: CallbackResult::Success with the reply, or
  // CallbackResult::TimeOut without one.
  using FinishHandler = std::function<void(WORD subCommand, LONG net, IBaseData* reply, IBaseData* request)>;

  explicit COwnStockRequests(FinishHandler onFinish);
  // Drops the answers still to come.
  ~COwnStockRequests();
  COwnStockRequests(const COwnStockRequests&) = delete;
  COwnStockRequests& operator=(const COwnStockRequests&) = delete;

  void SetServiceSource(ServiceSource source) { m_services = std::move(source); }
  const ServiceSource& Services() const { return m_services; }
  // Drops the answers still to come.
  void Stop();

  // Sends the request as `subCommand` with a description `Packet` made of `args`; `sink`
  // waits in `waiters` for its end. E_FAIL without the IM server's sender or when it refuses
  // (the sink is not kept).
  template <typename Packet, typename... PacketArgs>
  HRESULT Send(WORD subCommand, IBaseData* request, CCallbackSinkList& waiters, ISinkHelper* sink, PacketArgs... args) {
    (void)request->SetWord(u"wCsCmdNo:", kSelfStockCommand);
    (void)request->SetWord(u"wSubCmdNo:", subCommand);
    const ComPtr<ICSSender> sender = FindService<ICSSender>(m_services);
    if (!sender || FAILED(CSRequest::SendVia<Packet>(sender.get(), request, m_replySink.get(), args...))) return E_FAIL;
    waiters.Add(sink);
    return S_OK;
  }

  HRESULT OnReply(IBaseData* reply, IBaseData* request);
  HRESULT OnTimeOut(IBaseData* request);

 private:
  const FinishHandler m_onFinish;
  ServiceSource m_services;
  ComPtr<CSReplyAdapter<COwnStockRequests>> m_replySink;
};

}  // namespace stock
