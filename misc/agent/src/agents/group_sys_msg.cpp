/*
 * Forwards group notices to the windows that show them, using services from the agent context, and
 * returns S_OK even when nothing could be shown.
 */
#include "agents/group_sys_msg.h"

#include "agents/agent_context.h"
#include "groupmsg/group_sys_msg_dlg.h"
#include "interfaces/homedeck.h"
#include "shared/base_data.h"

namespace sundrix::agents {

// A null context is replaced by the default one; the methods then use m_context without a check.
CDORGroupSysMsg::CDORGroupSysMsg(std::shared_ptr<const AgentContext> context)
    : m_context(context ? std::move(context) : DefaultAgentContext()) {}

HRESULT CDORGroupSysMsg::ShowGroupSysMsgDlg(BSTR, IBaseData* record) {
  (void)dialogs::CGoupSysMsgDlg::Open(record, m_context->Services());
  return S_OK;
}

HRESULT CDORGroupSysMsg::DeliverGroupSysMsg(IBaseData* item) {
  ComPtr<IBaseData> facts;
  // The notice's facts sit one level down, under "iMsgData".
  if (!item || FAILED(item->GetData(u"iMsgData", facts.Put())) || !facts) return S_OK;
  DWORD groupId = 0;
  (void)facts->GetDword(u"dwGroupId", &groupId);
  if (const ComPtr<IHomedeckMgr> homedeck = m_context->Service<IHomedeckMgr>())
    (void)homedeck->ShowLectureNotice(groupId, facts.get(), nullptr);
  return S_OK;
}

}  // namespace sundrix::agents
