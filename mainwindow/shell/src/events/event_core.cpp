/*
 * Implements EventCore by forwarding each call to the static helpers of the kernel and web units.
 * The one thing it keeps is the ServiceSource, which is handed to the helpers that need services,
 * so names and statuses are asked for again on each call. Callers get the object through
 * NewPlatformEventCore and see just the interface.
 */
#include "events/event_core.h"

#include <utility>

#include "kernel/contacts/contact_util.h"
#include "kernel/web/contact_queries.h"
#include "kernel/web/group_util.h"
#include "kernel/web/web_entry.h"
#include "shared/cs_cmd.h"
#include "storage/config.h"

namespace homedeck::events {

namespace {

class PlatformEventCore final : public EventCore {
 public:
  explicit PlatformEventCore(ServiceSource services) : m_services(std::move(services)) {}

  HRESULT GetService(REFIID riid, void** service) override { return m_services(riid, service); }
  bool RegisterExtension(REFGUID point, IBaseData* config, IUnknown* sink) override {
    return CsCmd::RegisterExtension(point, config, sink) != FALSE;
  }
  bool UnregisterExtension(REFGUID point, IUnknown* sink) override {
    return CsCmd::UnregisterExtension(point, sink) != FALSE;
  }
  DWORD SelfUin() override { return ContactUtil::GetSelfUin(m_services); }
  QString GroupName(DWORD group) override { return GroupUtil::GetGroupName(m_services, group); }
  QString ContactName(DWORD uin) override { return ContactUtil::GetContactName(m_services, uin); }
  WORD ContactStatus(DWORD uin) override {
    // Stays 255 if the lookup fails without writing a status; the call's own result is dropped, so
    // this preset is how callers learn that nothing is known.
    WORD status = 255;
    (void)ContactUtil::GetContactStatus(m_services, uin, status);
    return status;
  }
  bool IsGroupMember(DWORD group) override { return GroupUtil::GetGroupMemberFlg(m_services, group) != FALSE; }
  QString Text(const QString& key) override { return DOR::LoadStringW(key); }
  // Success or failure of opening the page is not reported to the caller.
  void OpenUrl(const QString& url) override { (void)Util::Web::GotoUrl(url); }
  void OpenCreateGroupPage() override { (void)Util::Web::GotoEntry6(m_services); }

 private:
  ServiceSource m_services;
};

}  // namespace

std::unique_ptr<EventCore> NewPlatformEventCore(ServiceSource services) {
  return std::make_unique<PlatformEventCore>(std::move(services));
}

}  // namespace homedeck::events
