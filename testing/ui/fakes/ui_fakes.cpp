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
#include "testing/stubs/fake_discuss.h"
#include "testing/stubs/fake_group.h"
#include "testing/stubs/fake_group_mgr.h"
#include "testing/stubs/fake_misc_app.h"
#include "testing/stubs/fake_remarks.h"
#include "testing/stubs/self_stock_stubs.h"
#include "testing/stubs/served_component.h"
#include "testing/ui/chat_fakes.h"
#include "testing/ui/ui_state.h"

using namespace Qt::StringLiterals;

namespace testing_ui {

// The first call runs the constructor below, so the default answers are in place before any fake
// reads them.
UiState& State() {
  static UiState state;
  return state;
}

// Adjusts the fakes that the member initialisers have already made. ResetState() builds a new
// UiState through this constructor, so these defaults come back with each reset.
UiState::UiState() {
  // No one types in an input box, the user closes a lecture notice, and no message record opens.
  homedeck->answers = {{u"InputBox"_s, E_FAIL}, {u"ShowLectureNotice"_s, S_FALSE}, {u"OpenMessageRecord"_s, E_NOTIMPL}};
  chatSessions->opensMissing = false;
}

void ResetState() { State() = UiState(); }

ComPtr<IBaseData> NewData() {
  ComPtr<IBaseData> data;
  (void)BaseData::CreateData(data.Put());
  return data;
}

ComPtr<IBaseArray> NewArray() {
  ComPtr<IBaseArray> array;
  (void)BaseData::CreateArray(array.Put());
  return array;
}

// Writes the two fields that keyOf() reads back; the field names have to match on both sides.
ComPtr<IBaseData> StockKey(DWORD market, const QString& code) {
  auto key = NewData();
  (void)key->SetDword(u"dwMarketType", market);
  (void)key->SetStr(u"strStockCode", BaseData::Wide(code));
  return key;
}

// Builds two levels: folder and index sit on the hit itself, while market, code and name sit in a
// nested record under pStkRefData. The nested record is an ordinary stock key with the name added.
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

// An empty array pointer gives S_OK and leaves *out as it was, so callers should set it to null
// beforehand and test it afterwards.
HRESULT handOut(const ComPtr<IBaseArray>& array, IBaseArray** out) {
  if (!out) return E_INVALIDARG;
  // Detach() works on a temporary copy: the caller gets a reference of its own and the state keeps
  // its one. Callers share the same array object, so a change made by one is seen by the next.
  if (array) *out = ComPtr<IBaseArray>(array).Detach();
  return S_OK;
}

class FakeContactSearcher final : public ComObject<FakeContactSearcher, SingleThreadCount,
                                                   DispatchStub<IContactSearcher>, testing_stubs::ServedComponent> {
 public:
  HRESULT SearchContacts(BSTR query, IBaseArray** hits) override { return answer(query, State().buddyHits, hits); }
  HRESULT SearchGroups(BSTR query, IBaseArray** hits) override { return answer(query, State().groupHits, hits); }
  HRESULT SearchMembers(DWORD number, BSTR query, IBaseArray** hits, BOOL) override {
    const auto it = State().memberHits.find(number);
    // A group without prepared hits is not an error: the empty pointer makes handOut() succeed
    // without an array, and the query is logged as usual.
    return answer(query, it == State().memberHits.end() ? ComPtr<IBaseArray>() : it->second, hits);
  }
  HRESULT SearchDiscussions(BSTR query, IBaseArray** hits) override {
    return answer(query, State().discussionHits, hits);
  }
  HRESULT NotOffered(DWORD, BSTR, IBaseArray**) override { return E_NOTIMPL; }
  HRESULT ClearSearchCache() override { return S_OK; }

 private:
  // The query does not filter anything; the prepared array is returned whatever the text is. Null
  // and empty queries are refused before logging, so searchTexts holds just the real ones, from
  // all four kinds of search in call order.
  static HRESULT answer(BSTR query, const ComPtr<IBaseArray>& array, IBaseArray** hits) {
    if (!query || !*query || !hits) return E_INVALIDARG;
    State().searchTexts.push_back(ToQString(query));
    return handOut(array, hits);
  }
  ~FakeContactSearcher() = default;
};

class FakeContactInfo final
    : public ComObject<FakeContactInfo, SingleThreadCount, IContactInfoCore, testing_stubs::ServedComponent> {
 public:
  // Counts every read, including those that fail for a null pointer or an unknown uin, so a test
  // can check how often the code asks.
  HRESULT GetContactInfo(DWORD uin, LONG, IBaseData** data) override {
    ++State().contactInfoReads;
    if (!data) return E_INVALIDARG;
    const auto it = State().contacts.find(uin);
    if (it == State().contacts.end()) return E_FAIL;
    auto info = NewData();
    (void)info->SetStr(u"strName", BaseData::Wide(it->second.name));
    (void)info->SetWord(u"wHeadIndex", it->second.headIndex);
    (void)info->SetByte(u"cGender", it->second.gender);
    *data = info.Detach();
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

class FakeStockSearcher final
    : public ComObject<FakeStockSearcher, SingleThreadCount, ISelfStockSearcher, testing_stubs::ServedComponent> {
 public:
  // Follows the same rules as FakeContactSecarcher's searches, but logs to stockSearches, which
  // keeps the two search paths apart in tests.
  HRESULT SearchSelfStock(BSTR text, IBaseArray** hits) override {
    if (!text || !*text || !hits) return E_INVALIDARG;
    State().stockSearches.push_back(ToQString(text));
    return handOut(State().stockHits, hits);
  }
  HRESULT ClearSearchCache() override { return S_OK; }

 private:
  ~FakeStockSearcher() = default;
};

// "dwMarketType" and "strStockCode" of a stock key.
std::pair<DWORD, QString> keyOf(IBaseData* key) {
  // Stays 0 if the key has no market, just as the code stays empty, so an incomplete key is not
  // reported. The key itself must not be null; both callers check that first.
  DWORD market = 0;
  BStr code;
  (void)key->GetDword(u"dwMarketType", &market);
  (void)key->GetStr(u"strStockCode", code.Put());
  return {market, code.ToQString()};
}

class FakeStockMgr final : public ComObject<FakeStockMgr, SingleThreadCount, testing_stubs::SelfStockMgrStub,
                                            testing_stubs::ServedComponent> {
 public:
  HRESULT ReservedOperation(DWORD, DWORD) override { return S_OK; }
  // The conditional yields a temporary pointer, so Detach() gives away the temporary's reference
  // and ownStocks stays set for the next call. Without prepared stocks the caller gets an empty
  // array, not null.
  HRESULT GetAllSelfStockKeys(IBaseArray** keys) override {
    if (!keys) return E_POINTER;
    *keys = (State().ownStocks ? State().ownStocks : NewArray()).Detach();
    return S_OK;
  }
  // Logs the request and keeps the sink, which a test can use to finish the operation later.
  // folderStocks is not updated, so IsStockInFolder() does not see the added stock until the test
  // enters it.
  HRESULT AddSelfStock(IBaseData* key, DWORD folder, IUnknown* sink) override {
    if (!key) return E_INVALIDARG;
    const auto [market, code] = keyOf(key);
    ChatState().added.push_back({market, code, folder, ComPtr<IUnknown>(sink)});
    return ChatState().addAnswer;
  }
  // S_FALSE is a success code, so SUCCEEDED() holds for both answers; callers have to compare with
  // S_OK.
  HRESULT IsStockInFolder(DWORD folder, IBaseData* key) override {
    if (!key) return E_INVALIDARG;
    const auto [market, code] = keyOf(key);
    return ChatState().folderStocks.count({folder, market, code}) ? S_OK : S_FALSE;
  }

 private:
  ~FakeStockMgr() = default;
};

using ComModule::CreateServed;

template <typename Map>
std::vector<DWORD> KeysOf(const Map& map) {
  std::vector<DWORD> keys;
  for (const auto& entry : map) keys.push_back(entry.first);
  return keys;
}

// The shared fakes, answering from the state.
HRESULT ServeGroups(REFIID riid, void** object) {
  // Makes a new manager for each request. Its callbacks look up State() when they run, so managers
  // obtained earlier also follow a reset or a changed group list.
  auto groups = testing_stubs::FakeGroupMgr::Make();
  groups->offersChannels = false;
  // Builds a copy of the group's record at the time of the call; later edits to the state show in
  // groups built afterwards. An unknown number gives a null group.
  groups->makeGroup = [](DWORD number) -> ComPtr<IGroup> {
    const auto found = State().groups.find(number);
    if (found == State().groups.end()) return {};
    auto fake = testing_stubs::FakeGroup::Make(number);
    fake->info = NewData();
    (void)fake->info->SetStr(u"strGroupName", BaseData::Wide(found->second.name));
    (void)fake->info->SetByte(u"btGroupMemberFlg", found->second.memberFlag);
    (void)fake->info->SetDword(u"dwPermissionFlg", found->second.permission);
    const UiState::Group& record = found->second;
    // The optional fields are written just when the test set them, so the code under test can meet
    // a record in which the field is absent, which differs from one holding 0 or an empty text.
    if (record.receiveMsgType) (void)fake->info->SetByte(u"cReceiveMsgType", *record.receiveMsgType);
    if (record.notice) (void)fake->info->SetStr(u"strGroupGonggao", BaseData::Wide(*record.notice));
    if (record.option) (void)fake->info->SetDword(u"dwGroupOption", *record.option);
    for (DWORD uin : record.members) {
      // Members without an entry in memberRooms are placed in room 0.
      const auto room = record.memberRooms.find(uin);
      fake->members.push_back({uin,
                               {},
                               0,
                               record.admins.count(uin) > 0,
                               uin == record.owner,
                               room == record.memberRooms.end() ? 0 : room->second});
    }
    for (const auto& [id, name] : record.rooms) fake->rooms.push_back({id, name, {}});
    // Captures the number, not the record: a reference into the map would dangle after a reset.
    // The type is logged without changing receiveMsgType, so a group built later still shows the
    // old setting.
    fake->onReceiveType = [number](BYTE type) { State().groups[number].receiveTypes.push_back(type); };
    fake->onQuit = [number] { ++State().groups[number].quits; };
    return ComPtr<IGroup>(fake.get());
  };
  groups->groupNumbers = [] { return KeysOf(State().groups); };
  return groups->QueryInterface(riid, object);
}

HRESULT ServeDiscussions(REFIID riid, void** object) {
  auto discussions = testing_stubs::FakeDiscussMgr::Make();
  discussions->unknownAnswer = E_FAIL;
  // Like makeGroup above, this copies the record into a new fake and gives null for an unknown id.
  discussions->makeDiscuss = [](DWORD id) -> ComPtr<IDiscuss> {
    const auto found = State().discussions.find(id);
    if (found == State().discussions.end()) return {};
    const UiState::Discussion& record = found->second;
    auto fake = testing_stubs::FakeDiscuss::Make(id, record.name);
    fake->members = record.members;
    fake->receiveType = record.receiveType;
    fake->renameAnswer = record.renameAnswer;
    fake->quitAnswer = record.quitAnswer;
    // The new name is logged but not stored, so a discussion built later still carries the old
    // one.
    fake->onRename = [id](const QString& name) { State().discussions[id].renames.push_back(name); };
    // The pointer is raw on purpose: the callback is stored in the fake itself, and an owning
    // pointer there would form a cycle that keeps the fake alive for good. It stays valid as long
    // as the callback's owner does.
    fake->onQuit = [id, quitter = fake.get()] {
      ++State().discussions[id].quits;
      // Read when the quit happens, not when the fake is built, and copied into the state so that
      // a test can get at it without the fake.
      State().discussions[id].quitCallback = quitter->quitCallback;
    };
    // Stores the type as well as logging it, so discussions built later start with the new
    // setting. Groups, in contrast, just log it.
    fake->onReceiveType = [id](DWORD type) {
      State().discussions[id].receiveType = type;
      State().discussions[id].receiveTypes.push_back(type);
    };
    return ComPtr<IDiscuss>(fake.get());
  };
  discussions->discussIds = [] { return KeysOf(State().discussions); };
  return discussions->QueryInterface(riid, object);
}

// Passes on the state's own object, so settings a test makes on chatSessions reach the code under
// test directly. ServeRemarks() and ServeHomedeck() work the same way.
HRESULT ServeChatSessions(REFIID riid, void** object) { return State().chatSessions->QueryInterface(riid, object); }

HRESULT ServeRemarks(REFIID riid, void** object) { return State().remarks->QueryInterface(riid, object); }

// Each request gets its own object, but the join requests all go to the shared state, so it does
// not matter which instance was used.
HRESULT ServeMiscApp(REFIID riid, void** object) {
  auto misc = testing_stubs::FakeMiscApp::Make();
  misc->onJoin = [](DWORD group, BSTR name) { State().joinRequests.push_back({group, ToQString(name)}); };
  return misc->QueryInterface(riid, object);
}

HRESULT ServeHomedeck(REFIID riid, void** object) { return State().homedeck->QueryInterface(riid, object); }

// Searched first by DllGetClassObject(). Rows with CreateServed make a plain new fake, while the
// Serve functions either configure a new one or pass on an object from the state.
const ComModule::ServedClass kClasses[] = {
    {&CLSID_FakeContactSearcher, u"FakeContactSearcher", CreateServed<FakeContactSearcher>},
    {&CLSID_FakeRemarks, u"FakeRemarks", ServeRemarks},
    {&CLSID_FakeContactInfo, u"FakeContactInfo", CreateServed<FakeContactInfo>},
    {&CLSID_FakeGroups, u"FakeGroups", ServeGroups},
    {&CLSID_FakeDiscussions, u"FakeDiscussions", ServeDiscussions},
    {&CLSID_FakeChatSessions, u"FakeChatSessions", ServeChatSessions},
    {&CLSID_FakeMiscApp, u"FakeMiscApp", ServeMiscApp},
    {&CLSID_FakeHomedeck, u"FakeHomedeck", ServeHomedeck},
    {&CLSID_FakeStockSearcher, u"FakeStockSearcher", CreateServed<FakeStockSearcher>},
    {&CLSID_FakeStockMgr, u"FakeStockMgr", CreateServed<FakeStockMgr>},
};

}  // namespace

// The chat stand-ins' classes (chat_fakes.cpp).
std::span<const ComModule::ServedClass> ChatFakeClasses();
// The session stand-ins' classes (session_fakes.cpp).
std::span<const ComModule::ServedClass> SessionFakeClasses();

}  // namespace testing_ui

// Searches the three tables in turn. CLASS_E_CLASSNOTAVAILABLE alone means "try the next one"; any
// other result, success or failure, is final, so a real error from a matching class is not hidden
// by a later table. If an id stood in two tables, the earlier one would win.
ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  const HRESULT hr = ComModule::GetClassObject(testing_ui::kClasses, clsid, riid, object);
  if (hr != CLASS_E_CLASSNOTAVAILABLE) return hr;
  if (const HRESULT chat = ComModule::GetClassObject(testing_ui::ChatFakeClasses(), clsid, riid, object);
      chat != CLASS_E_CLASSNOTAVAILABLE)
    return chat;
  // The last result is returned as it is, so an id found in none of the tables ends as
  // CLASS_E_CLASSNOTAVAILABLE.
  return ComModule::GetClassObject(testing_ui::SessionFakeClasses(), clsid, riid, object);
}

// S_FALSE says that the module is still in use. The shared states are statics inside it, and
// unloading would destroy them together with what the tests set up.
ZV_EXPORT HRESULT DllCanUnloadNow() { return S_FALSE; }
