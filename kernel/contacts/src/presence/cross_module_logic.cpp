/*
 * Turns discussion, group and relation events into clean-up of the recent list and the search
 * cache. Each handler looks up the service it needs when the event arrives, so no service pointer
 * is held between events and a missing service is tolerated. Event sources reach the handlers
 * through GetExtension, which offers this same object under the sink interface asked for.
 */
#include "presence/cross_module_logic.h"

#include "interfaces/contact_searcher.h"
#include "interfaces/recent_contacts.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/extension_provider.h"
#include "presence/presence_util.h"

namespace presence {
namespace {

HRESULT RemoveRecent(const ServiceSource& services, DWORD key, BYTE kind) {
  const ComPtr<IRecentCommMgr> recent = FindService<IRecentCommMgr>(services);
  return recent ? recent->RemoveRecent(key, kind) : E_FAIL;
}

}  // namespace

// Other events yield S_FALSE, while a removal passes on the service's result, or E_FAIL when there
// is no recent-list service.
HRESULT CCrossModuleLogic::OnDiscussEvent(LONG event, DWORD discussion, IUnknown*) {
  return event == peer_lookups::kDiscussEventRemoved ? RemoveRecent(m_services, discussion, RecentKind::kDiscussion)
                                                     : S_FALSE;
}

HRESULT CCrossModuleLogic::OnGroupEvent(LONG event, DWORD group, std::uintptr_t) {
  return event == peer_lookups::kGroupEventGone ? RemoveRecent(m_services, group, RecentKind::kGroup) : S_FALSE;
}

HRESULT CCrossModuleLogic::OnRelationChanged(DWORD uin, DWORD oldType, DWORD newType) {
  // Runs for every relation change, before and apart from the test below that concerns former
  // buddies.
  if (const ComPtr<IContactSearcher> searcher = FindService<IContactSearcher>(m_services))
    (void)searcher->ClearSearchCache();
  // Only the step out of buddy drops the recent entry; a stranger who becomes a buddy keeps it, as
  // does the own Uin. The result is ignored because the contact may have no entry.
  if (uin != ContactUtil::GetSelfUin(m_services) && oldType == RelationType::kBuddy && newType != RelationType::kBuddy)
    (void)RemoveRecent(m_services, uin, RecentKind::kContact);
  return S_OK;
}

HRESULT CCrossModuleLogic::GetExtension(REFGUID pointId, REFGUID, IBaseData*, IUnknown** provider) {
  if (!provider) return E_INVALIDARG;
  return ProvideSelfAs<IDiscussEventSink, IGroupEventSink, IIMLoginEventSink, IContactRelationEvt>(
      this, pointId, provider, E_NOINTERFACE);
}

}  // namespace presence
