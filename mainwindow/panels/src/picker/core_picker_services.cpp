// The contact picker's services over the platform core: every call looks its service up anew.
#include <utility>

#include "interfaces/contact_folders.h"
#include "interfaces/contact_info.h"
#include "interfaces/contact_status.h"
#include "interfaces/discuss.h"
#include "interfaces/group.h"
#include "interfaces/group_mgr.h"
#include "interfaces/homedeck.h"
#include "interfaces/sundrix.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/web/contact_queries.h"
#include "kernel/web/display_files.h"
#include "list/head_files.h"
#include "list/list_services.h"
#include "picker/picker_services.h"
#include "port/ui/nested_loop.h"
#include "shared/base_data.h"
#include "storage/config.h"
#include "storage/file_view.h"

namespace homedeck::picker {
namespace {

// The dword field of every record of the array.
std::vector<DWORD> RecordDwords(IBaseArray* array, LPCWSTR name) {
  // Records that can't be fetched or lack the field are dropped, so the result may be shorter than
  // the array and positions need not correspond: three records, the second without the field, give
  // two values.
  std::vector<DWORD> values;
  UINT count = 0;
  if (!array || FAILED(array->GetCount(&count))) return values;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> record;
    DWORD value = 0;
    if (SUCCEEDED(array->GetData(i, record.Put())) && record && SUCCEEDED(record->GetDword(name, &value)))
      values.push_back(value);
  }
  return values;
}

// Serves the picker from the platform's services without caching: each answer reflects the service
// at the time of the call. Most lookups turn a missing service or failed call into an empty list,
// empty text or nullopt, so the picker can carry on without it.
class CorePickerServices final : public PickerServices {
 public:
  explicit CorePickerServices(ServiceSource services) : m_services(std::move(services)) {}

  std::optional<WORD> ContactStatus(DWORD uin) override {
    const auto statuses = FindService<IContactStatusMgr>(m_services);
    WORD status = 0;
    if (!statuses || FAILED(statuses->GetStatus(uin, &status))) return std::nullopt;
    return status;
  }
  QString HeadFile(DWORD uin) override {
    // Two steps: the head index from the contact's record, then the file for it. Index 0 stands in
    // when the index is unknown.
    return ContactHeadFile(m_services, uin, ContactHeadIndex(m_services, uin).value_or(0));
  }
  // The qualification is needed because this member hides the free function of the same name.
  QString GroupHeadFile(DWORD group) override { return homedeck::GroupHeadFile(m_services, group); }
  QString Remark(DWORD uin) override { return list::Remark(m_services, uin); }
  DWORD SelfUin() override { return ContactUtil::GetSelfUin(m_services); }

  std::vector<DWORD> FolderIds() override {
    const auto folders = FindService<IContactFolderMgr>(m_services);
    ComPtr<IBaseArray> ids;
    if (!folders || FAILED(folders->GetFolderIds(ids.Put()))) return {};
    return BaseData::DwordsOf(ids.get());
  }
  // An unknown folder and a folder without a name both come back as empty text.
  QString FolderName(DWORD folder) override {
    const auto folders = FindService<IContactFolderMgr>(m_services);
    ComPtr<IBaseData> record;
    QString name;
    if (folders && SUCCEEDED(folders->GetFolder(folder, record.Put())) && record)
      (void)BaseData::GetStr(record.get(), u"strFolderName", name);
    return name;
  }
  std::vector<DWORD> FolderContacts(DWORD folder) override {
    const auto placements = FindService<IIMContactPresentationMgr>(m_services);
    ComPtr<IBaseArray> uins;
    if (!placements || FAILED(placements->GetContactsInFolder(folder, uins.Put()))) return {};
    return BaseData::DwordsOf(uins.get());
  }
  std::optional<PickerContact> ContactInfo(DWORD uin) override {
    const auto info = FindService<IContactInfoCore>(m_services);
    ComPtr<IBaseData> record;
    // Only a missing record gives nullopt. A field that can't be read is not an error, and the
    // contact is still returned.
    if (!info || FAILED(info->GetContactInfo(uin, 1, record.Put())) || !record) return std::nullopt;
    PickerContact contact;
    (void)BaseData::GetStr(record.get(), u"strName", contact.name);
    (void)record->GetByte(u"cGender", &contact.gender);
    return contact;
  }
  QString ContactName(DWORD uin) override { return ContactUtil::GetContactName(m_services, uin); }
  std::vector<DWORD> GroupNumbers() override {
    const auto groups = FindService<IGroupMgr>(m_services);
    ComPtr<IBaseArray> numbers;
    if (!groups || FAILED(groups->GetGroupList(numbers.Put()))) return {};
    return BaseData::DwordsOf(numbers.get());
  }
  std::optional<PickerGroup> Group(DWORD group) override {
    const auto groups = FindService<IGroupMgr>(m_services);
    ComPtr<IGroup> object;
    // From here on the group counts as known: if its information or member list can't be read, the
    // facts are returned with that part left unfilled.
    if (!groups || FAILED(groups->GetGroup(group, object.Put())) || !object) return std::nullopt;
    PickerGroup facts;
    ComPtr<IBaseData> info;
    if (SUCCEEDED(object->GetInfo(info.Put())) && info) {
      (void)BaseData::GetStr(info.get(), u"strGroupName", facts.name);
      (void)info->GetByte(u"btGroupMemberFlg", &facts.memberFlag);
    }
    ComPtr<IBaseArray> members;
    // Group member records carry the number in dwUin, whereas the discussion members below use
    // dwMemUin.
    if (SUCCEEDED(object->GetMemberList(members.Put()))) facts.members = RecordDwords(members.get(), u"dwUin");
    return facts;
  }
  bool IsBuddy(DWORD uin) override { return ContactUtil::IsBuddy(m_services, uin); }

  std::optional<WORD> ConfigWord(const QString& key) override {
    WORD value = 0;
    // Keeps an absent setting apart from one stored as 0.
    if (!DOR::Config::GetWord(key, value)) return std::nullopt;
    return value;
  }
  HRESULT MessageBox(const QString& caption, const QString& text, UINT kind, CWnd* parent) override {
    const auto manager = FindService<IHomedeckMgr>(m_services);
    if (!manager) return E_FAIL;
    // The box is run through RunNested with the parent, and E_FAIL is the answer when the nested
    // run yields none. A caller testing for a particular button code therefore treats that case
    // like a missing manager.
    return port::ui::RunNested(parent, [&] { return manager->ShowMessageBox(caption, text, kind, parent); })
        .AnswerOr(E_FAIL);
  }
  // Three outcomes: E_FAIL without the service, S_FALSE when the discussion can't be found, S_OK
  // once it is. S_FALSE passes the SUCCEEDED test, so callers who care must compare with S_OK. The
  // vector is cleared first, so no path leaves old members in it, and S_OK with an empty vector
  // can also mean the member list could not be read.
  HRESULT DiscussMembers(DWORD discussion, std::vector<DWORD>& members) override {
    members.clear();
    const auto discussions = FindService<IDiscussMgr>(m_services);
    if (!discussions) return E_FAIL;
    ComPtr<IDiscuss> object;
    if (FAILED(discussions->GetDiscuss(discussion, object.Put())) || !object) return S_FALSE;
    ComPtr<IBaseArray> list;
    if (SUCCEEDED(object->GetMemberList(list.Put()))) members = RecordDwords(list.get(), u"dwMemUin");
    return S_OK;
  }
  // Does nothing when the service or the discussion can't be found, and the caller is not told.
  void AddDiscussMembers(DWORD discussion, IBaseArray* members) override {
    const auto discussions = FindService<IDiscussMgr>(m_services);
    ComPtr<IDiscuss> object;
    if (discussions && SUCCEEDED(discussions->GetDiscuss(discussion, object.Put())) && object)
      (void)object->ModifyMembers(members, 1, nullptr);
  }
  bool CreateDiscuss(IBaseData* request) override {
    const auto misc = FindService<IMiscApp>(m_services);
    if (!misc) return false;
    (void)misc->CreateDiscussion(request);
    // True says that the request was handed to the service, not that a discussion was created.
    return true;
  }

 private:
  // The source is kept, not the services found through it, so a service that becomes available
  // later is picked up by the next call.
  ServiceSource m_services;
};

}  // namespace

std::shared_ptr<PickerServices> NewCorePickerServices(ServiceSource services) {
  return std::make_shared<CorePickerServices>(std::move(services));
}

}  // namespace homedeck::picker
