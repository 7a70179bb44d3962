// The exported helpers: chat sessions, stock texts over a table of quotes, the hot stock
// pick, the message box, the exit state, the settings pages' small helpers and the module's
// data copy helper.
#include <gtest/gtest.h>

#include <QDateTime>

#include "frame/chat_helpers.h"
#include "frame/exit_flow.h"
#include "frame/settings_helpers.h"
#include "frame/shell_helpers.h"
#include "frame/stock_helpers.h"
#include "frame_fakes.h"
#include "interfaces/msg_chain.h"
#include "interfaces/msg_pack.h"
#include "interfaces/stock_reference.h"
#include "port/module.h"
#include "sundrix/app_util.h"
#include "testing/stubs/fake_chains.h"
#include "testing/stubs/fake_chat_sessions.h"
#include "testing/stubs/fake_stock_market.h"
#include "testing/stubs/fake_stock_reference.h"

namespace {

using namespace frame_fakes;
namespace chat = sundrix::chat;
namespace stock = sundrix::stock;

// ---- chat sessions ----

using testing_stubs::FakeChatSession;
using testing_stubs::FakeChatSessions;

// One chat session is open here, for uin 20 under the buddy kind, and the signed-in user is 10000.
// Session look-ups and the commands that reach the session land in one journal, so a test can
// check both what happened and in which order.
struct ChatFixture : ::testing::Test {
  ChatFixture() {
    services.add<IChatSessionMgr>(sessions.get());
    // These relation types decide the session kinds expected below: 1 and 2 lead to kind 0, 3
    // leads to kind 2, and a uin not listed has relation 0, which also leads to kind 2.
    services.relations = {{20, 1}, {21, 2}, {22, 3}};
    sessions->onOpen = [this](DWORD key, LONG kind) { journal.append(u"sessions.Open(%1,%2)"_s.arg(key).arg(kind)); };
    // The tests only compare this handle; no window stands behind it.
    session = FakeChatSession::Make(reinterpret_cast<HWND>(0x1234));
    session->onAction = [this](int action) { journal.append(u"session.DoAction(%1)"_s.arg(action)); };
    // The key is the uin together with the kind, so uin 20 asked for as a temporary or group chat
    // counts as not open.
    sessions->open[{20, kChatSessionBuddy}] = session;
    // The relation look-up inside the environment points back at services, which therefore has to
    // stay alive as long as the environment is used. The declaration order of the members sees to
    // that.
    environment = services.environment(10000);
  }
  Journal journal;
  FakeServices services;
  ComPtr<FakeChatSessions> sessions = FakeChatSessions::Make();
  ComPtr<FakeChatSession> session;
  sundrix::ModuleEnvironment environment;
};

// The window and the state carry the same value, once as a handle and once as a number. A wrong
// kind, a uin without a session and a missing session manager all give null or 0 and not an error.
TEST_F(ChatFixture, OpenSessionsAnswerWithTheirWindowAndOthersWithNothing) {
  EXPECT_EQ(chat::SessionWindow(environment, 20, kChatSessionBuddy), reinterpret_cast<HWND>(0x1234));
  EXPECT_EQ(chat::SessionState(environment, 20, kChatSessionBuddy), DWORD_PTR(0x1234));
  EXPECT_EQ(chat::SessionWindow(environment, 20, kChatSessionTemp), nullptr);
  EXPECT_EQ(chat::SessionState(environment, 21, kChatSessionBuddy), DWORD_PTR(0));
  FakeServices none;
  EXPECT_EQ(chat::SessionWindow(none.environment(), 20, kChatSessionBuddy), nullptr);
}

// Five calls leave four entries, because uin 10000 equals the signed-in user and is dropped before
// the session manager is asked. The relation of uin 99 is unknown, yet a session still opens, with
// kind 2.
TEST_F(ChatFixture, ContactSessionsTakeTheirKindFromTheRelationAndSkipTheOwnUin) {
  chat::OpenContactSession(environment, 20, nullptr);
  chat::OpenContactSession(environment, 21, nullptr);
  chat::OpenContactSession(environment, 22, nullptr);
  chat::OpenContactSession(environment, 99, nullptr);
  chat::OpenContactSession(environment, 10000, nullptr);  // the signed-in user
  EXPECT_EQ(journal, (Journal{u"sessions.Open(20,0)"_s, u"sessions.Open(21,0)"_s, u"sessions.Open(22,2)"_s,
                              u"sessions.Open(99,2)"_s}));
}

TEST_F(ChatFixture, PacksAndTipsReachTheSessionAsItsCommands) {
  // The message pack comes from the real libCommon library, which must lie in the program folder;
  // the test stops here if it cannot be loaded.
  const auto common = port::Module::Load(port::ProgramFolder() + u"/libCommon.so"_s);
  ASSERT_TRUE(common);
  ComPtr<IIMMsgPack> pack;
  ASSERT_EQ(common->CreateInstance(CLSID_MsgPack, uuidof<IIMMsgPack>(), pack.PutVoid()), S_OK);
  // The pack has no font set by the test. The helper must put one in before it shows the pack,
  // which the font checks further down read back from the same pack.
  chat::SetFontAndShow(environment, 20, pack.get());
  // Action 102 brings a pack, wrapped in a parameter object under "iMsgPack". Action 101, used for
  // the tip below, takes the tip itself as its parameter.
  ASSERT_EQ(journal, (Journal{u"session.DoAction(102)"_s}));
  ComPtr<IIMMsgPack> shown;
  ASSERT_EQ(session->lastParam->GetUnknown(u"iMsgPack", uuidof<IIMMsgPack>(), shown.PutVoid()), S_OK);
  // Equal pointers show that the session received this very pack and not a copy.
  EXPECT_EQ(shown.get(), pack.get());
  ComPtr<IBaseData> font;
  ASSERT_EQ(pack->GetFont(font.Put()), S_OK);
  QString fontName;
  EXPECT_TRUE(BaseData::GetStr(font.get(), u"strFontName", fontName));
  EXPECT_EQ(fontName, u"宋体"_s);
  BYTE size = 0;
  EXPECT_EQ(font->GetByte(u"cSize", &size), S_OK);
  EXPECT_EQ(size, 10);

  ComPtr<IBaseData> tip;
  ASSERT_TRUE(BaseData::CreateData(tip.Put()));
  // ContactKind turns relation 1 of uin 20 into the buddy kind, which is the kind the open session
  // is stored under.
  chat::Notify(environment, 20, chat::ContactKind(environment, 20), tip.get());
  EXPECT_EQ(journal.last(), u"session.DoAction(101)"_s);
  EXPECT_EQ(session->lastParam.get(), tip.get());

  journal.clear();
  chat::Notify(environment, 22, chat::ContactKind(environment, 22), tip.get());  // no session: nothing
  // Uin 20 has an open session, but not of the group kind, so the pack is dropped without a
  // command.
  chat::ShowPack(environment, 20, kChatSessionGroup, pack.get());
  EXPECT_TRUE(journal.isEmpty());
}

using testing_stubs::FakeChains;

// Main type and key have to belong to the same entry, and case counts: "buddy" with "300" mixes
// two entries and fails, as does "Buddy" with "10001". The sub type plays no part in the question.
// Without a chain manager the answer is simply no.
TEST(ChatChains, AnEntryIsFoundByExactMainTypeAndKey) {
  FakeServices services;
  auto chains = FakeChains::Make();
  chains->add(u"buddy"_s, u"sub"_s, u"10001"_s);
  chains->add(u"group"_s, u"sub"_s, u"300"_s);
  services.add<IIMMsgChainMgr>(chains.get());
  const auto environment = services.environment();
  EXPECT_TRUE(chat::HasChain(environment, u"buddy"_s, u"10001"_s));
  EXPECT_TRUE(chat::HasChain(environment, u"group"_s, u"300"_s));
  EXPECT_FALSE(chat::HasChain(environment, u"Buddy"_s, u"10001"_s));
  EXPECT_FALSE(chat::HasChain(environment, u"buddy"_s, u"300"_s));
  FakeServices none;
  EXPECT_FALSE(chat::HasChain(none.environment(), u"buddy"_s, u"10001"_s));
}

// ---- stock texts ----

using testing_stubs::FakeStockMarket;
using testing_stubs::FakeStockReference;

// Stocks by code: "600000" (market type 0x1101) with a quote, "510050" (0x1108) with a quote,
// "000300" (0x1100, an index) with a quote, "600001" known without a quote, "600002" with an
// empty quote. Keys name them by code alone; stock i closed at i yuan.
ComPtr<FakeStockReference> QuotedReference() {
  auto reference = FakeStockReference::Make();
  // StockKey below gives each key market type 0x1101, so "510050" and "000300" can only be found
  // when the match ignores the market type.
  reference->keyMatch = FakeStockReference::KeyMatch::Code;
  reference->Add(1, {0x1101, u"600000"_s, u"浦发银行"_s});
  reference->Add(2, {0x1108, u"510050"_s, u"上证50ETF"_s});
  reference->Add(3, {0x1100, u"000300"_s, u"沪深300"_s});
  reference->Add(4, {0x1101, u"600001"_s, u"邯郸钢铁"_s});
  reference->Add(5, {0x1101, u"600002"_s, u"齐鲁石化"_s});
  // Prices are held in thousandths of a yuan, so index 1 closes at 1000, which is 1 yuan.
  for (DWORD index = 1; index <= 5; ++index) reference->preClose[index] = index * 1000;
  return reference;
}

// The index given to Quote is the one the stock has in QuotedReference. Prices and the change
// value are thousandths, so 10126 shows as 10.13 and -126 as -0.13. The percentages and the volume
// ratio are hundredths, so -123 shows as -1.23%, 345 as 3.45% and 1567 as 15.67. Stock 4 gets no
// quote at all, while stock 5 gets an empty one.
ComPtr<FakeStockMarket> QuotingMarket() {
  auto market = FakeStockMarket::Make();
  for (DWORD index = 1; index <= 3; ++index) {
    IBaseData* quote = market->Quote(index);
    quote->SetDword(u"dwHighPx", 10250);
    quote->SetDword(u"dwLowPx", 9874);
    quote->SetDword(u"dwLastPx", 10126);
    quote->SetDword(u"dwAveragePx", 10060);
    quote->SetInt(u"nUpDecline", -123);
    quote->SetInt(u"nUpDownValue", -126);
    quote->SetDword(u"dwTurnoverRate", 345);
    quote->SetInt(u"nVolumeRatio", 1567);
  }
  (void)market->Quote(5);  // no last price
  return market;
}

// A key holds just the market type and the code, so any name in the resulting texts must come from
// the reference or fall back to the code.
ComPtr<IBaseData> StockKey(const QString& code) {
  ComPtr<IBaseData> key;
  EXPECT_TRUE(BaseData::CreateData(key.Put()));
  key->SetDword(u"dwMarketType", 0x1101);
  key->SetStr(u"strStockCode", BaseData::Wide(code));
  return key;
}

TEST(StockShowText, FillsWhatTheReferenceAndTheQuoteGive) {
  Journal journal;
  FakeServices services;
  auto centre = FakeStockCentre::Make(&journal);
  // The fake centre starts offline, so it is switched online here; initDone is already TRUE from
  // the start.
  centre->offline = FALSE;
  services.add<IStockCenter>(centre.get());
  services.add<IStockReference>(QuotedReference().get());
  services.add<IStockMarket>(QuotingMarket().get());
  const auto environment = services.environment();
  const QString dash = QString::fromUtf16(stock::kNoValue);

  // One row gives the key's code, the expected return value and the expected texts. A dash as
  // lastPrice also marks the row as unquoted, and the checks on the change, high and low texts
  // follow from that.
  struct Case {
    QString code;
    BOOL result;
    QString name;
    QString lastPrice;  // also the high/low/change-value texts follow the quote
    QString turnover;
    QString volumeRatio;
    QString average;
  };
  // The first two rows have identical quotes and differ by market type: 0x1108 shows the volume
  // ratio and the average with three decimals (15.670 and 10.060), 0x1101 with two. The last price
  // keeps two decimals in both.
  const Case cases[] = {
      {u"600000"_s, TRUE, u"浦发银行"_s, u"10.13"_s, u"3.45%"_s, u"15.67"_s, u"10.06"_s},
      {u"510050"_s, TRUE, u"上证50ETF"_s, u"10.13"_s, u"3.45%"_s, u"15.670"_s, u"10.060"_s},
      {u"000300"_s, TRUE, u"沪深300"_s, u"10.13"_s, dash, dash, dash},  // market kind 0: no turnover texts
      {u"600001"_s, FALSE, u"邯郸钢铁"_s, dash, dash, dash, dash},      // no quote to be had
      {u"600002"_s, TRUE, u"齐鲁石化"_s, dash, dash, dash, dash},       // a quote without a last price
      {u"999999"_s, TRUE, u"999999"_s, dash, dash, dash, dash},         // unknown: the name is the code
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code.toStdString());
    stock::ShowText text;
    // The result does not tell whether prices were filled in. An unknown code and an empty quote
    // both return TRUE with dashes, and FALSE comes only for the known stock whose quote cannot be
    // had.
    EXPECT_EQ(stock::ShowTextOf(environment, StockKey(c.code).get(), text), c.result);
    EXPECT_EQ(text.code, c.code);
    EXPECT_EQ(text.name, c.name);
    EXPECT_EQ(text.lastPriceText, c.lastPrice);
    EXPECT_EQ(text.turnoverRateText, c.turnover);
    EXPECT_EQ(text.volumeRatioText, c.volumeRatio);
    EXPECT_EQ(text.averagePriceText, c.average);
    const bool quoted = c.lastPrice != dash;
    EXPECT_EQ(text.changePercentText, quoted ? u"-1.23%"_s : dash);
    EXPECT_EQ(text.changeValueText, quoted ? u"-0.13"_s : dash);
    EXPECT_EQ(text.highText, quoted ? u"10.25"_s : dash);
    EXPECT_EQ(text.lowText, quoted ? u"9.87"_s : dash);
    // These two stay raw numbers in thousandths, beside the rounded texts, and are 0 when there is
    // no price.
    EXPECT_EQ(text.lastPrice, quoted ? 10126u : 0u);
    EXPECT_EQ(text.changeValue, quoted ? -126 : 0);
  }

  stock::ShowText text;
  ASSERT_EQ(stock::ShowTextOf(environment, StockKey(u"600000"_s).get(), text), TRUE);
  // The reference here is the previous close of stock 1, so the difference is 9060 in thousandths.
  EXPECT_EQ(text.averageMinusReference, 10060 - 1000);

  // While the stock centre cannot quote, only name and code are filled.
  centre->initDone = FALSE;
  // The text object still holds the quote from the call above, so the dash checked below also
  // proves that old prices are cleared and not left standing.
  EXPECT_EQ(stock::ShowTextOf(environment, StockKey(u"600000"_s).get(), text), FALSE);
  EXPECT_EQ(text.name, u"浦发银行"_s);
  EXPECT_EQ(text.lastPriceText, dash);

  // Without a stock object everything stays empty, and the caller's name is kept.
  QString name = u"kept"_s, last, percent, turnover, ratio, average, code, change, high, low;
  // The numbers start at 9 so that the zeros checked below can only come from the call.
  DWORD lastPrice = 9;
  LONG changeValue = 9, difference = 9;
  // A null stock object is no failure here: the call returns TRUE, writes dashes and zeros, and
  // leaves the name alone.
  EXPECT_EQ(StkAppUtil::GetStkShowText(nullptr, name, last, percent, lastPrice, changeValue, turnover, ratio, average,
                                       difference, code, change, high, low),
            TRUE);
  EXPECT_EQ(name, u"kept"_s);
  EXPECT_EQ(last, dash);
  EXPECT_EQ(code, dash);
  EXPECT_EQ(lastPrice, 0u);
  EXPECT_EQ(difference, 0);
}

// The random number is first reduced modulo 5 and then modulo the number of entries if there are
// fewer than five. A longer ranking is read from its fifth entry from the end onwards: with 12
// entries and random 9 the pick is 7 + 4, so "S11".
TEST(HotStock, PicksFromTheLastFiveEntriesOfTheRanking) {
  Journal journal;
  FakeServices services;
  auto ranking = FakeRanking::Make(&journal);
  services.add<ISelfStkRank>(ranking.get());
  const auto environment = services.environment();

  struct Case {
    int count;
    int random;
    QString picked;
  };
  const Case cases[] = {
      {3, 0, u"S0"_s}, {3, 4, u"S1"_s}, {3, 32767, u"S2"_s},                     // (random mod 5) mod 3
      {1, 3, u"S0"_s}, {5, 4, u"S4"_s}, {12, 0, u"S7"_s},    {12, 9, u"S11"_s},  // one of indexes 7 to 11
  };
  for (const Case& c : cases) {
    // Filling replaces the whole list, so no row sees entries of the row before.
    ranking->fill(c.count);
    ComPtr<IBaseData> picked;
    ASSERT_EQ(stock::PickHotStock(environment, c.random, picked.Put()), S_OK) << c.count << " " << c.random;
    QString code;
    EXPECT_TRUE(BaseData::GetStr(picked.get(), u"strStockCode", code));
    EXPECT_EQ(code, c.picked) << c.count << " " << c.random;
  }

  ComPtr<IBaseData> held;
  ASSERT_TRUE(BaseData::CreateData(held.Put()));
  // This is a plain copy of the pointer, and held stays the owner. The helper must refuse an out
  // pointer that is already filled, since writing to it would lose the object.
  IBaseData* filled = held.get();
  EXPECT_EQ(stock::PickHotStock(environment, 1, &filled), E_FAIL);  // already holds an object
  EXPECT_EQ(stock::PickHotStock(environment, 1, nullptr), E_FAIL);
  // An empty ranking and a missing ranking service give the same error code, which differs from
  // the E_FAIL for a bad out pointer.
  ranking->fill(0);
  ComPtr<IBaseData> none;
  EXPECT_EQ(stock::PickHotStock(environment, 1, none.Put()), HResult(0x80070490));
  FakeServices empty;
  EXPECT_EQ(stock::PickHotStock(empty.environment(), 1, none.Put()), HResult(0x80070490));
}

// ---- message box, exit state, settings helpers ----

TEST(MessageBox, StylesChooseTheBoxKindAndOthersShowAnOkBox) {
  Journal journal;
  FakeServices services;
  auto homedeck = FakeHomedeck::Make(&journal);
  services.add<IHomedeckMgr>(homedeck.get());
  const auto environment = services.environment();
  EXPECT_EQ(sundrix::shell::MessageBox(environment, u"text"_s, u"caption"_s, 0), S_OK);
  EXPECT_EQ(sundrix::shell::MessageBox(environment, u"text"_s, u"caption"_s, 4), S_OK);
  // The fake still records the call when told to fail, so the third journal entry is expected
  // although the result is E_FAIL.
  homedeck->answers[u"ShowMessageBox"_s] = E_FAIL;  // declined: the box's answer is passed on
  EXPECT_EQ(sundrix::shell::MessageBox(environment, u"text"_s, u"caption"_s, 1), E_FAIL);
  EXPECT_EQ(journal,
            (Journal{u"homedeck.ShowMessageBox(caption,text,1)"_s, u"homedeck.ShowMessageBox(caption,text,2)"_s,
                     u"homedeck.ShowMessageBox(caption,text,1)"_s}));
  FakeServices none;
  EXPECT_EQ(sundrix::shell::MessageBox(none.environment(), u"text"_s, u"caption"_s, 0), E_FAIL);
}

// A missing exit flow counts as exiting, so a caller gets 1 both after Exit and when there is no
// flow to ask. Only a flow that is present and has not begun to exit gives 0.
TEST(ExitState, IsTheFlowsFlagOrOneWithoutTheFlow) {
  FakeServices none;
  EXPECT_EQ(sundrix::shell::ExitState(none.environment()), 1u);

  FakeServices services;
  auto flow = sundrix::CExitFlow::Make();
  FakeServices flowServices;
  auto flowEnvironment = flowServices.environment();
  // Exit ends by posting a quit, which an empty function absorbs here so that the test's own
  // message loop is not told to stop.
  flowEnvironment.postQuit = [] {};
  flow->SetEnvironment(flowEnvironment);
  services.add<IExitFlow>(flow.get());
  EXPECT_EQ(sundrix::shell::ExitState(services.environment()), 0u);
  ASSERT_EQ(flow->Exit(), S_OK);
  EXPECT_EQ(sundrix::shell::ExitState(services.environment()), 1u);
}

// The cycle of twelve starts at 1900: 1911 is its last animal, 1912 starts again, and 2024 is 124
// years on, with 124 mod 12 = 4 giving the fifth animal. Years before 1900 give an empty text.
TEST(SettingsHelpers, ZodiacAndYear) {
  const std::pair<int, QString> zodiac[] = {
      {1900, u"鼠"_s}, {1911, u"猪"_s}, {1912, u"鼠"_s}, {2024, u"龙"_s}, {1899, QString()}};
  for (const auto& [year, animal] : zodiac) EXPECT_EQ(sundrix::ZodiacText(year), animal) << year;
  // Midday in July is far from both ends of the year, so no time zone can move the moment into
  // another year.
  EXPECT_EQ(sundrix::YearOfTime(QDateTime(QDate(2001, 7, 1), QTime(12, 0)).toSecsSinceEpoch()), 2001);
}

// Assigning returns the destination itself, and setting a value returns the new key code while the
// modifiers stay as they were.
TEST(HotKeyRecord, AssignAndSetValue) {
  HotKeyInfo source{2, 0x41};
  HotKeyInfo destination;
  EXPECT_EQ(&HotKeyInfoAssign(destination, source), &destination);
  EXPECT_EQ(destination.modifiers, 2u);
  EXPECT_EQ(destination.virtualKey, 0x41u);
  EXPECT_EQ(HotKeyInfoSetValue(destination, 0x5A), 0x5Au);
  EXPECT_EQ(destination.virtualKey, 0x5Au);
  EXPECT_EQ(destination.modifiers, 2u);
}

TEST(DataCopyField, CopiesOneValueKeepingItsType) {
  ComPtr<IBaseData> source, target;
  ASSERT_TRUE(BaseData::CreateData(source.Put()));
  ASSERT_TRUE(BaseData::CreateData(target.Put()));
  source->SetWord(u"wPort", 8000);
  source->SetStr(u"strName", u"张三");
  ComPtr<IBaseData> nested;
  source->CreateData(u"dataFont", nested.Put());
  // The colour is written after the nested object was put into the source, and the copy must still
  // carry it.
  nested->SetDword(u"dwColor", 0xFF);

  // The target name may differ from the source name; the field arrives as "wOther".
  EXPECT_TRUE(sundrix::DataCopyField(source.get(), u"wPort", target.get(), u"wOther"));
  WORD port = 0;
  EXPECT_EQ(target->GetWord(u"wOther", &port), S_OK);  // still a word
  EXPECT_EQ(port, 8000);
  EXPECT_TRUE(sundrix::DataCopyField(source.get(), u"strName", target.get(), u"strName"));
  EXPECT_TRUE(sundrix::DataCopyField(source.get(), u"dataFont", target.get(), u"dataFont"));
  ComPtr<IBaseData> copied;
  ASSERT_EQ(target->GetData(u"dataFont", copied.Put()), S_OK);
  EXPECT_NE(copied.get(), nested.get());  // a nested object is copied into a new one
  DWORD colour = 0;
  EXPECT_EQ(copied->GetDword(u"dwColor", &colour), S_OK);
  EXPECT_EQ(colour, 0xFFu);

  // Source and target are the same field of the same object, so the copy counts as done even
  // though the field does not exist. The same missing field copied to another object fails.
  EXPECT_TRUE(sundrix::DataCopyField(source.get(), u"missing", source.get(), u"missing"));  // onto itself
  EXPECT_FALSE(sundrix::DataCopyField(source.get(), u"missing", target.get(), u"missing"));
  EXPECT_FALSE(sundrix::DataCopyField(nullptr, u"wPort", target.get(), u"wPort"));
  EXPECT_FALSE(sundrix::DataCopyField(source.get(), u"wPort", nullptr, u"wPort"));
}

}  // namespace
