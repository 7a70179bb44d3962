// The stocks shared with another user and the rankings: one request per user or rank type,
// every waiter of it told once, the stored lists, and the events that follow a success.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interfaces/info_storage.h"
#include "interfaces/stock.h"
#include "same_self_stk.h"
#include "self_stk_rank.h"
#include "shared/base_data.h"
#include "testing/core/test_core.h"
#include "testing/login/fake_self_stock_service.h"
#include "testing/login/reply_writer.h"
#include "testing/stock/memory_storage.h"
#include "testing/stock/recording_sender.h"
#include "testing/stubs/recording_sink.h"
#include "testing/stubs/self_stock_stubs.h"

namespace {

using namespace Qt::StringLiterals;
using testing_login::FakeSelfStockService;
using testing_stubs::RecordingSink;

// Shared and Ranking map this one code to "none" and every other failure to "failed", so a test
// can tell a list that was never stored from a storage that could not be read.
constexpr HRESULT kNotFound = HRESULT(0x80070490);

// Plays the user's own stock list. The fixture hands it out for ISelfStockMgr, and a test fills
// `held` with market type and code before a shared-stock answer is served.
class FakeOwnStockKeys final : public ComObject<FakeOwnStockKeys, SingleThreadCount, testing_stubs::SelfStockMgrStub> {
 public:
  std::vector<std::pair<DWORD, QString>> held;
  HRESULT GetAllSelfStockKeys(IBaseArray** keys) override {
    // The array is built anew on each call and its reference passes to the caller through Detach,
    // so a change to `held` shows up in the next call, not in an array already handed out.
    ComPtr<IBaseArray> array;
    (void)BaseData::CreateArray(array.Put());
    for (const auto& [marketType, code] : held) {
      ComPtr<IBaseData> key;
      (void)array->CreateData(key.Put());
      (void)key->SetDword(u"dwMarketType", marketType);
      (void)key->SetStr(u"strStockCode", BaseData::Wide(code));
    }
    *keys = array.Detach();
    return S_OK;
  }

 private:
  // Private, so that the object cannot live on the stack or be deleted by its users; it is created
  // with Make and held through ComPtr.
  ~FakeOwnStockKeys() = default;
};

// Notes each event ("same <uin>", "rank <type>") in the shared log.
class Listener final : public ComObject<Listener, SingleThreadCount, ISameSelfStkEvent, ISelfStkRankEvent> {
 public:
  // Only a reference to the log is kept. The fixture therefore declares `log` before `listener`,
  // which makes the log outlive it.
  explicit Listener(std::vector<std::string>& log) : m_log(log) {}
  HRESULT OnSameSelfStkUpdated(DWORD uin) override {
    m_log.push_back("same " + std::to_string(uin));
    return S_OK;
  }
  HRESULT OnSelfStkRankUpdated(DWORD type) override {
    m_log.push_back("rank " + std::to_string(type));
    return S_OK;
  }

 private:
  ~Listener() = default;
  std::vector<std::string>& m_log;
};

// Joins the stock codes in list order with single spaces. A null list leaves the count at 0 and
// gives an empty text, the same as an empty list. With times, a code 600000 selected 420 times
// reads "600000x420".
std::string Entries(IBaseArray* list, bool withTimes = false) {
  std::string text;
  UINT count = 0;
  if (list) (void)list->GetCount(&count);
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> entry;
    QString code;
    DWORD times = 0;
    (void)list->GetData(i, entry.Put());
    (void)BaseData::GetStr(entry.get(), u"strStockCode", code);
    (void)entry->GetDword(u"dwSelectTimes", &times);
    text += (text.empty() ? "" : " ") + code.toStdString() + (withTimes ? "x" + std::to_string(times) : "");
  }
  return text;
}

// The head of a reply: the result code as a double word, then the prompt text. A ranking reply
// needs the rank type as a word after it, which the ranking test appends itself.
QByteArray Refusal(DWORD code, const QString& text) {
  QByteArray body;
  testing_login::PutDword(body, code);
  testing_login::PutText(body, text);
  return body;
}

class KeyedQueriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(core.started());
    // The listener has two event interfaces as bases, so each cast picks the base that belongs to
    // the interface id it is registered under.
    core.registerExtension(uuidof<ISameSelfStkEvent>(), static_cast<ISameSelfStkEvent*>(listener.get()));
    core.registerExtension(uuidof<ISelfStkRankEvent>(), static_cast<ISelfStkRankEvent*>(listener.get()));
    // One source serves both objects under test, so they share the same sender and storage. It has
    // to be set before OnStart, which may already ask for services.
    const ServiceSource services = [this](REFIID riid, void** out) -> HRESULT {
      if (riid == uuidof<ICSSender>()) return sender->QueryInterface(riid, out);
      if (riid == uuidof<IIMInfoStorage>()) return storage->QueryInterface(riid, out);
      if (riid == uuidof<ISelfStockMgr>()) return lists->QueryInterface(riid, out);
      return E_NOINTERFACE;
    };
    same->SetServiceSource(services);
    ranks->SetServiceSource(services);
    ASSERT_EQ(same->OnStart(), S_OK);
    ASSERT_EQ(ranks->OnStart(), S_OK);
  }

  // Plays the server for one recorded request: rebuilds the packet from what was sent, lets the
  // fake service reply, and feeds that reply back as the answer to the same request. `which`
  // counts from 0 in sending order, and at() throws for a request that was never sent. Because
  // answering is a separate step, tests can join, cancel or reorder requests while they are
  // pending.
  HRESULT Serve(size_t which) {
    const testing_stock::RecordingSender::Sent& sent = sender->sent.at(which);
    testing_net::CsRequest request;
    request.header.cmd = FakeSelfStockService::kCommand;
    request.header.subCmd = sent.subCommand;
    (void)sent.request->GetDword(u"dwToUin", &request.header.toUin);
    request.body = sent.body;
    const auto body = server.reply(request);
    return body ? sender->answer(which, *body) : E_FAIL;
  }

  ComPtr<RecordingSink> LoggedSink(const std::string& name) {
    auto sink = RecordingSink::Make();
    // The callback is stored inside the sink itself, so it captures a plain pointer; a ComPtr
    // there would make the sink hold a reference to itself and never be freed.
    RecordingSink* raw = sink.get();
    sink->onResult = [this, raw, name] {
      // Writes to the same log as the listener, which lets a test check the order of callbacks and
      // events together. Code -2 for user 20001 gives "first -2 key 20001".
      log.push_back(name + " " + std::to_string(raw->codes.back()) + " key " + std::to_string(raw->results.back().key));
    };
    return sink;
  }

  // Reads what is stored for the user without sending a request. An empty text means a stored
  // empty list, which differs from "none".
  std::string Shared(DWORD uin) {
    ComPtr<IBaseArray> keys;
    const HRESULT hr = same->GetSameSelfStk(uin, keys.Put());
    return hr == S_OK ? Entries(keys.get()) : hr == kNotFound ? "none" : "failed";
  }

  std::string Ranking(DWORD type) {
    ComPtr<IBaseArray> list;
    const HRESULT hr = ranks->GetSelfStkRank(type, list.Put());
    return hr == S_OK ? Entries(list.get(), true) : hr == kNotFound ? "none" : "failed";
  }

  testing_core::TestCore core{{}};
  std::vector<std::string> log;
  ComPtr<Listener> listener = Listener::Make(log);
  ComPtr<testing_stock::RecordingSender> sender = testing_stock::RecordingSender::Make();
  ComPtr<testing_stock::MemoryStorage> storage = testing_stock::MemoryStorage::Make();
  ComPtr<FakeOwnStockKeys> lists = FakeOwnStockKeys::Make();
  ComPtr<stock::CSameSelfStk> same = stock::CSameSelfStk::Make();
  ComPtr<stock::CSelfStkRank> ranks = stock::CSelfStkRank::Make();
  FakeSelfStockService server;
};

TEST_F(KeyedQueriesTest, SharedStocksAreTheOnesTheUserHoldsToo) {
  lists->held = {{0x1101, u"600000"_s}, {0x1201, u"000001"_s}, {0x1100, u"1A0001"_s}};
  // The market type is part of the match. 600036 is not held, 1A0001 is held but left out as an
  // index, and the last 600000 has market 0x1201 while the held one has 0x1101. That leaves 000001
  // and 600000.
  server.othersStocks[20001] = {{0x1201, u"000001"_s},
                                {0x1101, u"600036"_s},
                                {0x1100, u"1A0001"_s},
                                {0x1101, u"600000"_s},
                                {0x1201, u"600000"_s}};
  EXPECT_EQ(Shared(20001), "none") << "never asked";

  auto first = LoggedSink("first");
  auto second = LoggedSink("second");
  ASSERT_EQ(same->UpdateSameSelfStk(20001, first->keyed()), S_OK);
  ASSERT_EQ(same->UpdateSameSelfStk(20001, second->keyed()), S_OK);
  // A null sink is allowed: the request still goes out, and its success is seen only through the
  // event and the stored list.
  ASSERT_EQ(same->UpdateSameSelfStk(20002, nullptr), S_OK);
  ASSERT_EQ(sender->sent.size(), 2u) << "one request per user";
  EXPECT_EQ(sender->sent[0].subCommand, 13);
  // The body is empty because the user asked about travels in the request's dwToUin, which Serve
  // copies into the header.
  EXPECT_TRUE(sender->sent[0].body.isEmpty());
  ASSERT_EQ(Serve(0), S_OK);
  // Waiters are told in the order they asked, and the event comes after the last of them.
  EXPECT_EQ(log, (std::vector<std::string>{"first -2 key 20001", "second -2 key 20001", "same 20001"}));
  EXPECT_EQ(Shared(20001), "000001 600000") << "held ones in the server's order; an index (type 0) never";
  DWORD uin = 0;
  (void)first->last()->GetDword(u"dwToUin", &uin);
  EXPECT_EQ(uin, 20001u);

  // A user who shares nothing gets an empty list, and the event.
  log.clear();
  ASSERT_EQ(Serve(1), S_OK);
  EXPECT_EQ(log, std::vector<std::string>{"same 20002"});
  EXPECT_EQ(Shared(20002), "");

  // A cancelled waiter is not told; the answer is still stored and announced.
  log.clear();
  server.othersStocks[20001] = {{0x1101, u"600000"_s}};
  ASSERT_EQ(same->UpdateSameSelfStk(20001, first->keyed()), S_OK);
  // The request is already recorded as number 2 when the waiter leaves, so cancelling removes the
  // waiter and not the request.
  ASSERT_EQ(same->CancelSameSelfStk(20001, first->keyed()), S_OK);
  ASSERT_EQ(Serve(2), S_OK);
  EXPECT_EQ(log, std::vector<std::string>{"same 20001"});
  EXPECT_EQ(Shared(20001), "600000");
}

TEST_F(KeyedQueriesTest, FailedSharedStockRequestsKeepTheStoredList) {
  lists->held = {{0x1101, u"600000"_s}};
  server.othersStocks[20001] = {{0x1101, u"600000"_s}};
  auto sink = LoggedSink("sink");
  ASSERT_EQ(same->UpdateSameSelfStk(20001, sink->keyed()), S_OK);
  ASSERT_EQ(Serve(0), S_OK);

  log.clear();
  ASSERT_EQ(same->UpdateSameSelfStk(20001, sink->keyed()), S_OK);
  // The sink gets -4 for a refusal whatever the server's own code is: 4 here, and 3 in the ranking
  // test. A timeout gives -5.
  ASSERT_EQ(sender->answer(1, Refusal(4, u"对方不公开自选股"_s)), S_OK);
  ASSERT_EQ(same->UpdateSameSelfStk(20001, sink->keyed()), S_OK);
  ASSERT_EQ(sender->timeOut(2), S_OK);
  EXPECT_EQ(log, (std::vector<std::string>{"sink -4 key 20001", "sink -5 key 20001"})) << "no event";
  // results[0] belongs to the success that filled the list, so the refusal is at 1 and the timeout
  // at 2.
  QString prompt;
  (void)BaseData::GetStr(sink->results[1].data.get(), u"@CallbackResult_strFailPrompt", prompt);
  EXPECT_EQ(prompt, u"对方不公开自选股"_s);
  (void)BaseData::GetStr(sink->results[2].data.get(), u"@CallbackResult_strFailPrompt", prompt);
  EXPECT_EQ(prompt, u"CSameSelfStk::CsUpdateSameSelfStk_OnTimeOut"_s);
  EXPECT_EQ(Shared(20001), "600000");

  // Nothing is left waiting after a send that failed, or for user 0 (its answer finds nobody).
  sender->refuseSends = true;
  EXPECT_EQ(same->UpdateSameSelfStk(20003, sink->keyed()), E_FAIL);
  sender->refuseSends = false;
  ASSERT_EQ(same->UpdateSameSelfStk(20003, sink->keyed()), S_OK) << "asked afresh";
  // Three requests for 20001 and one for 20003; the refused send is not recorded.
  EXPECT_EQ(sender->sent.size(), 4u);
  EXPECT_EQ(same->UpdateSameSelfStk(0, sink->keyed()), E_INVALIDARG);

  // The stop tells the waiter of 20003; its late answer reaches nobody.
  ASSERT_EQ(same->OnStop(), S_OK);
  EXPECT_EQ(sink->codes.back(), -6);
  EXPECT_EQ(Serve(3), 0);
  EXPECT_EQ(Shared(20003), "none");
  // With the storage refusing, even the user whose list was just read gives "failed", not "none".
  storage->refuse = true;
  EXPECT_EQ(Shared(20001), "failed");
}

TEST_F(KeyedQueriesTest, RankingsAreStoredPerType) {
  // The third value comes back as dwSelectTimes and the fourth as cRankStatus.
  server.rankings[1] = {{0x1101, u"600000"_s, 420, 1}, {0x1201, u"000001"_s, 300, 0}};
  server.rankings[2] = {{0x1101, u"601318"_s, 9, 2}};
  EXPECT_EQ(Ranking(1), "none");
  auto first = LoggedSink("first");
  auto second = LoggedSink("second");
  ASSERT_EQ(ranks->UpdateSelfStkRank(1, first->keyed()), S_OK);
  ASSERT_EQ(ranks->UpdateSelfStkRank(1, second->keyed()), S_OK);
  ASSERT_EQ(ranks->UpdateSelfStkRank(2, nullptr), S_OK);
  ASSERT_EQ(sender->sent.size(), 2u) << "one request per rank type";
  EXPECT_EQ(sender->sent[0].subCommand, 19);
  // Rank type 1 as two bytes, high byte first. The length is given because the literal starts with
  // a zero byte, at which a plain C string would end.
  EXPECT_EQ(sender->sent[0].body, QByteArray("\x00\x01", 2));
  // The largest word is 0xFFFF; 0x10000 would lose its top bit and become type 0.
  EXPECT_EQ(ranks->UpdateSelfStkRank(0x10000, nullptr), E_INVALIDARG) << "the type travels as a word";

  // Answered in reverse order, so "rank 2" is logged first: each answer must find the waiters of
  // its own type, not those of the oldest request.
  ASSERT_EQ(Serve(1), S_OK);
  ASSERT_EQ(Serve(0), S_OK);
  EXPECT_EQ(log, (std::vector<std::string>{"rank 2", "first -2 key 1", "second -2 key 1", "rank 1"}));
  EXPECT_EQ(Ranking(1), "600000x420 000001x300");
  EXPECT_EQ(Ranking(2), "601318x9");
  ComPtr<IBaseArray> list;
  ComPtr<IBaseData> entry;
  BYTE status = 0;
  ASSERT_EQ(ranks->GetSelfStkRank(2, list.Put()), S_OK);
  ASSERT_EQ(list->GetData(0, entry.Put()), S_OK);
  ASSERT_EQ(entry->GetByte(u"cRankStatus", &status), S_OK);
  EXPECT_EQ(status, 2);

  // A success without a list keeps the ranking held, and still says so; failures keep it too.
  log.clear();
  ASSERT_EQ(ranks->UpdateSelfStkRank(1, first->keyed()), S_OK);
  // Code 0, an empty prompt and rank type 1, with no list behind them.
  QByteArray bare = Refusal(0, {});
  testing_login::PutWord(bare, 1);
  ASSERT_EQ(sender->answer(2, bare), S_OK);
  ASSERT_EQ(ranks->UpdateSelfStkRank(1, first->keyed()), S_OK);
  QByteArray refused = Refusal(3, u"排行未生成"_s);
  testing_login::PutWord(refused, 1);
  ASSERT_EQ(sender->answer(3, refused), S_OK);
  ASSERT_EQ(ranks->UpdateSelfStkRank(1, first->keyed()), S_OK);
  // With its waiter gone, the timeout of request 4 adds nothing to the log, and neither failure
  // raises "rank 1".
  ASSERT_EQ(ranks->CancelSelfStkRank(1, first->keyed()), S_OK);
  ASSERT_EQ(sender->timeOut(4), S_OK);
  EXPECT_EQ(log, (std::vector<std::string>{"first -2 key 1", "rank 1", "first -4 key 1"}));
  EXPECT_EQ(Ranking(1), "600000x420 000001x300");
}

}  // namespace
