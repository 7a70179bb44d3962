/*
 * Answers the member list's questions by calling the program's COM services and turning their
 * failures into plain values: false, nullopt, an empty list or a default. Services are looked up
 * at the time of the call through the stored ServiceSource, so the object caches no service
 * pointer and keeps no other state. Two file-local helpers resolve a group or discussion number to
 * its object, and the methods build on them. Methods without a return value drop errors silently.
 */
#include "members/member_services.h"

#include <utility>

#include "interfaces/callback_sinks.h"
#include "interfaces/chat_session.h"
#include "interfaces/contact_finder.h"
#include "interfaces/contact_info.h"
#include "interfaces/contact_status.h"
#include "interfaces/discuss.h"
#include "interfaces/group.h"
#include "interfaces/group_mgr.h"
#include "interfaces/homedeck.h"
#include "interfaces/homedeck_setting.h"
#include "interfaces/user_dialogs.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/web/contact_queries.h"
#include "kernel/web/display_files.h"
#include "port/bstr.h"
#include "port/ui/nested_loop.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"
#include "shared/service_source.h"
#include "storage/file_view.h"

namespace talkpane::members {

namespace {

// A failed GetGroup also resets the pointer, so callers need one test only: null stands for a
// missing manager and for a failed look-up alike.
ComPtr<IGroup> GroupOf(const ServiceSource& services, DWORD number) {
  const auto groups = FindService<IGroupMgr>(services);
  ComPtr<IGroup> group;
  if (!groups || FAILED(groups->GetGroup(number, group.Put()))) group.reset();
  return group;
}

ComPtr<IDiscuss> DiscussionOf(const ServiceSource& services, DWORD number) {
  const auto discussions = FindService<IDiscussMgr>(services);
  ComPtr<IDiscuss> discussion;
  if (!discussions || FAILED(discussions->GetDiscuss(number, discussion.Put()))) discussion.reset();
  return discussion;
}

// Keeps one slot for each list entry: an entry that cannot be fetched adds 0, so three entries
// with a missing second one give {a, 0, c}. Whoever uses the result can therefore meet a Uin of 0.
// A null list or a failed count gives an empty vector.
std::vector<DWORD> UinsOf(IBaseArray* list) {
  std::vector<DWORD> uins;
  UINT count = 0;
  if (!list || FAILED(list->GetCount(&count))) return uins;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> entry;
    DWORD uin = 0;
    if (SUCCEEDED(list->GetSubData(i, entry.Put())) && entry) (void)entry->GetDword(u"dwMemUin", &uin);
    uins.push_back(uin);
  }
  return uins;
}

class CoreServices final : public MemberServices {
 public:
  explicit CoreServices(ServiceSource services) : m_services(std::move(services)) {}

  DWORD SelfUin() override { return ContactUtil::GetSelfUin(m_services); }
  WORD Status(DWORD uin) override {
    // The result of the query is dropped, so this 0, which means offline in this interface, stands
    // when the query fills nothing in.
    WORD status = 0;
    (void)ContactUtil::GetContactStatus(m_services, uin, status);
    return status;
  }
  QString Name(DWORD uin) override { return ContactUtil::GetContactName(m_services, uin); }
  QString HeadFile(DWORD uin) override {
    // The index stays 0 when the service, the record or the field is missing, and the picture
    // look-up still runs with it.
    WORD index = 0;
    if (const auto info = FindService<IContactInfoCore>(m_services)) {
      ComPtr<IBaseData> record;
      if (SUCCEEDED(info->GetContactInfo(uin, 1, record.Put())) && record) (void)record->GetWord(u"wHeadIndex", &index);
    }
    return StorageBase::File::ConvertToPureFile(ContactUtil::GetHeadFile2(m_services, uin, index));
  }
  bool IsBuddy(DWORD uin) override { return ContactUtil::IsBuddy(m_services, uin); }

  bool GroupExists(DWORD group) override { return bool(GroupOf(m_services, group)); }
  MemberRoles Roles(DWORD group, DWORD uin) override {
    const ComPtr<IGroup> object = GroupOf(m_services, group);
    BOOL admin = FALSE;
    BOOL owner = FALSE;
    // An unknown group or a failed role query looks the same to the caller as a member without any
    // role.
    if (!object || FAILED(object->GetMemberRole(uin, &admin, &owner))) return {};
    return {admin != FALSE, owner != FALSE};
  }
  bool DiscussionExists(DWORD discussion) override { return bool(DiscussionOf(m_services, discussion)); }
  // The two kinds of "nothing" differ: no discussion gives nullopt, while a discussion whose
  // member list cannot be read gives an empty vector. The result of the name loading is ignored,
  // so the list is read either way.
  std::optional<std::vector<DWORD>> DiscussionMembers(DWORD discussion) override {
    const ComPtr<IDiscuss> object = DiscussionOf(m_services, discussion);
    if (!object) return std::nullopt;
    (void)object->LoadMemberNames(nullptr);
    ComPtr<IBaseArray> list;
    if (FAILED(object->GetMemberList(list.Put()))) return std::vector<DWORD>{};
    return UinsOf(list.get());
  }

  // The optional keeps "could not be asked" apart from "not shielded", which a plain bool would
  // merge.
  std::optional<bool> IsShielded(DWORD group, DWORD uin) override {
    const auto settings = FindService<IHomedeckSetting>(m_services);
    BOOL shielded = FALSE;
    if (!settings || FAILED(settings->IsShielded(uin, group, &shielded))) return std::nullopt;
    return shielded != FALSE;
  }
  // Unreadable entries are left out here, not recorded as 0 as in UinsOf, so the result can be
  // shorter than the count. A successful call that hands back no list counts as an empty shield
  // list, not as a failure.
  std::optional<std::vector<DWORD>> ShieldList(DWORD group) override {
    const auto settings = FindService<IHomedeckSetting>(m_services);
    ComPtr<IBaseArray> list;
    if (!settings || FAILED(settings->GetShieldList(group, list.Put()))) return std::nullopt;
    std::vector<DWORD> uins;
    UINT count = 0;
    if (list && SUCCEEDED(list->GetCount(&count)))
      for (UINT i = 0; i < count; ++i) {
        DWORD uin = 0;
        if (SUCCEEDED(list->GetDword(i, &uin))) uins.push_back(uin);
      }
    return uins;
  }
  // An empty vector is still sent, as an empty array. The return value reports the final
  // SetShieldList call; the results of the single AddDword calls do not enter it.
  bool SetShieldList(DWORD group, const std::vector<DWORD>& uins) override {
    const auto settings = FindService<IHomedeckSetting>(m_services);
    ComPtr<IBaseArray> list;
    if (!settings || !BaseData::CreateArray(list.Put()) || !list) return false;
    for (DWORD uin : uins) (void)list->AddDword(uin);
    return SUCCEEDED(settings->SetShieldList(group, list.get()));
  }
  std::optional<int> ShieldCount(DWORD group) override {
    const auto settings = FindService<IHomedeckSetting>(m_services);
    int count = 0;
    if (!settings || FAILED(settings->GetShieldCount(group, &count))) return std::nullopt;
    return count;
  }

  void OpenSession(DWORD key, LONG type, IBaseData* context) override {
    const auto sessions = FindService<IChatSessionMgr>(m_services);
    // The session object is wanted only for the out parameter; this reference to it is released on
    // return.
    ComPtr<IChatSession> session;
    if (sessions) (void)sessions->OpenSession(key, type, context, session.Put());
  }
  void ShowContactInfo(DWORD uin) override {
    if (const auto main = FindService<IHomedeckMgr>(m_services)) (void)main->ShowContactInfo(uin, 0);
  }
  bool Confirm(const QString& caption, const QString& text, CWnd* parent) override {
    const auto main = FindService<IHomedeckMgr>(m_services);
    if (!main) return false;
    // Only S_OK means yes. S_FALSE is also a success code, so a SUCCEEDED test would take it for
    // consent. When the nested run yields no answer, E_FAIL is put in its place and reads as no.
    return port::ui::RunNested(parent, [&] {
             return main->ShowMessageBox(caption, text, homedeck::kBoxYesNo, parent);
           }).AnswerOr(E_FAIL) == S_OK;
  }
  HRESULT SearchUser(const QString& key, IKeyedCallbackSink* reply) override {
    const auto finder = FindService<IContactFingerMgr>(m_services);
    if (!finder) return E_FAIL;
    // A named local keeps the string's buffer alive for the whole FindByAccount call. The return
    // value tells only whether the search was sent; the user found arrives later at the reply
    // sink.
    const BStr account(key);
    return finder->FindByAccount(account.get(), reply);
  }
  void AddContact(IBaseData* contact) override {
    if (const auto adder = FindService<IAddBuddyMgr>(m_services)) (void)adder->AddContact(contact);
  }

  // Registration goes by interface id and sink, and UnwatchStatus passes the same pair, so the
  // caller has to keep the sink pointer for that later call.
  void WatchStatus(IContactIMStatusEvt* sink) override {
    (void)CsCmd::RegisterExtension(uuidof<IContactIMStatusEvt>(), nullptr, sink);
  }
  void UnwatchStatus(IContactIMStatusEvt* sink) override {
    (void)CsCmd::UnregisterExtension(uuidof<IContactIMStatusEvt>(), sink);
  }

 private:
  ServiceSource m_services;
};

}  // namespace

std::shared_ptr<MemberServices> CoreMemberServices(const ServiceSource& services) {
  return std::make_shared<CoreServices>(services);
}

}  // namespace talkpane::members
