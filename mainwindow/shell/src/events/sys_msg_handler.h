// The main window's unit for the server's system notices: a notice of show type 1 is queued
// (subtype "imsysmsg") for the tray to announce, one of show type 2 pops up at once; queued
// notices play the system-message sound when routed and pop up when the user takes them.
// Registered from construction to destruction.
#pragma once

#include <memory>

#include "events/event_core.h"
#include "events/system_sinks.h"
#include "kernel/web/msg_behavior.h"
#include "port/visibility.h"

namespace homedeck::events {

class ZV_TEST_API CSysMsgHandler {
 public:
  explicit CSysMsgHandler(std::unique_ptr<EventCore> core);
  ~CSysMsgHandler();
  CSysMsgHandler(const CSysMsgHandler&) = delete;
  CSysMsgHandler& operator=(const CSysMsgHandler&) = delete;

  HRESULT OnSysMsgNotice(IBaseData* notice);
  HRESULT QueryMsgBehavior(LPCWSTR mainType, LPCWSTR subType, LPCWSTR key, LPCWSTR behavior, BOOL* value,
                           IBaseData* item);
  HRESULT OnSysMsgTaken(BSTR mainType, BSTR subType, BSTR key, IBaseArray* items);

 private:
  std::unique_ptr<EventCore> m_core;
  ComPtr<CSysMsgEventSink<CSysMsgHandler>> m_noticeSink;
  ComPtr<CMsgBehaviorQuerySink<CSysMsgHandler>> m_behaviorSink;
  CMsgBehaviorHelper m_behavior;
  ComPtr<CMsgChainTakeSink<CSysMsgHandler>> m_takeSink;
};

}  // namespace homedeck::events
