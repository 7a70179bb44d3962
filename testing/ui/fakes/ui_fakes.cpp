// The component module libzv_ui_fakes.so: every class answers from the shared UiState.
#include "interfaces/contact_info.h"
#include "interfaces/contact_remark.h"
#include "interfaces/contact_searcher.h"
#include "interfaces/discuss.h"
#include "interfaces/homedeck.h"
#include "interfaces/platform_core.h"
#include "interfaces/sundrix.h"
#include "port/module.h"
#include "shared/base_data.h"
#include "shared/class_table.h"
#include "testing/stubs/chat_session_stubs.h"
#include "testing/stubs/fake_discuss.h"
#include "testing/stubs/fake_group.h"
#include "testing/stubs/homedeck_stubs.h"
#include "testing/stubs/self_stock_stubs.h"
#include "testing/ui/chat_fakes.h"
#include "testing/ui/ui_state.h"

using namespace Qt::StringLiterals;

namespace testing_ui {

UiState& State() {
  static UiState state;
  return state;
}

void ResetState() { State() = UiState(); }

ComPtr<IBaseData> NewData() {
  ComPtr<IBaseData> data;
  (void)BaseData::CreateData(data.put());
  return data;
}

ComPtr<IBaseArray> NewArray() {
  ComPtr<IBaseArray> array;
  (void)BaseData::CreateArray(array.put());
  return array;
}

ComPtr<IBaseData> StockKey(DWORD market, const QString& code) {
  auto key = NewData();
  (void)key->SetDword(u"dwMarketType", market);
  (void)key->SetStr(u"strStockCode", BaseData::Wide(code));
  return key;
}

ComPtr<IBaseData> StockHit(DWORD folder, DWORD index, DWORD market, const QString& code, const QString& name) {
  auto hit = NewData();
  (void)hit->SetDword(u"dwFolderID", folder);
  (void)hit->SetDword(u"dwStockIndex", index);
  auto ref = StockKey(market, code);
  (void)ref->SetStr(u"strStockName", BaseData::Wide(name));
  (void)hit->SetUnknown(u"pStkRefData", uuidof<IBaseData>(), ref.get());
  return hit;
}

namespace {

HRESULT handOut(const ComPtr<IBaseArray>& array, IBaseArray** out) {
  if (!out) return E_INVALIDARG;
  if (array) *out = ComPtr<IBaseArray>(array).detach();
  return S_OK;
}

class FakeContactSearcher final : public ComObject<FakeContactSearcher, SingleThreadCount,
                                                   DispatchStub<IContactSearcher>, DispatchStub<IIMObject>> {
 public:
  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override { return S_OK; }
  HRESULT SearchContacts(BSTR query, IBaseArray** hits) override { return answer(query, State().buddyHits, hits); }
  HRESULT SearchGroups(BSTR query, IBaseArray** hits) override { return answer(query, State().groupHits, hits); }
  HRESULT SearchMembers(DWORD number, BSTR query, IBaseArray** hits, BOOL) override {
    const auto it = State().memberHits.find(number);
    return answer(query, it == State().memberHits.end() ? ComPtr<IBaseArray>() : it->second, hits);
  }
  HRESULT SearchDiscussions(BSTR query, IBaseArray** hits) override {
    return answer(query, State().discussionHits, hits);
  }
  HRESULT NotOffered(DWORD, BSTR, IBaseArray**) override { return E_NOTIMPL; }
  HRESULT ClearSearchCache() override { return S_OK; }

 private:
  static HRESULT answer(BSTR query, const ComPtr<IBaseArray>& array, IBaseArray** hits) {
    if (!query || !*query || !hits) return E_INVALIDARG;
    State().searchTexts.push_back(toQString(query));
    return handOut(array, hits);
  }
  ~FakeContactSearcher() = default;
};

class FakeRemarks final : public ComObject<FakeRemarks, SingleThreadCount, IContactRemarkMgr, DispatchStub<IIMObject>> {
 public:
  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override { return S_OK; }
  HRESULT GetRemarkInfo(DWORD uin, IBaseData** record) override {
    if (!record) return E_INVALIDARG;
    const auto it = State().remarks.find(uin);
    if (it == State().remarks.end()) return E_FAIL;
    auto data = NewData();
    (void)data->SetDword(u"dwUin", uin);
    (void)data->SetStr(u"strRemark", BaseData::Wide(it->second));
    *record = data.detach();
    return S_OK;
  }
  HRESULT UpdateAllRemarks(ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT CancelUpdateAllRemarks(ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT UploadRemarkInfo(DWORD, IBaseData*, IKeyedSinkBase*) override { return E_NOTIMPL; }
  HRESULT CancelUploadRemark(DWORD, IKeyedSinkBase*) override { return E_NOTIMPL; }

 private:
  ~FakeRemarks() = default;
};

class FakeContactInfo final
    : public ComObject<FakeContactInfo, SingleThreadCount, IContactInfoCore, DispatchStub<IIMObject>> {
 public:
  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override { return S_OK; }
  HRESULT GetContactInfo(DWORD uin, LONG, IBaseData** data) override {
    ++State().contactInfoReads;
    if (!data) return E_INVALIDARG;
    const auto it = State().contacts.find(uin);
    if (it == State().contacts.end()) return E_FAIL;
    auto info = NewData();
    (void)info->SetStr(u"strName", BaseData::Wide(it->second.name));
    (void)info->SetWord(u"wHeadIndex", it->second.headIndex);
    *data = info.detach();
    return S_OK;
  }
  HRESULT IsReady(LONG* ready) override {
    if (ready) *ready = 1;
    return S_OK;
  }
  HRESULT RequestBasicInfo(IBaseArray*, IKeyedSinkBase*, DWORD*) override { return E_NOTIMPL; }
  HRESULT CancelBasicInfoRequests(IKeyedSinkBase*) override { return E_NOTIMPL; }
  HRESULT RequestAllBuddyInfo(LONG, ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT CancelAllBuddyInfoRequest(ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT UpdateRichInfo(DWORD, IKeyedSinkBase*) override { return E_NOTIMPL; }
  HRESULT CancelUpdateRichInfo(IKeyedSinkBase*) override { return E_NOTIMPL; }
  HRESULT UploadSelfRichInfo(IBaseData*, ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT CancelUploadSelfRichInfo(ISinkHelper*) override { return E_NOTIMPL; }

 private:
  ~FakeContactInfo() = default;
};

class FakeGroups final
    : public ComObject<FakeGroups, SingleThreadCount, testing_stubs::GroupMgrStub, DispatchStub<IIMObject>> {
 public:
  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override { return S_OK; }
  HRESULT GetGroup(DWORD group, IGroup** object) override {
    if (!object) return E_POINTER;
    const auto found = State().groups.find(group);
    if (found == State().groups.end()) return E_INVALIDARG;
    auto fake = testing_stubs::FakeGroup::create(group);
    fake->info = NewData();
    (void)fake->info->SetStr(u"strGroupName", BaseData::Wide(found->second.name));
    (void)fake->info->SetByte(u"btGroupMemberFlg", found->second.memberFlag);
    (void)fake->info->SetDword(u"dwPermissionFlg", found->second.permission);
    const UiState::Group& record = found->second;
    if (record.receiveMsgType) (void)fake->info->SetByte(u"cReceiveMsgType", *record.receiveMsgType);
    if (record.notice) (void)fake->info->SetStr(u"strGroupGonggao", BaseData::Wide(*record.notice));
    if (record.option) (void)fake->info->SetDword(u"dwGroupOption", *record.option);
    for (DWORD uin : record.members)
      fake->members.push_back({uin, {}, 0, record.admins.count(uin) > 0, uin == record.owner});
    fake->onReceiveType = [group](BYTE type) { State().groups[group].receiveTypes.push_back(type); };
    fake->onQuit = [group] { ++State().groups[group].quits; };
    *object = fake.detach();
    return S_OK;
  }
  HRESULT GetGroupList(IBaseArray** groups) override {
    if (!groups) return E_POINTER;
    auto array = NewArray();
    for (const auto& [number, group] : State().groups) (void)array->AddDword(number);
    *groups = array.detach();
    return S_OK;
  }

 private:
  ~FakeGroups() = default;
};

class FakeDiscussions final
    : public ComObject<FakeDiscussions, SingleThreadCount, IDiscussMgr, DispatchStub<IIMObject>> {
 public:
  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override { return S_OK; }
  HRESULT CreateDiscuss(IBaseData*, ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT GetDiscuss(DWORD id, IDiscuss** discussion) override {
    if (!discussion) return E_POINTER;
    const auto found = State().discussions.find(id);
    if (found == State().discussions.end()) return E_FAIL;
    const UiState::Discussion& record = found->second;
    auto fake = testing_stubs::FakeDiscuss::create(id, record.name);
    fake->members = record.members;
    fake->receiveType = record.receiveType;
    fake->renameAnswer = record.renameAnswer;
    fake->quitAnswer = record.quitAnswer;
    fake->onRename = [id](const QString& name) { State().discussions[id].renames.push_back(name); };
    fake->onQuit = [id] { ++State().discussions[id].quits; };
    fake->onReceiveType = [id](DWORD type) {
      State().discussions[id].receiveType = type;
      State().discussions[id].receiveTypes.push_back(type);
    };
    *discussion = fake.detach();
    return S_OK;
  }
  HRESULT GetDiscussList(IBaseArray** ids) override {
    if (!ids) return E_POINTER;
    auto array = NewArray();
    for (const auto& [id, discussion] : State().discussions) (void)array->AddDword(id);
    *ids = array.detach();
    return S_OK;
  }

 private:
  ~FakeDiscussions() = default;
};

class FakeChatSessions final : public ComObject<FakeChatSessions, SingleThreadCount, testing_stubs::ChatSessionMgrStub,
                                                DispatchStub<IIMObject>> {
 public:
  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override { return S_OK; }
  HRESULT OpenSession(DWORD key, LONG type, IBaseData*, IChatSession** session) override {
    State().openedSessions.push_back({key, type});
    (void)sessionOf(key, type, session);
    return S_OK;
  }
  HRESULT FindSession(DWORD key, LONG type, IChatSession** session) override {
    State().foundSessions.push_back({key, type});
    return sessionOf(key, type, session) ? S_OK : E_FAIL;
  }
  HRESULT RemoveSession(DWORD key, LONG type) override {
    State().removedSessions.push_back({key, type});
    return State().chatSessions.erase({key, type}) ? S_OK : HResult(0x80070490);
  }
  HRESULT GetSessionCount(int* count) override {
    if (!count) return E_INVALIDARG;
    *count = int(State().chatSessions.size());
    return S_OK;
  }
  HRESULT GetLastWindowRect(RECT* rect) override {
    if (SUCCEEDED(State().lastWindowRectAnswer) && rect) *rect = State().lastWindowRect;
    return State().lastWindowRectAnswer;
  }
  HRESULT ParseStockCodes(BSTR text, IBaseArray** codes) override {
    State().parsedTexts.push_back(toQString(text));
    if (codes) *codes = nullptr;
    return handOut(State().stockCodes, codes);
  }

 private:
  // The set session of (key, type) into `session`; false when there is none.
  static bool sessionOf(DWORD key, LONG type, IChatSession** session) {
    if (!session) return false;
    *session = nullptr;
    const auto found = State().chatSessions.find({key, type});
    if (found == State().chatSessions.end() || !found->second) return false;
    *session = ComPtr<IChatSession>(found->second).detach();
    return true;
  }
  ~FakeChatSessions() = default;
};

class FakeMiscApp final : public ComObject<FakeMiscApp, SingleThreadCount, IMiscApp, DispatchStub<IIMObject>> {
 public:
  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override { return S_OK; }
  HRESULT CreateDiscussion(IBaseData*) override { return S_OK; }
  HRESULT ShowAddGroupDlg(DWORD group, BSTR name) override {
    State().joinRequests.push_back({group, toQString(name)});
    return S_OK;
  }
  HRESULT OpenGroupChatSession(DWORD, HWND) override { return E_NOTIMPL; }

 private:
  ~FakeMiscApp() = default;
};

class FakeHomedeck final
    : public ComObject<FakeHomedeck, SingleThreadCount, testing_stubs::HomedeckMgrStub, DispatchStub<IIMObject>> {
 public:
  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override { return S_OK; }
  HRESULT Reserved0(LONG) override { return S_OK; }
  HRESULT HideAllWindows() override { return S_OK; }
  HRESULT MaximizeMainWindow() override { return S_OK; }
  HRESULT WidenMainWindow(LONG) override { return S_OK; }
  HRESULT EnterMainWindow() override { return S_OK; }
  HRESULT SetStatusLine(const QString&) override { return S_OK; }
  HRESULT HideProgressPanel() override { return S_OK; }
  HRESULT ShowContactInfo(DWORD, LONG) override { return S_OK; }
  HRESULT ForgetContactInfo(DWORD) override { return S_OK; }
  HRESULT ShowOrCloseWindow(DWORD, WORD, WORD) override { return S_OK; }
  HRESULT ApplyTopMost(LONG) override { return S_OK; }
  HRESULT ApplyAutoHide(LONG) override { return S_OK; }
  HRESULT HideLoginWindow() override { return S_OK; }
  HRESULT ShowOwnProfile() override { return S_OK; }
  HRESULT ForgetOwnProfile() override { return S_OK; }
  HRESULT ShowMessageManager(const QString&, LONG) override { return S_OK; }
  HRESULT ForgetMessageManager() override { return S_OK; }
  HRESULT OpenMessageRecord(HWND, DWORD, const QString&, HWND* out, DWORD, DWORD, DWORD, DWORD) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  HRESULT ShowRemark(DWORD) override { return S_OK; }
  HRESULT PickForGroup(LONG, CWnd*) override { return S_OK; }
  HRESULT Reserved1(LONG) override { return S_OK; }
  HRESULT PickForDiscussion(IBaseArray*, LONG, CWnd*) override { return S_OK; }
  HRESULT Reserved2(LONG) override { return S_OK; }
  HRESULT ShowGroupOption(LONG, DWORD, DWORD, const QString&, const QString&, DWORD) override { return S_OK; }
  HRESULT ForgetGroupOption(DWORD) override { return S_OK; }
  HRESULT FocusStockSearch() override { return S_OK; }
  HRESULT RepaintContactList(LONG) override { return S_OK; }
  HRESULT Reserved3() override { return S_OK; }
  HRESULT PickContactsModal(IBaseArray*) override { return S_OK; }
  HRESULT ShowMessageBox(const QString& caption, const QString& text, UINT kind, CWnd*) override {
    State().messageBoxes.push_back({caption, text, kind});
    return S_OK;
  }
  HRESULT ShowOwnStockDialog(LONG) override { return S_OK; }
  // No one types: the box is cancelled.
  HRESULT InputBox(const QString&, const QString&, QString*, LONG) override { return E_FAIL; }
  HRESULT PopupNotice(const QString&, const QString&, const QString&, LONG) override { return S_OK; }
  HRESULT ExpandDefaultFolders() override { return S_OK; }
  HRESULT RefreshOwnInfo() override { return S_OK; }
  HRESULT HoverOwnCard(LONG, LONG) override { return S_OK; }
  HRESULT ShowRegister() override { return S_OK; }
  HRESULT SelectLoginAccount(LPCWSTR) override { return S_OK; }
  HRESULT SetActiveClassroom(void* classroom) override {
    m_classroom = classroom;
    return classroom ? S_OK : S_FALSE;
  }
  void* GetActiveClassroom() override { return m_classroom; }
  HRESULT ShowQuestionDialog(LONG, BYTE, DWORD_PTR) override { return S_OK; }
  HRESULT CloseQuestionDialog(LONG) override { return S_OK; }
  HRESULT AddQuestionRecord(IBaseData*) override { return S_OK; }
  // Declined, as when the user closes the notice.
  HRESULT ShowLectureNotice(DWORD, IBaseData*, CWnd*) override { return S_FALSE; }
  HRESULT CloseLectureNotice(DWORD) override { return S_OK; }
  HRESULT ShowGroupHall() override { return S_OK; }

 private:
  void* m_classroom = nullptr;
  ~FakeHomedeck() = default;
};

class FakeStockSearcher final
    : public ComObject<FakeStockSearcher, SingleThreadCount, ISelfStockSearcher, DispatchStub<IIMObject>> {
 public:
  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override { return S_OK; }
  HRESULT SearchSelfStock(BSTR text, IBaseArray** hits) override {
    if (!text || !*text || !hits) return E_INVALIDARG;
    State().stockSearches.push_back(toQString(text));
    return handOut(State().stockHits, hits);
  }

 private:
  ~FakeStockSearcher() = default;
};

// "dwMarketType" and "strStockCode" of a stock key.
std::pair<DWORD, QString> keyOf(IBaseData* key) {
  DWORD market = 0;
  BStr code;
  (void)key->GetDword(u"dwMarketType", &market);
  (void)key->GetStr(u"strStockCode", code.put());
  return {market, code.toQString()};
}

class FakeStockMgr final
    : public ComObject<FakeStockMgr, SingleThreadCount, testing_stubs::SelfStockMgrStub, DispatchStub<IIMObject>> {
 public:
  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override { return S_OK; }
  HRESULT ReservedOperation(DWORD, DWORD) override { return S_OK; }
  HRESULT GetAllSelfStockKeys(IBaseArray** keys) override {
    if (!keys) return E_POINTER;
    *keys = (State().ownStocks ? State().ownStocks : NewArray()).detach();
    return S_OK;
  }
  HRESULT AddSelfStock(IBaseData* key, DWORD folder, IUnknown* sink) override {
    if (!key) return E_INVALIDARG;
    const auto [market, code] = keyOf(key);
    ChatState().added.push_back({market, code, folder, ComPtr<IUnknown>(sink)});
    return ChatState().addAnswer;
  }
  HRESULT IsStockInFolder(DWORD folder, IBaseData* key) override {
    if (!key) return E_INVALIDARG;
    const auto [market, code] = keyOf(key);
    return ChatState().folderStocks.count({folder, market, code}) ? S_OK : S_FALSE;
  }

 private:
  ~FakeStockMgr() = default;
};

using ComModule::CreateServed;

const ComModule::ServedClass kClasses[] = {
    {&CLSID_FakeContactSearcher, u"FakeContactSearcher", CreateServed<FakeContactSearcher>},
    {&CLSID_FakeRemarks, u"FakeRemarks", CreateServed<FakeRemarks>},
    {&CLSID_FakeContactInfo, u"FakeContactInfo", CreateServed<FakeContactInfo>},
    {&CLSID_FakeGroups, u"FakeGroups", CreateServed<FakeGroups>},
    {&CLSID_FakeDiscussions, u"FakeDiscussions", CreateServed<FakeDiscussions>},
    {&CLSID_FakeChatSessions, u"FakeChatSessions", CreateServed<FakeChatSessions>},
    {&CLSID_FakeMiscApp, u"FakeMiscApp", CreateServed<FakeMiscApp>},
    {&CLSID_FakeHomedeck, u"FakeHomedeck", CreateServed<FakeHomedeck>},
    {&CLSID_FakeStockSearcher, u"FakeStockSearcher", CreateServed<FakeStockSearcher>},
    {&CLSID_FakeStockMgr, u"FakeStockMgr", CreateServed<FakeStockMgr>},
};

}  // namespace

// The chat stand-ins' classes (chat_fakes.cpp).
std::span<const ComModule::ServedClass> ChatFakeClasses();

}  // namespace testing_ui

ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  const HRESULT hr = ComModule::GetClassObject(testing_ui::kClasses, clsid, riid, object);
  if (hr != CLASS_E_CLASSNOTAVAILABLE) return hr;
  return ComModule::GetClassObject(testing_ui::ChatFakeClasses(), clsid, riid, object);
}

ZV_EXPORT HRESULT DllCanUnloadNow() { return S_FALSE; }
