// The buddy message agent: screens incoming buddy and temporary-session messages and turns
// add-contact notices into readable, stored notices, and hands each to the data route.
#pragma once

#include <memory>

#include "agents/event_sink_adapter.h"
#include "frame/sundrix_object.h"
#include "interfaces/message_agents.h"
#include "port/visibility.h"
#include "shared/event_member_sinks.h"

namespace sundrix::agents {

class AgentContext;

inline constexpr CLSID CLSID_CBuddyMsgAgent = "{B251D422-E6BF-4F89-9861-9CA41DB6783E}"_guid;

class ZV_TEST_API CBuddyMsgAgent
    : public SundrixObject<CBuddyMsgAgent, DispatchStub<IBuddyMsgAgent>, DispatchStub<IIMComponent>> {
 public:
  explicit CBuddyMsgAgent(std::shared_ptr<const AgentContext> context = nullptr);

  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override { return S_OK; }
  // The sink of the event interface with one more reference; E_NOINTERFACE for any other.
  HRESULT GetExtension(REFGUID pointId, REFGUID agentId, IBaseData* config, IUnknown** provider) override;

  // Builds the add-contact notice's text into the pack (made when *pack is null): 1 when a
  // text was set, 0 without a notice, E_NOTIMPL for an unknown kind (the element stays empty).
  HRESULT FormatContactNotifyText(IBaseData* notice, const QString& key, IIMMsgPack** pack) const;

 protected:
  ~CBuddyMsgAgent() override;

 private:
  HRESULT OnBuddyMsgCome(DWORD sender, DWORD time, IIMMsgPack* pack);
  HRESULT OnTempSessionMsgCome(DWORD sender, DWORD time, IIMMsgPack* pack, IBaseData* session);
  HRESULT OnContactNotify(BSTR key, IBaseData* notice);

  bool IsPutOut(DWORD uin) const;
  bool IsTempBlack(DWORD uin) const;

  std::shared_ptr<const AgentContext> m_context;
  ComPtr<CEventSinkAdapter<CBuddyMsgAgent, IBuddyMsgExtension>> m_buddySink;
  ComPtr<CEventSinkAdapter<CBuddyMsgAgent, IIMBuddyNoticeEvent>> m_noticeSink;
  ComPtr<CTempSessionSink<CBuddyMsgAgent>> m_tempSink;
};

}  // namespace sundrix::agents
