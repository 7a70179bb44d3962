// The panels' services over the platform core: every call looks its service up anew.
#include <utility>

#include "buddy/panel_services.h"
#include "dialogs/dialog_services.h"
#include "events/event_core.h"
#include "events/taken_notices.h"
#include "interfaces/chat_session.h"
#include "interfaces/contact_finder.h"
#include "interfaces/contact_folders.h"
#include "interfaces/contact_info.h"
#include "interfaces/contact_relation.h"
#include "interfaces/discuss.h"
#include "interfaces/group.h"
#include "interfaces/group_mgr.h"
#include "interfaces/homedeck.h"
#include "interfaces/homedeck_setting.h"
#include "interfaces/long_nick.h"
#include "interfaces/miniblog_current.h"
#include "interfaces/msg_chain.h"
#include "interfaces/recent_contacts.h"
#include "interfaces/sundrix.h"
#include "interfaces/user_dialogs.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/web/contact_queries.h"
#include "kernel/web/group_util.h"
#include "kernel/web/web_entry.h"
#include "list/list_services.h"
#include "shared/base_data.h"
#include "shared/field_read.h"
#include "storage/config.h"

using BaseData::DwordArray;

using namespace Qt::StringLiterals;

namespace homedeck::panels {
namespace {

// Adapts the core's services to the panels' interface. Almost every method asks m_core for one
// interface, makes one call and turns a missing service or failed call into its own quiet answer:
// nullopt, an empty list, 0, false or an error code. The optional answers let a caller tell "could
// not be asked" from a real value. No service pointer is kept in a member, so a service that
// appears or goes away later is noticed at the next call.
class CorePanelServices final : public PanelServices {
 public:
  // Members are initialized in the order of their declaration, so m_services takes its copy before
  // the parameter is moved into the event core. Declaring m_core first would leave m_services
  // copying from a moved-from source.
  explicit CorePanelServices(ServiceSource services)
      : m_services(services), m_core(events::NewPlatformEventCore(std::move(services))) {}

  bool RegisterExtension(REFGUID point, IBaseData* config, IUnknown* sink) override {
    return m_core->RegisterExtension(point, config, sink);
  }
  bool UnregisterExtension(REFGUID point, IUnknown* sink) override { return m_core->UnregisterExtension(point, sink); }
  DWORD SelfUin() override { return m_core->SelfUin(); }
  QString ContactName(DWORD uin) override { return m_core->ContactName(uin); }
  HRESULT ShowContactNotices(BSTR mainType, BSTR subType, IBaseArray* items) override {
    return events::ShowContactNotices(*m_core, mainType, subType, items);
  }

  std::optional<std::vector<DWORD>> FolderIds() override {
    const auto folders = m_core->Service<IContactFolderMgr>();
    ComPtr<IBaseArray> ids;
    if (!folders || FAILED(folders->GetFolderIds(ids.Put()))) return std::nullopt;
    return BaseData::DwordsOf(ids.get());
  }
  bool HasFolderService() override { return bool(m_core->Service<IContactFolderMgr>()); }
  // nullopt means there is no folder service or no record for the id. The result of the string
  // read is dropped, so a record whose name cannot be read still gives an engaged optional.
  std::optional<QString> FolderName(DWORD folder) override {
    const auto folders = m_core->Service<IContactFolderMgr>();
    ComPtr<IBaseData> record;
    if (!folders || FAILED(folders->GetFolder(folder, record.Put())) || !record) return std::nullopt;
    QString name;
    (void)BaseData::GetStr(record.get(), u"strFolderName", name);
    return name;
  }
  // A successful call that hands back no array counts as a failure here and gives nullopt.
  std::optional<std::vector<DWORD>> FolderContacts(DWORD folder) override {
    const auto placements = m_core->Service<IIMContactPresentationMgr>();
    ComPtr<IBaseArray> uins;
    if (!placements || FAILED(placements->GetContactsInFolder(folder, uins.Put())) || !uins) return std::nullopt;
    return BaseData::DwordsOf(uins.get());
  }
  // `result`, which may be null, reports only whether the placement service exists. Without the
  // service the answer is nullopt with E_FAIL; with the service but no record for the Uin it is
  // nullopt with S_OK. A caller that must tell the two apart has to pass `result`.
  std::optional<DWORD> ContactFolder(DWORD uin, DWORD fallback, HRESULT* result) override {
    const auto placements = m_core->Service<IIMContactPresentationMgr>();
    if (result) *result = placements ? S_OK : E_FAIL;
    ComPtr<IBaseData> record;
    if (!placements || FAILED(placements->GetPresentation(uin, record.Put())) || !record) return std::nullopt;
    // Seeded with the fallback, which stands when the record holds no dwFolderID to write over it.
    // With a fallback of 5, a record lacking the field gives 5, not nullopt.
    DWORD folder = fallback;
    (void)record->GetDword(u"dwFolderID", &folder);
    return folder;
  }
  // E_FAIL stands for a missing service and E_NOTFOUND for a contact without data. The three
  // fields are read independently and their results dropped, so S_OK promises a record, not that
  // each field was filled.
  HRESULT ContactInfo(DWORD uin, ContactRecord& record) override {
    const auto info = m_core->Service<IContactInfoCore>();
    if (!info) return E_FAIL;
    ComPtr<IBaseData> data;
    if (FAILED(info->GetContactInfo(uin, 3, data.Put())) || !data) return E_NOTFOUND;
    (void)BaseData::GetStr(data.get(), u"strName", record.name);
    (void)data->GetWord(u"wHeadIndex", &record.headIndex);
    (void)data->GetDword(u"@dwFaceId", &record.faceId);
    return S_OK;
  }
  // The answer 0 also covers a failed lookup, so it cannot be used to tell whether the status was
  // known.
  WORD ContactStatus(DWORD uin) override {
    WORD status = 0;
    if (!ContactUtil::GetContactStatus(m_services, uin, status)) return 0;
    return status;
  }
  bool IsBuddy(DWORD uin) override { return ContactUtil::IsBuddy(m_services, uin); }
  std::optional<std::vector<DWORD>> Buddies() override {
    const auto relations = m_core->Service<IIMContactRelationMgr>();
    ComPtr<IBaseArray> uins;
    if (!relations || FAILED(relations->GetContactsByRelation(1, uins.Put()))) return std::nullopt;
    return BaseData::DwordsOf(uins.get());
  }
  QString LongNickname(DWORD uin) override { return list::LongNickname(m_services, uin); }

  // S_OK says only that the empty record for the call could be made. The service's own return
  // value is dropped, so a caller must not take S_OK as proof that the buddy is gone.
  HRESULT DeleteBuddy(DWORD uin, IKeyedSinkBase* sink) override {
    ComPtr<IBaseData> empty;
    if (!BaseData::CreateData(empty.Put())) return E_FAIL;
    if (const auto relations = m_core->Service<IIMContactRelationMgr>())
      (void)relations->DeleteBuddy(uin, empty.get(), sink);
    return S_OK;
  }
  // The temporary BStr lives until the end of the full expression, so its string stays valid for
  // the whole service call, but no longer. The same holds for the other calls here that pass
  // BStr(...).get().
  HRESULT AddFolder(const QString& name, ISinkHelper* sink) override {
    const auto folders = m_core->Service<IContactFolderMgr>();
    return folders ? folders->AddFolder(BStr(name).get(), sink) : E_FAIL;
  }
  HRESULT RenameFolder(DWORD folder, const QString& name, ISinkHelper* sink) override {
    const auto folders = m_core->Service<IContactFolderMgr>();
    return folders ? folders->RenameFolder(folder, BStr(name).get(), sink) : E_FAIL;
  }
  HRESULT DeleteFolder(DWORD folder, ISinkHelper* sink) override {
    const auto folders = m_core->Service<IContactFolderMgr>();
    return folders ? folders->DeleteFolder(folder, sink) : E_FAIL;
  }
  HRESULT MoveContact(DWORD uin, DWORD folder, ISinkHelper* sink) override {
    const auto placements = m_core->Service<IIMContactPresentationMgr>();
    return placements ? placements->MoveContact(uin, folder, sink) : E_FAIL;
  }
  HRESULT FindContact(const QString& text, IKeyedSinkBase* sink) override {
    const auto finder = m_core->Service<IContactFingerMgr>();
    return finder ? finder->FindByAccount(BStr(text).get(), sink) : E_FAIL;
  }

  std::optional<INT64> UnreadMiniBlog(DWORD uin) override { return list::UnreadMiniBlog(m_services, uin); }
  QString MiniBlogText(INT64 item) override { return list::MiniBlogText(m_services, item); }
  void MarkMiniBlogRead(INT64 item) override {
    if (const auto blogs = m_core->Service<IMiniBlog2Mgr>()) (void)blogs->SetMBRead(item, 0);
  }

  std::optional<DWORD> HeadMode() override {
    const auto settings = m_core->Service<IHomedeckSetting>();
    DWORD mode = 0;
    if (!settings || FAILED(settings->GetContactHeadMode(&mode))) return std::nullopt;
    return mode;
  }
  void SetHeadMode(DWORD mode) override {
    if (const auto settings = m_core->Service<IHomedeckSetting>()) (void)settings->SetContactHeadMode(mode);
  }
  bool HasSettings() override { return bool(m_core->Service<IHomedeckSetting>()); }
  bool IsPutOut(DWORD uin) override { return list::IsPutOut(m_services, uin); }
  // An empty list can also mean that the settings service is missing or refused the call.
  // SetPutOutList writes a whole list, so check HasSettings before changing and storing this
  // answer, as TogglePutOut does.
  std::vector<DWORD> PutOutList() override {
    const auto settings = m_core->Service<IHomedeckSetting>();
    ComPtr<IBaseArray> uins;
    if (!settings || FAILED(settings->GetPutOutList(uins.Put()))) return {};
    return BaseData::DwordsOf(uins.get());
  }
  // Replaces the whole stored list rather than adding to it. When the array cannot be built
  // nothing is sent, and the stored list stays as it was.
  void SetPutOutList(const std::vector<DWORD>& uins) override {
    const auto settings = m_core->Service<IHomedeckSetting>();
    const ComPtr<IBaseArray> array = DwordArray(uins);
    if (settings && array) (void)settings->SetPutOutList(array.get());
  }
  // The service fills a record made here, and its own result is dropped. Fields that cannot be
  // read then keep the defaults of SoundSettings, so nullopt is left for a missing service or a
  // record that could not be made.
  std::optional<SoundSettings> Sounds() override {
    const auto settings = m_core->Service<IHomedeckSetting>();
    ComPtr<IBaseData> config;
    if (!settings || !BaseData::CreateData(config.Put())) return std::nullopt;
    (void)settings->GetSoundConfig(SelfUin(), config.get());
    SoundSettings sounds;
    // One variable serves both reads, so each copy must stay behind its own SUCCEEDED test.
    // Without it, a TRUE read from bCloseAll would carry over into buddyLogin when
    // bBuddyLoginStatus is absent.
    BOOL flag = FALSE;
    if (SUCCEEDED(config->GetBool(u"bCloseAll", &flag))) sounds.closeAll = flag;
    if (SUCCEEDED(config->GetBool(u"bBuddyLoginStatus", &flag))) sounds.buddyLogin = flag;
    (void)BaseData::GetStr(config.get(), u"bsBuddyLoginFile", sounds.buddyLoginFile);
    return sounds;
  }
  void PlaySound(const QString& file) override {
    if (const auto settings = m_core->Service<IHomedeckSetting>())
      (void)settings->PlaySoundFile(BStr(file).get(), FALSE, FALSE, FALSE);
  }

  bool HasChatSettings() override { return bool(m_core->Service<ITalkpaneSetting>()); }
  // The index counts only when the service also reports the Uin as found, so not listed, a failed
  // call and a missing service all become nullopt. A caller that needs to know whether the service
  // is there asks HasChatSettings.
  std::optional<LONG> FindInTempBlackList(DWORD uin) override {
    const auto settings = m_core->Service<ITalkpaneSetting>();
    BOOL found = FALSE;
    LONG index = -1;
    if (!settings || FAILED(settings->IsInTempBlackList(uin, &found, &index)) || !found) return std::nullopt;
    return index;
  }
  // Gives one element per stored entry, in stored order, with SelfUin naming the account whose
  // list is read. A missing service or a failed read gives an empty vector.
  std::vector<DWORD> TempBlackList() override {
    const auto settings = m_core->Service<ITalkpaneSetting>();
    ComPtr<IBaseArray> list;
    std::vector<DWORD> uins;
    UINT count = 0;
    if (!settings || FAILED(settings->GetTempBlackList(SelfUin(), list.Put())) || !list ||
        FAILED(list->GetCount(&count)))
      return uins;
    for (UINT i = 0; i < count; ++i) {
      ComPtr<IBaseData> entry;
      // Declared inside the loop so that an unreadable entry yields 0 instead of the previous Uin.
      DWORD uin = 0;
      if (SUCCEEDED(list->GetData(i, entry.Put())) && entry) (void)entry->GetDword(u"dwTempID", &uin);
      // Appended even when the entry could not be read, which keeps positions equal to those of
      // the service's array. If the second of three entries is unreadable, the third is still at
      // index 2.
      uins.push_back(uin);
    }
    return uins;
  }
  // Stores the given Uins as the complete list, under the same dwTempID field that TempBlackList
  // reads. An empty vector therefore sends an empty array, while a failure to make the array sends
  // nothing.
  void SetTempBlackList(const std::vector<DWORD>& uins) override {
    const auto settings = m_core->Service<ITalkpaneSetting>();
    ComPtr<IBaseArray> list;
    if (!settings || !BaseData::CreateArray(list.Put())) return;
    for (DWORD uin : uins) {
      ComPtr<IBaseData> entry;
      // The entry is created through the array that will hold it, so no separate append follows.
      if (SUCCEEDED(list->CreateData(entry.Put()))) (void)entry->SetDword(u"dwTempID", uin);
    }
    (void)settings->SetTempBlackList(SelfUin(), list.get());
  }

  // The session is received only because the call hands one out. The ComPtr releases that
  // reference on return, and the caller learns just whether opening succeeded.
  bool OpenSession(DWORD key, LONG type, IBaseData* context) override {
    const auto sessions = m_core->Service<IChatSessionMgr>();
    ComPtr<IChatSession> session;
    return sessions && SUCCEEDED(sessions->OpenSession(key, type, context, session.Put()));
  }
  // Looks up without opening. A call that succeeds but hands back no session counts as having
  // none.
  bool HasSession(DWORD key, LONG type) override {
    const auto sessions = m_core->Service<IChatSessionMgr>();
    ComPtr<IChatSession> session;
    return sessions && SUCCEEDED(sessions->FindSession(key, type, session.Put())) && session;
  }
  // Uses FindSession, not OpenSession, so closing a session that does not exist does nothing
  // instead of opening one first.
  void CloseSession(DWORD key, LONG type) override {
    const auto sessions = m_core->Service<IChatSessionMgr>();
    ComPtr<IChatSession> session;
    if (sessions && SUCCEEDED(sessions->FindSession(key, type, session.Put())) && session) (void)session->Close();
  }

  bool HasRecentService() override { return bool(m_core->Service<IRecentCommMgr>()); }
  std::vector<DWORD> RecentKeys(BYTE kind) override {
    const auto recent = m_core->Service<IRecentCommMgr>();
    ComPtr<IBaseArray> keys;
    if (!recent || FAILED(recent->GetRecentKeys(kind, keys.Put()))) return {};
    return BaseData::DwordsOf(keys.get());
  }
  // Starts from 0, which is the answer without the service, so 0 must be read as "no time known".
  DWORD RecentTime(DWORD key, BYTE kind) override {
    const auto recent = m_core->Service<IRecentCommMgr>();
    DWORD time = 0;
    if (recent) (void)recent->GetRecentTime(key, kind, &time);
    return time;
  }
  // A missing service gives E_NOINTERFACE here and in ClearRecent, unlike the folder calls, which
  // give E_FAIL. Keep the difference if a caller compares codes.
  HRESULT DeleteRecent(DWORD key, BYTE kind) override {
    const auto recent = m_core->Service<IRecentCommMgr>();
    return recent ? recent->RemoveRecent(key, kind) : E_NOINTERFACE;
  }
  HRESULT ClearRecent() override {
    const auto recent = m_core->Service<IRecentCommMgr>();
    return recent ? recent->ClearRecent() : E_NOINTERFACE;
  }
  DWORD UnreadCount(const QString& mainType, DWORD key) override {
    // The temporary smart pointer keeps the service alive until WaitingMessages returns. It is not
    // tested here, so the helper receives null when the service is missing.
    return list::WaitingMessages(m_core->Service<IIMMsgChainMgr>().get(), mainType, key);
  }

  // nullopt means only that no group object was found. If the object exists but its info cannot be
  // read, the name and receive type keep their GroupFacts defaults and the role is still asked
  // for.
  std::optional<GroupFacts> Group(DWORD group) override {
    const ComPtr<IGroup> object = GroupObject(group);
    if (!object) return std::nullopt;
    GroupFacts facts;
    ComPtr<IBaseData> info;
    if (SUCCEEDED(object->GetInfo(info.Put())) && info) {
      (void)BaseData::GetStr(info.get(), u"strGroupName", facts.name);
      (void)info->GetByte(u"cReceiveMsgType", &facts.receiveType);
    }
    // Both start as FALSE because the result of the role call is dropped, so an unanswered
    // question leaves the user without either role.
    BOOL admin = FALSE, owner = FALSE;
    (void)object->GetMemberRole(SelfUin(), &admin, &owner);
    facts.admin = admin;
    facts.owner = owner;
    return facts;
  }
  BYTE CommonPriorRecvMsgType() override { return GroupUtil::GetCommonPriorRecvMsgType(m_services); }
  HRESULT SetGroupRecvMode(DWORD group, BYTE type) override {
    const ComPtr<IGroup> object = GroupObject(group);
    return object ? object->SetRecvMsgType(type) : E_FAIL;
  }
  HRESULT QuitGroup(DWORD group) override {
    const ComPtr<IGroup> object = GroupObject(group);
    return object ? object->QuitGroup(nullptr) : E_FAIL;
  }
  void ShowGroupOption(LONG page, DWORD group) override {
    if (const auto manager = m_core->Service<IHomedeckMgr>()) (void)manager->ShowGroupOption(page, group, 0, {}, {}, 0);
  }
  bool HasDiscuss(DWORD discussion) override { return bool(DiscussObject(discussion)); }
  QString DiscussName(DWORD discussion) override { return ContactUtil::GetDiscussName(m_services, discussion); }
  DWORD DiscussRecvMsgType(DWORD discussion) override {
    return ContactUtil::GetDiscussMsgRecvType(m_services, discussion);
  }
  HRESULT SetDiscussRecvMode(DWORD discussion, BYTE type) override {
    const ComPtr<IDiscuss> object = DiscussObject(discussion);
    return object ? object->SetMsgRecvType(type) : E_FAIL;
  }
  // Unlike QuitGroup, this tells the user when the object is missing. The result of the box is
  // ignored, and E_FAIL is returned whatever the user does with it.
  HRESULT QuitDiscuss(DWORD discussion) override {
    const ComPtr<IDiscuss> object = DiscussObject(discussion);
    if (!object) {
      (void)MessageBox(u"提示"_s, u"讨论组不存在！"_s, 1);
      return E_FAIL;
    }
    return object->Quit(nullptr);
  }
  void CreateDiscuss(IBaseData* request) override {
    if (const auto misc = m_core->Service<IMiscApp>()) (void)misc->CreateDiscussion(request);
  }

  void ShowMsgRecord(const QString& category, DWORD key) override {
    // The cast keeps the bits but not the sign: on a 32-bit LONG, key 3000000000 is passed as
    // -1294967296. Code that reads it back must convert to DWORD.
    if (const auto manager = m_core->Service<IHomedeckMgr>()) (void)manager->ShowMessageManager(category, LONG(key));
  }
  void ShowContactInfo(DWORD uin, LONG mode) override {
    if (const auto manager = m_core->Service<IHomedeckMgr>()) (void)manager->ShowContactInfo(uin, mode);
  }
  void ShowSelfInfo() override {
    if (const auto manager = m_core->Service<IHomedeckMgr>()) (void)manager->ShowOwnProfile();
  }
  void ShowRemark(DWORD uin) override {
    if (const auto manager = m_core->Service<IHomedeckMgr>()) (void)manager->ShowRemark(uin);
  }
  void RefreshOwnInfo() override {
    if (const auto manager = m_core->Service<IHomedeckMgr>()) (void)manager->RefreshOwnInfo();
  }
  // Without the manager no box appears and E_FAIL comes back, so a caller that ignores the result
  // goes on as if the user had been told.
  HRESULT MessageBox(const QString& caption, const QString& text, UINT kind) override {
    const auto manager = m_core->Service<IHomedeckMgr>();
    return manager ? manager->ShowMessageBox(caption, text, kind, nullptr) : E_FAIL;
  }
  void ShowFindDlg(LONG page) override {
    if (const auto finder = m_core->Service<IContactFingerFrameMgr>()) (void)finder->ShowFindDlg(page);
  }
  void AddContact(IBaseData* person) override {
    if (const auto dialogs = m_core->Service<IAddBuddyMgr>()) (void)dialogs->AddContact(person);
  }
  void GotoSelfPage() override { (void)Util::Web::GotoSelfPage(m_services); }
  void GotoUserPage(DWORD uin) override { (void)Util::Web::GotoUserPage(m_services, uin); }
  void GotoMiniBlog(DWORD uin) override { (void)Util::Web::GotoMiniBlog(m_services, uin); }
  void GotoGroupDisband(DWORD group) override { (void)Util::Web::GotoEntry104002(m_services, group); }

  QString Text(const QString& key) override { return DOR::LoadStringW(key); }
  // Dialogs go through m_dialogs and not the core, so this works independently of the services
  // looked up there.
  INT_PTR RunModal(CDialog& dialog) override { return m_dialogs->RunModal(dialog); }

 private:
  // Folds a missing manager and a failed lookup into one empty pointer, so callers need a single
  // null test. The returned pointer owns its reference and stays valid after the manager's local
  // pointer is released.
  ComPtr<IGroup> GroupObject(DWORD group) {
    const auto groups = m_core->Service<IGroupMgr>();
    ComPtr<IGroup> object;
    if (!groups || FAILED(groups->GetGroup(group, object.Put()))) return {};
    return object;
  }
  // The discussion counterpart of GroupObject, with the same rule: empty on any failure, otherwise
  // an owned reference.
  ComPtr<IDiscuss> DiscussObject(DWORD discussion) {
    const auto discussions = m_core->Service<IDiscussMgr>();
    ComPtr<IDiscuss> object;
    if (!discussions || FAILED(discussions->GetDiscuss(discussion, object.Put()))) return {};
    return object;
  }

  ServiceSource m_services;  // for the contact list's helpers; the core looks up through it too
  std::unique_ptr<events::EventCore> m_core;
  // Filled by its default initializer, so the constructor does not take it, and the ServiceSource
  // passed in has no influence on it.
  std::shared_ptr<dialogs::DialogServices> m_dialogs = dialogs::CoreDialogServices();
};

}  // namespace

// Callers see only the interface, since the class is local to this source file. The shared pointer
// lets several holders use one instance and one event core.
std::shared_ptr<PanelServices> NewCorePanelServices(ServiceSource services) {
  return std::make_shared<CorePanelServices>(std::move(services));
}

}  // namespace homedeck::panels
