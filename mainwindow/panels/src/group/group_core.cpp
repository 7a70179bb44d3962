/*
 * Supplies the group code with its platform access: services, extension points, the user's own
 * status, message settings, texts and event notices. Most calls forward to static helpers together
 * with the stored service source, and the core owns the event object it hands out.
 */
#include "group/group_core.h"

#include <utility>

#include "events/event_core.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/web/contact_queries.h"
#include "kernel/web/group_util.h"
#include "kernel/web/web_entry.h"
#include "shared/cs_cmd.h"
#include "storage/config.h"

namespace homedeck::group {

namespace {

class PlatformGroupCore final : public GroupCore {
 public:
  // The source is copied into m_services first and only then moved into the event core. This
  // relies on m_services being declared before m_notices; swapping the members would copy from a
  // moved-from source.
  explicit PlatformGroupCore(ServiceSource services)
      : m_services(services), m_notices(events::NewPlatformEventCore(std::move(services))) {}

  HRESULT GetService(REFIID riid, void** service) override { return m_services(riid, service); }
  bool RegisterExtension(REFGUID point, IBaseData* config, IUnknown* sink) override {
    return CsCmd::RegisterExtension(point, config, sink) != FALSE;
  }
  bool UnregisterExtension(REFGUID point, IUnknown* sink) override {
    return CsCmd::UnregisterExtension(point, sink) != FALSE;
  }
  DWORD SelfUin() override { return ContactUtil::GetSelfUin(m_services); }
  WORD SelfStatus() override {
    WORD status = 0;
    // A status that cannot be read is reported as 0.
    if (!ContactUtil::GetContactStatus(m_services, ContactUtil::GetSelfUin(m_services), status)) return 0;
    return status;
  }
  BYTE CommonPriorRecvMsgType() override { return GroupUtil::GetCommonPriorRecvMsgType(m_services); }
  DWORD DiscussRecvMsgType(DWORD discussion) override {
    return ContactUtil::GetDiscussMsgRecvType(m_services, discussion);
  }
  QString DiscussName(DWORD discussion) override { return ContactUtil::GetDiscussName(m_services, discussion); }
  QString Text(const QString& key) override { return DOR::LoadStringW(key); }
  void GotoCreateGroup() override { (void)Util::Web::GotoEntry6(m_services); }
  // The core keeps ownership, so the pointer is valid only while the core lives.
  events::EventCore* Notices() override { return m_notices.get(); }

 private:
  ServiceSource m_services;
  std::unique_ptr<events::EventCore> m_notices;
};

}  // namespace

std::unique_ptr<GroupCore> NewPlatformGroupCore(ServiceSource services) {
  return std::make_unique<PlatformGroupCore>(std::move(services));
}

}  // namespace homedeck::group
