/*
 * Answers what the agents ask about chains, contacts, groups and the history by forwarding to
 * Kernel's helpers. The stored service source goes along with each look-up, so a substitute source
 * handed to the constructor reaches the helpers too. No answer is kept between calls.
 */
#include "agents/agent_context.h"

#include "frame/chat_helpers.h"
#include "interfaces/group.h"
#include "interfaces/group_mgr.h"
#include "interfaces/msg_pack.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/messages/msg_util.h"
#include "kernel/web/contact_queries.h"
#include "kernel/web/group_util.h"
#include "shared/base_data.h"

namespace sundrix::agents {

bool AgentContext::ChainExists(const QString& mainType, const QString& key) const {
  // HasChain takes a module environment, so one is made for this call; only its look-up is
  // replaced.
  ModuleEnvironment environment;
  environment.lookUp = m_services;
  return chat::HasChain(environment, mainType, key);
}

DWORD AgentContext::SelfUin() const { return ContactUtil::GetSelfUin(m_services); }
QString AgentContext::ContactName(DWORD uin) const { return ContactUtil::GetContactNameEx(m_services, uin); }
QString AgentContext::GroupName(DWORD groupId) const { return GroupUtil::GetGroupName(m_services, groupId); }

ComPtr<IBaseData> AgentContext::GroupInfo(DWORD groupId) const {
  const auto groups = Service<IGroupMgr>();
  ComPtr<IGroup> group;
  ComPtr<IBaseData> info;
  // The tests run in order and stop at the first failure, so group is dereferenced only after
  // GetGroup delivered one. A GetInfo that succeeds without a record still yields null.
  if (!groups || FAILED(groups->GetGroup(groupId, group.Put())) || !group || FAILED(group->GetInfo(info.Put())))
    return nullptr;
  return info;
}

BYTE AgentContext::GroupRecvMode(DWORD groupId) const {
  return GroupUtil::GetGroupPriorRecvMsgType(m_services, groupId);
}
DWORD AgentContext::DiscussRecvMode(DWORD discussId) const {
  return ContactUtil::GetDiscussMsgRecvType(m_services, discussId);
}

bool AgentContext::SaveMsgRecord(const QString& aspect, DWORD list, IIMMsgPack* pack, IBaseData* record) const {
  return MsgUtil::SaveMsgRecord(m_services, aspect, list, pack, record) != 0;
}

ComPtr<IIMMsgPack> AgentContext::CreateMsgPack() const {
  ComPtr<IIMMsgPack> pack;
  if (!MsgUtil::CreateMsgPack(pack.Put())) return nullptr;
  return pack;
}

std::shared_ptr<const AgentContext> DefaultAgentContext() { return std::make_shared<const AgentContext>(); }

}  // namespace sundrix::agents
