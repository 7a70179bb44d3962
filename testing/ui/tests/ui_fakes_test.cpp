// The stand-ins that carry logic: what they hand out from the shared states and what they
// record, as the chat windows' tests rely on.
#include <gtest/gtest.h>

#include <QTextCharFormat>

#include "interfaces/chat_session.h"
#include "interfaces/discuss.h"
#include "interfaces/group.h"
#include "interfaces/group_mgr.h"
#include "interfaces/hot_keys.h"
#include "interfaces/long_nick.h"
#include "interfaces/self_stock.h"
#include "interfaces/stock.h"
#include "interfaces/stock_reference.h"
#include "shared/base_data.h"
#include "testing/stubs/fake_chat_sessions.h"
#include "testing/ui/chat_fakes.h"
#include "testing/ui/fake_dialogs.h"
#include "testing/ui/ui_core.h"
#include "testing/ui/ui_state.h"

using namespace Qt::StringLiterals;
using testing_ui::ChatState;
using testing_ui::State;

namespace {

// 0x80070490 is Win32 error 0x490 (1168, element not found) wrapped in an HRESULT.
constexpr HRESULT kNotFound = HResult(0x80070490);

// Looks a service up by its interface type alone, so some component of the core must list that
// interface. The tests assert the pointer before they use it.
template <typename I>
ComPtr<I> service(testing_ui::UiCore& core) {
  return core.core().service<I>();
}

// The result code is dropped, so a 0 from here does not prove that the field exists. Checks for an
// absent field call the getter directly and test its result.
DWORD dwordOf(IBaseData* data, const char16_t* name) {
  DWORD value = 0;
  (void)data->GetDword(name, &value);
  return value;
}

UINT countOf(IBaseArray* array) {
  UINT count = 0;
  (void)array->GetCount(&count);
  return count;
}

QString strOf(IBaseData* data, const char16_t* name) {
  BStr value;
  (void)data->GetStr(name, value.Put());
  return value.ToQString();
}

// Sessions are keyed by number and type together, so 10001 as a buddy session and 10001 as a
// temporary one are different entries.
TEST(UiFakesTest, ChatSessionsHandOutTheSetSessionsAndRecordTheRequests) {
  testing_ui::UiCore core;
  ASSERT_TRUE(core.ready());
  auto sessions = service<IChatSessionMgr>(core);
  ASSERT_TRUE(sessions);
  auto session = testing_stubs::FakeChatSession::Make();
  // Set after UiCore is built, because its constructor empties the shared state. This is the only
  // key that has a session.
  State().chatSessions->open[{10001, kChatSessionBuddy}] = ComPtr<IChatSession>(session.get());

  ComPtr<IChatSession> opened;
  EXPECT_EQ(sessions->OpenSession(10001, kChatSessionBuddy, nullptr, opened.Put()), S_OK);
  EXPECT_EQ(opened.get(), session.get());
  ComPtr<IChatSession> unknown;
  // An unknown session still answers S_OK but hands out null, so callers must test the pointer and
  // not just the result.
  EXPECT_EQ(sessions->OpenSession(10002, kChatSessionTemp, nullptr, unknown.Put()), S_OK);
  EXPECT_FALSE(unknown);
  ComPtr<IChatSession> found;
  EXPECT_EQ(sessions->FindSession(10001, kChatSessionBuddy, found.Put()), S_OK);
  EXPECT_EQ(found.get(), session.get());
  // found still holds the session of the previous look-up here; after the failed one it must be
  // empty, not stale.
  EXPECT_EQ(sessions->FindSession(10001, kChatSessionTemp, found.Put()), E_FAIL);
  EXPECT_FALSE(found);
  int count = 0;
  EXPECT_EQ(sessions->GetSessionCount(&count), S_OK);
  EXPECT_EQ(count, 1);

  EXPECT_EQ(sessions->RemoveSession(10001, kChatSessionBuddy), S_OK);
  // The first call took the entry out, so the second has nothing to remove and says so with its
  // own code, unlike FindSession, which answers E_FAIL.
  EXPECT_EQ(sessions->RemoveSession(10001, kChatSessionBuddy), kNotFound);
  EXPECT_EQ(sessions->FindSession(10001, kChatSessionBuddy, found.Put()), E_FAIL);

  // Unsuccessful requests are logged too: two opens, three finds (a hit, a wrong type, one after
  // removal) and two removals, the second of which failed.
  ASSERT_EQ(State().chatSessions->opened.size(), 2u);
  EXPECT_EQ(State().chatSessions->opened[1].first, 10002u);
  ASSERT_EQ(State().chatSessions->found.size(), 3u);
  EXPECT_EQ(State().chatSessions->found[1].second, kChatSessionTemp);
  ASSERT_EQ(State().chatSessions->removed.size(), 2u);
}

TEST(UiFakesTest, ChatSessionsAnswerTheLastWindowAndTheStockCodesAsSet) {
  testing_ui::UiCore core;
  auto sessions = service<IChatSessionMgr>(core);
  ASSERT_TRUE(sessions);
  RECT rect{1, 2, 3, 4};
  // No answer has been set yet, and the default is failure; setting a rectangle without also
  // setting lastWindowRectAnswer would not be enough for a caller that checks the result.
  EXPECT_EQ(sessions->GetLastWindowRect(&rect), E_FAIL);
  State().chatSessions->lastWindowRectAnswer = S_OK;
  State().chatSessions->lastWindowRect = {10, 20, 650, 560};
  EXPECT_EQ(sessions->GetLastWindowRect(&rect), S_OK);
  EXPECT_EQ(rect.left, 10);
  EXPECT_EQ(rect.bottom, 560);

  ComPtr<IBaseArray> codes;
  // Nothing is parsed here: the reply is the preset array whatever the text is, so with none set
  // the call succeeds and gives null.
  EXPECT_EQ(sessions->ParseStockCodes(BStr(u"600000"_s).get(), codes.Put()), S_OK);
  EXPECT_FALSE(codes);
  State().chatSessions->stockCodes = testing_ui::NewArray();
  EXPECT_EQ(sessions->ParseStockCodes(BStr(u"a 600000 b"_s).get(), codes.Put()), S_OK);
  // Comparing pointers shows that the very array set by the test is handed out, not a copy.
  EXPECT_EQ(codes.get(), State().chatSessions->stockCodes.get());
  EXPECT_EQ(State().chatSessions->parsedTexts, (std::vector<QString>{u"600000"_s, u"a 600000 b"_s}));
}

TEST(UiFakesTest, GroupsCarryTheSetInformationAndRolesAndRecordTheirChanges) {
  testing_ui::UiCore core;
  testing_ui::UiState::Group group;
  group.name = u"Morning Market"_s;
  group.members = {10000, 10001, 10002};
  group.receiveMsgType = 4;
  group.notice = u"Open at nine"_s;
  group.admins = {10001};
  group.owner = 10002;
  State().groups[50001] = group;
  // The braces fill name, memberFlag, permission and members in declaration order. The optional
  // values stay unset, so the information object must lack those fields.
  State().groups[50002] = {u"Plain"_s, 0, 0, {10000}};

  auto groups = service<IGroupMgr>(core);
  ASSERT_TRUE(groups);
  ComPtr<IGroup> object;
  ASSERT_EQ(groups->GetGroup(50001, object.Put()), S_OK);
  ComPtr<IBaseData> info;
  ASSERT_EQ(object->GetInfo(info.Put()), S_OK);
  BYTE receive = 0;
  EXPECT_EQ(info->GetByte(u"cReceiveMsgType", &receive), S_OK);
  EXPECT_EQ(receive, 4);
  EXPECT_EQ(strOf(info.get(), u"strGroupGonggao"), u"Open at nine"_s);
  DWORD option = 0;
  EXPECT_TRUE(FAILED(info->GetDword(u"dwGroupOption", &option)));  // not set, not written

  struct RoleCase {
    DWORD uin;
    BOOL admin;
    BOOL owner;
  };
  // The roles are independent: 10002 is the owner but not in admins, and so reports admin FALSE.
  for (const RoleCase& c :
       {RoleCase{10000, FALSE, FALSE}, RoleCase{10001, TRUE, FALSE}, RoleCase{10002, FALSE, TRUE}}) {
    // 2 is neither TRUE nor FALSE, so an output that the call leaves unwritten fails the
    // comparison.
    BOOL admin = 2;
    BOOL owner = 2;
    EXPECT_EQ(object->GetMemberRole(c.uin, &admin, &owner), S_OK) << c.uin;
    EXPECT_EQ(admin, c.admin) << c.uin;
    EXPECT_EQ(owner, c.owner) << c.uin;
  }

  EXPECT_EQ(object->SetRecvMsgType(3), S_OK);
  EXPECT_EQ(object->QuitGroup(nullptr), S_OK);
  // Changes made through the IGroup object are logged in the map entry of the shared state; the
  // local group was only copied into it and does not see them.
  EXPECT_EQ(State().groups[50001].receiveTypes, std::vector<BYTE>{3});
  EXPECT_EQ(State().groups[50001].quits, 1);

  ComPtr<IGroup> plain;
  ASSERT_EQ(groups->GetGroup(50002, plain.Put()), S_OK);
  ComPtr<IBaseData> plainInfo;
  ASSERT_EQ(plain->GetInfo(plainInfo.Put()), S_OK);
  EXPECT_TRUE(FAILED(plainInfo->GetByte(u"cReceiveMsgType", &receive)));
  // Quitting 50001 must not be counted on another group.
  EXPECT_EQ(State().groups[50002].quits, 0);
}

TEST(UiFakesTest, DiscussionsAnswerTheSetRepliesAndKeepTheReceiveType) {
  testing_ui::UiCore core;
  State().discussions[70001] = {u"Tea break"_s, {10000, 10001}};
  // Set on the map entry before the look-up, so the object obtained below already has the failing
  // answer in place.
  State().discussions[70001].renameAnswer = E_FAIL;
  auto discussions = service<IDiscussMgr>(core);
  ASSERT_TRUE(discussions);
  ComPtr<IDiscuss> object;
  ASSERT_EQ(discussions->GetDiscuss(70001, object.Put()), S_OK);

  DWORD type = 9;
  EXPECT_EQ(object->GetMsgRecvType(&type), E_NOTIMPL);  // unset: cannot be read
  // A refused rename is recorded as well: "Lunch" appears in renames below although the call
  // returns E_FAIL.
  EXPECT_EQ(object->Rename(BStr(u"Lunch"_s).get(), nullptr), E_FAIL);
  EXPECT_EQ(object->Quit(nullptr), S_OK);
  EXPECT_EQ(object->SetMsgRecvType(2), S_OK);
  EXPECT_EQ(State().discussions[70001].renames, std::vector<QString>{u"Lunch"_s});
  EXPECT_EQ(State().discussions[70001].quits, 1);
  EXPECT_EQ(State().discussions[70001].receiveTypes, std::vector<DWORD>{2});

  // The written type is what the next look-up reads.
  ComPtr<IDiscuss> again;
  ASSERT_EQ(discussions->GetDiscuss(70001, again.Put()), S_OK);
  EXPECT_EQ(again->GetMsgRecvType(&type), S_OK);
  EXPECT_EQ(type, 2u);
}

class ChatFakesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(core.ready());
    // Keyed by stock index: 7 is market 1 with code 600000, 8 is market 2 with code 000001. The
    // table is filled here because building core resets the chat state.
    ChatState().stocks = {{7, {1, u"600000"_s, u"浦发银行"_s}}, {8, {2, u"000001"_s, u"平安银行"_s}}};
  }
  // googletest creates a new fixture object for each test, so every test starts with a fresh core.
  // 10000 is the user's own number.
  testing_ui::UiCore core{10000, {.extra = testing_ui::ChatFakeComponents()}};
};

TEST_F(ChatFakesTest, StockSearchReferenceAndSharedStocksAnswerFromTheStockTable) {
  auto searcher = service<IStockSearcher>(core);
  ASSERT_TRUE(searcher);
  ComPtr<IBaseArray> hits;
  ASSERT_EQ(searcher->SearchStock(BStr(u"000001"_s).get(), hits.Put()), S_OK);
  ASSERT_EQ(countOf(hits.get()), 1u);
  ComPtr<IBaseData> hit;
  ASSERT_EQ(hits->GetData(0, hit.Put()), S_OK);
  EXPECT_EQ(dwordOf(hit.get(), u"dwStockIndex"), 8u);
  EXPECT_EQ(searcher->SearchStock(BStr(u""_s).get(), hits.Put()), E_FAIL);
  EXPECT_EQ(ChatState().codeSearches, std::vector<QString>{u"000001"_s});

  auto reference = service<IStockReference>(core);
  ASSERT_TRUE(reference);
  auto key = testing_ui::NewData();
  // The key is written into an object that the caller supplies, whereas GetStkRefData below hands
  // one out.
  ASSERT_EQ(reference->GetStockKey(7, key.get()), S_OK);
  EXPECT_EQ(dwordOf(key.get(), u"dwMarketType"), 1u);
  EXPECT_EQ(strOf(key.get(), u"strStockCode"), u"600000"_s);
  DWORD index = 0;
  EXPECT_EQ(reference->GetStockIndex(testing_ui::StockKey(2, u"000001"_s).get(), &index), S_OK);
  EXPECT_EQ(index, 8u);
  // Market and code form the key together: 000001 exists under market 2 only, so asking for it in
  // market 1 must miss.
  EXPECT_EQ(reference->GetStockIndex(testing_ui::StockKey(1, u"000001"_s).get(), &index), E_FAIL);
  ComPtr<IBaseData> record;
  ASSERT_EQ(reference->GetStkRefData(8, record.Put()), S_OK);
  EXPECT_EQ(strOf(record.get(), u"strStockName"), u"平安银行"_s);
  // The table has indexes 7 and 8 only.
  EXPECT_EQ(reference->GetStkRefData(9, record.Put()), E_FAIL);

  auto same = service<ISameSelfStk>(core);
  ASSERT_TRUE(same);
  ComPtr<IBaseArray> keys;
  // A contact without an entry is reported as not found, which differs from success with an empty
  // list.
  EXPECT_EQ(same->GetSameSelfStk(10001, keys.Put()), kNotFound);
  // The state lists stock indexes, and the service turns them into keys in the given order: 8
  // comes first, so the first key is 000001 although 7 is the lower index.
  ChatState().sameStocks[10001] = {8, 7};
  ASSERT_EQ(same->GetSameSelfStk(10001, keys.Put()), S_OK);
  ASSERT_EQ(countOf(keys.get()), 2u);
  ComPtr<IBaseData> first;
  ASSERT_EQ(keys->GetData(0, first.Put()), S_OK);
  EXPECT_EQ(strOf(first.get(), u"strStockCode"), u"000001"_s);
  EXPECT_EQ(same->UpdateSameSelfStk(10001, nullptr), S_OK);
  EXPECT_EQ(ChatState().sameStockUpdates, std::vector<DWORD>{10001});
}

TEST_F(ChatFakesTest, MarketAnswersTheSetQuotesAndRecordsSubscriptions) {
  auto market = service<IStockMarket>(core);
  ASSERT_TRUE(market);
  ComPtr<IBaseData> data;
  EXPECT_EQ(market->GetMarketData(7, data.Put()), kNotFound);
  // 3,000,000,000 is above the signed 32-bit maximum of 2,147,483,647, so this price checks that
  // the field stays unsigned. The change of -50 needs the signed getter.
  ChatState().quotes[7] = {3'000'000'000u, -50, -15};
  // A default quote exists but has a zero price; a stock with no quote at all gives kNotFound
  // instead.
  ChatState().quotes[8] = {};
  ASSERT_EQ(market->GetMarketData(7, data.Put()), S_OK);
  EXPECT_EQ(dwordOf(data.get(), u"dwLastPx"), 3'000'000'000u);
  INT decline = 0;
  EXPECT_EQ(data->GetInt(u"nUpDecline", &decline), S_OK);
  EXPECT_EQ(decline, -50);
  // Starts as the opposite of the expected answer, so the call must write it. The FALSE it leaves
  // serves the same purpose for the TRUE case that follows.
  BOOL zero = TRUE;
  EXPECT_EQ(market->IsLastPxZero(data.get(), &zero), S_OK);
  EXPECT_FALSE(zero);
  ASSERT_EQ(market->GetMarketData(8, data.Put()), S_OK);
  EXPECT_EQ(market->IsLastPxZero(data.get(), &zero), S_OK);
  EXPECT_TRUE(zero);
  // Data without a last price is an error, not a price of zero.
  EXPECT_EQ(market->IsLastPxZero(testing_ui::NewData().get(), &zero), E_FAIL);

  EXPECT_EQ(market->SubscribeStock(7, TRUE), S_OK);
  EXPECT_EQ(market->CommitSubscription(), S_OK);
  EXPECT_EQ(ChatState().subscriptions, (std::vector<std::pair<DWORD, BOOL>>{{7, TRUE}}));
  EXPECT_EQ(ChatState().commits, 1);
}

TEST_F(ChatFakesTest, OwnStocksAnswerFolderMembershipAndTheSetAddResult) {
  auto stocks = service<ISelfStockMgr>(core);
  ASSERT_TRUE(stocks);
  // One stock, with folder 1 and market 1. The checks below change first the folder and then the
  // market, and each change alone must turn the answer to S_FALSE.
  ChatState().folderStocks = {{1, 1, u"600000"_s}};
  EXPECT_EQ(stocks->IsStockInFolder(1, testing_ui::StockKey(1, u"600000"_s).get()), S_OK);
  // S_FALSE is a success code, so SUCCEEDED() also holds for a stock outside the folder; callers
  // have to compare with S_OK.
  EXPECT_EQ(stocks->IsStockInFolder(2, testing_ui::StockKey(1, u"600000"_s).get()), S_FALSE);
  EXPECT_EQ(stocks->IsStockInFolder(1, testing_ui::StockKey(2, u"600000"_s).get()), S_FALSE);

  // The top bit makes this a failure code. It must come back unchanged, and the attempt is still
  // recorded in added.
  ChatState().addAnswer = HResult(0xE0630002);
  EXPECT_EQ(stocks->AddSelfStock(testing_ui::StockKey(2, u"000001"_s).get(), 1, nullptr), HResult(0xE0630002));
  ASSERT_EQ(ChatState().added.size(), 1u);
  EXPECT_EQ(ChatState().added[0].market, 2u);
  EXPECT_EQ(ChatState().added[0].code, u"000001"_s);
  EXPECT_EQ(ChatState().added[0].folder, 1u);
}

TEST_F(ChatFakesTest, LongNicknamesAnswerTheSetTextsAndRecordUpdates) {
  auto nicks = service<ILongNickName>(core);
  ASSERT_TRUE(nicks);
  ChatState().longNicks[10001] = u"Buy low"_s;
  ComPtr<IBaseData> record;
  ASSERT_EQ(nicks->GetLongNickInfo(10001, record.Put()), S_OK);
  EXPECT_EQ(strOf(record.get(), u"strLongNickname"), u"Buy low"_s);
  // Unlike a blank text, a contact with no entry makes the call fail.
  EXPECT_EQ(nicks->GetLongNickInfo(10002, record.Put()), E_FAIL);
  auto uins = testing_ui::NewArray();
  (void)uins->AddDword(10001);
  (void)uins->AddDword(10002);
  EXPECT_EQ(nicks->UpdateLongNicks(uins.get(), nullptr), S_OK);
  // Each call adds one inner list, so this is one request for two numbers, not two requests for
  // one.
  EXPECT_EQ(ChatState().longNickUpdates, (std::vector<std::vector<DWORD>>{{10001, 10002}}));
}

TEST_F(ChatFakesTest, HotKeysAnswerByName) {
  auto keys = service<IHotKeyMgr>(core);
  ASSERT_TRUE(keys);
  // The values are the default flag, the modifiers and the key. The outputs below start at TRUE, 0
  // and 0, so matching results can only come from this entry.
  ChatState().hotKeys[u"Camera"_s] = {FALSE, 6, 'A'};
  BOOL usesDefault = TRUE;
  DWORD modifiers = 0;
  DWORD key = 0;
  EXPECT_EQ(keys->GetHotKey(BStr(u"Camera"_s).get(), &usesDefault, &modifiers, &key), S_OK);
  EXPECT_FALSE(usesDefault);
  EXPECT_EQ(modifiers, 6u);
  EXPECT_EQ(key, DWORD('A'));
  // PickUpMsg has no entry, and an unknown name is treated as a bad argument.
  EXPECT_EQ(keys->GetHotKey(BStr(u"PickUpMsg"_s).get(), &usesDefault, &modifiers, &key), E_INVALIDARG);
}

TEST(FakeDialogsTest, FontChoiceMergesIntoTheStartFormatAndCancelKeepsIt) {
  testing_ui::FakeDialogs dialogs;
  QTextCharFormat format;
  format.setForeground(QColor(Qt::red));
  format.setFontPointSize(10);
  // With fontAnswer unset the dialog counts as cancelled. Calling through InstalledDialogService
  // also shows that the constructor put the fake in place.
  EXPECT_FALSE(port::ui::InstalledDialogService().RunFontDialog(nullptr, format));
  EXPECT_EQ(format.fontPointSize(), 10);

  QTextCharFormat chosen;
  chosen.setFontPointSize(14);
  chosen.setFontItalic(true);
  dialogs.fontAnswer = chosen;
  EXPECT_TRUE(port::ui::InstalledDialogService().RunFontDialog(nullptr, format));
  EXPECT_EQ(format.fontPointSize(), 14);
  EXPECT_TRUE(format.fontItalic());
  EXPECT_EQ(format.foreground().color(), QColor(Qt::red));  // what the dialog did not choose stays
  ASSERT_EQ(dialogs.requests.size(), 2u);
  // The request took a copy of the format before the merge, so it shows 10 points while format
  // itself now has 14.
  EXPECT_EQ(dialogs.requests[1].startFormat.fontPointSize(), 10);
}

}  // namespace
