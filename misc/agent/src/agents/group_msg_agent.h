// The group message agent: routes incoming group and discussion messages with behaviour flags
// preset from the receive mode, turns group system messages into stored, routed notices
// (waiting for the group's card when its name is unknown), and empties the message chain of a
// group or discussion that left the user's list.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "agents/group_notice_texts.h"
#include "frame/sundrix_object.h"
#include "interfaces/message_agents.h"
#include "port/visibility.h"
#include "shared/event_member_sinks.h"

namespace sundrix::agents {

class AgentContext;

inline constexpr CLSID CLSID_CGroupMsgAgent = "{969E2A07-9C50-4AA2-82A4-1C1E09E488C5}"_guid;

class ZV_TEST_API CGroupMsgAgent
    : public SundrixObject<CGroupMsgAgent, DispatchStub<IGroupMsgAgent>, DispatchStub<IIMComponent>> {
 public:
  explicit CGroupMsgAgent(std::shared_ptr<const AgentContext> context = nullptr);

  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override { return S_OK; }
  // The group or discussion sink with one more reference; E_FAIL for any other identifier.
  HRESULT GetExtension(REFGUID pointId, REFGUID agentId, IBaseData* config, IUnknown** provider) override;

  // Groups whose notices wait for the group's card.
  std::size_t PendingGroups() const { return m_pending.size(); }

 protected:
  ~CGroupMsgAgent() override;

 private:
  struct PendingNotice {
    int type = 0;
    DWORD groupId = 0;
    ComPtr<IBaseData> data;
  };

  HRESULT OnGroupEvent(LONG event, DWORD groupId, std::uintptr_t extra);
  HRESULT OnGroupSysMsg(LONG type, DWORD groupId, IBaseData* notice);
  HRESULT OnGroupMsg(DWORD groupId, IBaseArray* messages);
  HRESULT OnDiscussEvent(LONG event, DWORD discussId, IUnknown* data);
  HRESULT OnDiscussMsg(DWORD discussId, IBaseArray* messages);
  HRESULT OnGroupFingerReply(LONG result, DWORD groupId, IBaseData* reply);

  // True when the notice now waits for the group's card.
  bool DeferNotice(int type, DWORD groupId, IBaseData* notice);
  HRESULT HandleNotice(int type, DWORD groupId, IBaseData* notice, QString name, bool nameKnown);
  // Stores the notice in the history and routes it as a "system" item.
  void StoreAndRoute(int type, IIMMsgPack* pack, IBaseData* record);
  void RouteGroupSystemItem(IBaseData* item);
  void CloseChain(const QString& mainType, const QString& subType, DWORD id) const;

  std::shared_ptr<const AgentContext> m_context;
  NoticeLinks m_links;
  std::map<DWORD, std::vector<PendingNotice>> m_pending;
  ComPtr<CKeyedRequestSink<CGroupMsgAgent, IKeyedCallbackSink2>> m_replySink;
  ComPtr<CGroupEventSink<CGroupMsgAgent>> m_groupSink;
  ComPtr<CDiscussEventSink<CGroupMsgAgent>> m_discussSink;
};

}  // namespace sundrix::agents
