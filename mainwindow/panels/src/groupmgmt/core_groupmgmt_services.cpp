/*
 * Implements the group management services on top of a ServiceSource. A typical method looks up
 * the service it needs, makes one request and turns a missing service or a failed call into an
 * empty pointer, E_FAIL or no action. Only the source is kept between calls, so nothing found
 * earlier is reused. Callers receive the object from the factory at the end, typed as the base
 * class.
 */
#include <utility>

#include "groupmgmt/groupmgmt_services.h"
#include "interfaces/chat_session.h"
#include "interfaces/contact_info.h"
#include "interfaces/contact_relation.h"
#include "interfaces/group.h"
#include "interfaces/group_events.h"
#include "interfaces/group_mgr.h"
#include "interfaces/homedeck.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/web/contact_queries.h"
#include "kernel/web/display_files.h"
#include "kernel/web/group_util.h"
#include "kernel/web/web_entry.h"
#include "list/head_files.h"
#include "lookkit/drawing.h"
#include "port/ui/nested_loop.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"
#include "storage/config.h"
#include "storage/file_view.h"

using namespace Qt::StringLiterals;

namespace homedeck::groupmgmt {

GroupMgmtServices::~GroupMgmtServices() = default;

namespace {

class CoreGroupMgmtServices final : public GroupMgmtServices {
 public:
  explicit CoreGroupMgmtServices(ServiceSource services) : m_services(std::move(services)) {}

  ComPtr<IGroup> Group(DWORD group) override {
    const auto groups = FindService<IGroupMgr>(m_services);
    ComPtr<IGroup> object;
    // A failed call drops whatever the local pointer holds, so callers need to test only for null.
    if (!groups || FAILED(groups->GetGroup(group, object.Put()))) return {};
    return object;
  }
  HRESULT RequestGroupRecord(DWORD group, ISinkHelper* sink) override {
    const auto groups = FindService<IGroupMgr>(m_services);
    return groups ? groups->FetchGroupSummary(group, sink) : E_FAIL;
  }
  QString GroupName(DWORD group) override { return GroupUtil::GetGroupName(m_services, group); }
  bool RegisterGroupSink(IUnknown* sink) override {
    // Registration goes through CsCmd and not through the service source. UnregisterGroupSink
    // identifies the registration by the same interface and sink pointer.
    return CsCmd::RegisterExtension(uuidof<IGroupEventSink>(), nullptr, sink);
  }
  void UnregisterGroupSink(IUnknown* sink) override {
    (void)CsCmd::UnregisterExtension(uuidof<IGroupEventSink>(), sink);
  }

  DWORD SelfUin() override { return ContactUtil::GetSelfUin(m_services); }
  // ContactInfo returns an empty pointer both for a missing service and for a missing record; this
  // call tells the two apart.
  bool HasContactInfo() override { return bool(FindService<IContactInfoCore>(m_services)); }
  ComPtr<IBaseData> ContactInfo(DWORD uin, LONG kind) override {
    const auto core = FindService<IContactInfoCore>(m_services);
    ComPtr<IBaseData> record;
    if (!core || FAILED(core->GetContactInfo(uin, kind, record.Put()))) return {};
    return record;
  }
  QString ContactName(DWORD uin) override { return ContactUtil::GetContactName(m_services, uin); }
  std::optional<DWORD> RelationType(DWORD uin) override {
    const auto relations = FindService<IIMContactRelationMgr>(m_services);
    // No value means that the service is missing. A failed query still returns a value, 0 unless
    // the call wrote another.
    if (!relations) return std::nullopt;
    DWORD type = 0;
    (void)relations->GetRelationType(uin, &type);
    return type;
  }
  void OpenChat(DWORD key, LONG type, IBaseData* context) override {
    const auto sessions = FindService<IChatSessionMgr>(m_services);
    ComPtr<IChatSession> session;
    // The session is received only because the call hands one out; the reference is released on
    // return and the outcome is not reported.
    if (sessions) (void)sessions->OpenSession(key, type, context, session.Put());
  }

  QString HeadFile(DWORD uin, WORD headIndex) override { return ContactHeadFile(m_services, uin, headIndex); }
  QString GroupHeadFile(DWORD group) override { return ContactUtil::GetGroupHeadFile(m_services, group); }
  QString SkinFile(const QString& relative) override { return lookkit::SkinPath(relative); }
  QString Text(const QString& key) override { return DOR::LoadStringW(key); }

  HRESULT MessageBox(const QString& text, UINT kind, CWnd* parent) override {
    const auto manager = FindService<IHomedeckMgr>(m_services);
    if (!manager) return E_FAIL;
    // The box runs inside a nested loop, and this call returns only when that ends. If it ends
    // without an answer, the caller gets E_FAIL, just as with no manager.
    return port::ui::RunNested(parent, [&] { return manager->ShowMessageBox(u"提示"_s, text, kind, parent); })
        .AnswerOr(E_FAIL);
  }
  void PickContacts(DWORD group, CWnd* opener) override {
    if (const auto manager = FindService<IHomedeckMgr>(m_services)) (void)manager->PickForGroup(LONG(group), opener);
  }
  void ForgetGroupOption(DWORD group) override {
    if (const auto manager = FindService<IHomedeckMgr>(m_services)) (void)manager->ForgetGroupOption(group);
  }
  void GotoGroupHeadEdit(DWORD group) override { (void)Util::Web::GotoGroupHeadEdit(m_services, group); }

 private:
  ServiceSource m_services;
};

}  // namespace

std::shared_ptr<GroupMgmtServices> NewCoreGroupMgmtServices(ServiceSource services) {
  // The class is local to this source file, so code elsewhere can create it only through this
  // function.
  return std::make_shared<CoreGroupMgmtServices>(std::move(services));
}

}  // namespace homedeck::groupmgmt
