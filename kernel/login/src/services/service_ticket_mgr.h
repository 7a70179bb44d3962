// Service tickets of command 20: fetched per type, the latest of each kept, and refreshed on
// the interval the server names (at least every 300 s) once a refresh was asked for.
#pragma once

#include <map>

#include "interfaces/platform_core.h"
#include "interfaces/service_ticket.h"
#include "kernel/cs_request.h"
#include "kernel/sink_lists.h"
#include "port/visibility.h"
#include "shared/field_coder.h"
#include "shared/owner_sinks.h"

namespace kernel {

inline constexpr WORD kTicketCommand = 20;

class ZV_TEST_API CTicketCodec final : public CPacketFieldCoder {
 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;
};

// The refresh period for the server's "dwNextInterval" (seconds): at least 300 s and at most
// a day, so that no server value wraps the 32-bit milliseconds into a rapid loop.
ZV_TEST_API UINT TicketRefreshPeriodMs(DWORD intervalSeconds);

class ZV_TEST_API CServiceTicketMgr final
    : public ComObject<CServiceTicketMgr, SingleThreadCount, DispatchStub<IServiceTicketMgr>, DispatchStub<IIMObject>> {
 public:
  CServiceTicketMgr();

  HRESULT GetTicket(BYTE type, IBaseData** ticket) override;
  HRESULT UpdateTicket(BYTE type) override;
  HRESULT StopUpdate(BYTE type) override;
  HRESULT RequestTicket(BYTE type, IKeyedCallbackSink* sink) override;
  HRESULT RemoveSink(IKeyedCallbackSink* sink) override;
  HRESULT SetTicketData(IBuffer* ticket) override;
  HRESULT OnStart() override;
  HRESULT OnStop() override;

  // The refresh timer of a type (its id is the type plus one: the timer service keeps id 0
  // for a sink's only timer).
  void OnRefreshTimer(UINT id);

 private:
  ~CServiceTicketMgr() override;

  HRESULT Send(BYTE type, bool refresh);
  HRESULT OnReply(IBaseData* reply, IBaseData* request);
  HRESULT OnTimeOut(IBaseData* request);
  void Finish(LONG code, IBaseData* data);

  std::map<BYTE, ComPtr<IBaseData>> m_tickets;
  CKeyedSinkMap m_refreshes;
  CKeyedSinkMap m_fetches;
  ComPtr<CSReplyAdapter<CServiceTicketMgr>> m_adapter;
  ComPtr<OwnerTimerSink<CServiceTicketMgr>> m_timerSink;
};

}  // namespace kernel
