// Own-stock lists: the checks before a change is sent, the list brought up to date by
// differences, the order in which the custom order, the listeners and the callers hear of a
// change, the custom order itself, and the mirror of the fake server's table.
#include <gtest/gtest.h>

#include <algorithm>

#include "own_stock_fixture.h"
#include "stock_keys.h"
#include "testing/manual_clock.h"

namespace own_stock_tests {
namespace {

using namespace Qt::StringLiterals;

constexpr HRESULT kLimitPassed = HRESULT(0xE0630001);
constexpr HRESULT kNotAllowed = HRESULT(0xE0630002);
constexpr HRESULT kNotInFolder = HRESULT(0xE0630003);
// The answer of GetFolderStockList and GetSortPos when the folder has nothing to look up.
constexpr HRESULT kNotFound = HRESULT(0x80070490);

using Stock = FakeSelfStockService::OwnStock;

// Codes are a 6 followed by the index padded to five digits, so index 47 gives 600047. All differ,
// which the limit test relies on when it counts stocks.
std::vector<Stock> Numbered(int count, DWORD folder) {
  std::vector<Stock> stocks;
  for (int i = 0; i < count; ++i)
    stocks.push_back({0x1101, u"6"_s + QString::number(i).rightJustified(5, u'0'), folder});
  return stocks;
}

class SelfStockMgrTest : public OwnStockTest {};

TEST_F(SelfStockMgrTest, ChangesAreCheckedBeforeAnythingIsSent) {
  server.folders[5] = u"科技"_s;
  // 600000 is held in folder 1 and 600001 in folder 5, so each can serve as present in one folder
  // and absent from the other.
  server.stocks = {{0x1101, u"600000"_s, 1}, {0x1101, u"600001"_s, 5}};
  EXPECT_EQ(lists->AddSelfStock(Key(0x1101, u"600002"_s).get(), 1, nullptr), E_PENDING)
      << "the folder list is not up to date yet";
  Sync();

  struct Case {
    const char* name;
    std::function<HRESULT()> call;
    HRESULT result;
  };
  // The calls are wrapped so that they run in the loop below, after the count of sent requests is
  // taken.
  const std::vector<Case> cases = {
      {"add without a key", [&] { return lists->AddSelfStock(nullptr, 1, nullptr); }, E_INVALIDARG},
      {"add a stock the folder holds", [&] { return lists->AddSelfStock(Key(0x1101, u"600000"_s).get(), 1, nullptr); },
       kNotAllowed},
      {"delete a stock the folder lacks",
       [&] { return lists->DelSelfStock(Key(0x1101, u"600001"_s).get(), 1, nullptr); }, kNotInFolder},
      {"codes compare exactly", [&] { return lists->DelSelfStock(Key(0x1101, u"600000 "_s).get(), 1, nullptr); },
       kNotInFolder},
      {"add an empty list", [&] { return lists->AddSelfStockList(Keys({}).get(), Dwords({}).get(), nullptr); }, E_FAIL},
      {"add unequal lists",
       [&] {
         // Keys and folders are paired by index, so one key against two folder ids has no meaning
         // and is turned down whole.
         return lists->AddSelfStockList(Keys({u"600003"_s}).get(), Dwords({1, 5}).get(), nullptr);
       },
       E_FAIL},
      {"delete without folders", [&] { return lists->DelSelfStockList(Keys({u"600000"_s}).get(), nullptr, nullptr); },
       E_FAIL},
      {"move unequal lists",
       [&] {
         // A move takes three parallel arrays: keys, source folders and target folders. Here the
         // first two match and the targets are empty.
         return lists->MoveSelfStockList(Keys({u"600000"_s}).get(), Dwords({1}).get(), Dwords({}).get(), nullptr);
       },
       E_FAIL},
  };
  const size_t before = sender->sent.size();
  for (const Case& c : cases) EXPECT_EQ(c.call(), c.result) << c.name;
  // An unchanged count shows that each case was turned down locally. A request that slipped out
  // would also make the add below fail with E_PENDING.
  EXPECT_EQ(sender->sent.size(), before);

  // One request at a time, of either service.
  ASSERT_EQ(lists->AddSelfStock(Key(0x1101, u"600001"_s).get(), 1, nullptr), S_OK) << "a second folder is allowed";
  EXPECT_EQ(sender->sent.back().subCommand, 1);
  // The add is still unanswered, so a list update, a folder update and another change are all held
  // off. The folders' refusal shows that the two components heed each other's requests.
  EXPECT_EQ(lists->UpdateSelfStockList(nullptr), E_PENDING);
  EXPECT_EQ(folders->UpdateFolderList(nullptr), E_PENDING);
  EXPECT_EQ(lists->DelSelfStock(Key(0x1101, u"600000"_s).get(), 1, nullptr), E_PENDING);
  BOOL busy = FALSE;
  (void)lists->IsBusy(&busy);
  EXPECT_TRUE(busy);
  ASSERT_EQ(Serve(), S_OK);
  (void)lists->IsBusy(&busy);
  EXPECT_FALSE(busy);

  // A send that fails leaves nobody waiting.
  sender->refuseSends = true;
  EXPECT_EQ(lists->DelSelfStock(Key(0x1101, u"600000"_s).get(), 1, nullptr), E_FAIL);
  // E_FAIL rather than E_PENDING is the point: the delete that failed just above has already given
  // up its claim, so this call gets as far as trying to send.
  EXPECT_EQ(lists->UpdateSelfStockList(nullptr), E_FAIL);
  (void)lists->IsBusy(&busy);
  EXPECT_FALSE(busy);
}

TEST_F(SelfStockMgrTest, FiftyStocksAreTheMost) {
  server.folders[5] = u"科技"_s;
  // 48 numbered stocks plus 600100, which sits in two folders, make 49 different stocks in 50
  // entries.
  server.stocks = Numbered(48, 1);
  server.stocks.push_back({0x1101, u"600100"_s, 5});
  server.stocks.push_back({0x1101, u"600100"_s, 1});  // one stock in two folders counts once
  Sync();
  // Only 700000 is new, so 50 different stocks would result. The list check still adds 49 + 3 = 52
  // and refuses, while the single add below counts 49 + 1 = 50 and passes.
  ASSERT_EQ(
      lists->AddSelfStockList(Keys({u"600000"_s, u"600001"_s, u"700000"_s}).get(), Dwords({5, 5, 5}).get(), nullptr),
      kLimitPassed)
      << "49 held and 3 given: the held ones count again";
  ASSERT_EQ(lists->AddSelfStock(Key(0x1101, u"700000"_s).get(), 5, nullptr), S_OK) << "the 50th";
  ASSERT_EQ(Serve(), S_OK);
  // At 50 held, a new code is refused. The next call passes at the same count because 600000 is
  // already held, and it isn't met with E_PENDING because the refusal sent nothing.
  EXPECT_EQ(lists->AddSelfStock(Key(0x1101, u"700001"_s).get(), 5, nullptr), kLimitPassed);
  EXPECT_EQ(lists->AddSelfStock(Key(0x1101, u"600000"_s).get(), 5, nullptr), S_OK) << "a held one joins another folder";
}

TEST_F(SelfStockMgrTest, AnUpdateAppliesOnlyTheDifferences) {
  server.folders[5] = u"科技"_s;
  server.folders[7] = u"银行"_s;
  // Only the folders are updated here, not through Sync, so the first list update meets an empty
  // store and its request and events can be checked.
  ASSERT_EQ(folders->UpdateFolderList(nullptr), S_OK);
  ASSERT_EQ(Serve(), S_OK);
  server.stocks = {{0x1101, u"600002"_s, 5},
                   {0x1101, u"600000"_s, 1},
                   {0x1101, u"600001"_s, 5},
                   {0x1101, u"600002"_s, 5},
                   {0x1101, u"600003"_s, 7}};
  server.stockTimeStamp = 30;
  auto sink = LoggedSink();
  ASSERT_EQ(lists->UpdateSelfStockList(sink->plain()), S_OK);
  // The expected body is 4 + 4 + 2 + 1 = 11 zero bytes. The second dword is the time stamp, read
  // again at offset 4 further down.
  QByteArray asked;
  testing_login::PutDword(asked, 0);
  testing_login::PutDword(asked, 0);
  testing_login::PutWord(asked, 0);
  asked.append('\0');
  EXPECT_EQ(sender->sent.back().body.toHex(), asked.toHex()) << "no time stamp held yet, an empty cookie";
  ASSERT_EQ(Serve(), S_OK);
  EXPECT_EQ(log, (std::vector<std::string>{"event 1: 600000", "event 5: 600001 600002", "event 7: 600003", "sink -2"}))
      << "by folder, in key order, a twice-listed stock once";
  EXPECT_EQ(Folder(5), "600002 600001 600002") << "stored as the server lists it";
  EXPECT_TRUE(lists->IsListUpdated());

  // The same stocks under a new stamp: quiet, but the stamp is kept. Folder 7 left the list.
  log.clear();
  // Step by step: 600003 leaves folder 7, 600000 is added to folder 5, and its entry for folder 1,
  // still at index 1, is taken out and put back at the end. Folder 5 gains one stock, while folder
  // 1 holds what it held before.
  server.stocks.pop_back();
  server.stocks.push_back({0x1101, u"600000"_s, 5});
  server.stocks.erase(server.stocks.begin() + 1);
  server.stocks.push_back({0x1101, u"600000"_s, 1});
  // Raises the stamp from 30 to 31. With the old stamp the server would count the client as up to
  // date and the edits above would not arrive.
  ++server.stockTimeStamp;
  ASSERT_EQ(lists->UpdateSelfStockList(sink->plain()), S_OK);
  ASSERT_EQ(Serve(), S_OK);
  // Folder 1 stays silent although its entry moved within the server's list: the comparison is by
  // content of each folder, not by place in the reply.
  EXPECT_EQ(log, (std::vector<std::string>{"event 5: 600000", "sink -2"}));
  EXPECT_EQ(Folder(7), "none") << "a folder the server no longer lists goes without an event";
  ASSERT_EQ(lists->UpdateSelfStockList(sink->plain()), S_OK);
  QByteArray stamp;
  testing_login::PutDword(stamp, 31);
  EXPECT_EQ(sender->sent.back().body.mid(4, 4), stamp);
  ASSERT_EQ(Serve(), S_OK) << "the server has nothing newer";
  // An answer with nothing newer still reports -2, the same code as an applied list, so a caller
  // can't tell the two apart by it.
  EXPECT_EQ(sink->codes.back(), -2);
  EXPECT_EQ(Folder(5), "600002 600001 600002 600000");

  // Refused and timed out: the store stays, the flag is not set again.
  ASSERT_EQ(lists->ResetSelfStockListUpdated(), S_OK);
  log.clear();
  ASSERT_EQ(lists->UpdateSelfStockList(sink->plain()), S_OK);
  // Answered by hand, so the fake server's state plays no part. The text of the refusal must come
  // back to the caller in the result's prompt field.
  ASSERT_EQ(sender->answer(sender->sent.size() - 1, Refusal(2, u"稍后再试"_s)), S_OK);
  QString prompt;
  (void)BaseData::GetStr(sink->last(), u"@CallbackResult_strFailPrompt", prompt);
  EXPECT_EQ(prompt, u"稍后再试"_s);
  ASSERT_EQ(lists->UpdateSelfStockList(sink->plain()), S_OK);
  // A list update that times out reports -3. A change that times out reports -5, as the next test
  // shows.
  ASSERT_EQ(sender->timeOut(sender->sent.size() - 1), S_OK);
  EXPECT_EQ(log, (std::vector<std::string>{"sink -4", "sink -3"})) << "a list update's time-out reads as a failure";
  EXPECT_FALSE(lists->IsListUpdated());
  EXPECT_EQ(Folder(5), "600002 600001 600002 600000");
}

TEST_F(SelfStockMgrTest, TheOrderFollowsBeforeListenersAndCallersHear) {
  server.folders[5] = u"科技"_s;
  server.stocks = {{0x1101, u"600000"_s, 1}, {0x1101, u"600001"_s, 1}};
  Sync();
  EXPECT_EQ(Order(1, {u"600000"_s, u"600001"_s}), "600000 600001");
  std::vector<std::string> orders;
  // Records the folder's order from inside the event. If the order were written after the
  // listeners were told, the first entry would lack 600002.
  listener->during = [&](DWORD folder, IBaseArray*) {
    orders.push_back(Order(folder, {u"600000"_s, u"600001"_s, u"600002"_s}));
  };
  auto sink = LoggedSink();
  ASSERT_EQ(lists->AddSelfStock(Key(0x1101, u"600002"_s).get(), 1, sink->plain()), S_OK);
  ASSERT_EQ(Serve(), S_OK);
  EXPECT_EQ(log, (std::vector<std::string>{"event 1: 600002", "sink -2"}));
  EXPECT_EQ(orders, std::vector<std::string>{"600000 600001 600002"}) << "the new stock joins the order's end first";
  ComPtr<IBaseArray> asked;
  // The result carries the request's own keys, so a caller can tell which change it belongs to.
  ASSERT_EQ(sink->last()->GetArray(u"parTargetStkKeyList", asked.Put()), S_OK);
  EXPECT_EQ(Codes(asked.get()), "600002");

  // A move leaves the source folder first; the order of each folder follows.
  log.clear();
  orders.clear();
  ASSERT_EQ(lists->MoveSelfStock(Key(0x1101, u"600000"_s).get(), 1, 5, sink->plain()), S_OK);
  ASSERT_EQ(Serve(), S_OK);
  EXPECT_EQ(log, (std::vector<std::string>{"event 1: 600000", "event 5: 600000", "sink -2"}));
  // One entry per event: folder 1 has already lost 600000 when its event is told, and folder 5
  // already has it when the second one follows.
  EXPECT_EQ(orders, (std::vector<std::string>{"600001 600002", "600000"}));
  EXPECT_EQ(Folder(1), "600001 600002");
  EXPECT_EQ(Folder(5), "600000");

  // Several at once, one event per folder.
  log.clear();
  // Pairs by index: 600002 and 600001 leave folder 1, 600000 leaves folder 5. The event for folder
  // 1 names its keys in the order of the request, unlike an update, which reports them in key
  // order.
  ASSERT_EQ(lists->DelSelfStockList(Keys({u"600002"_s, u"600000"_s, u"600001"_s}).get(), Dwords({1, 5, 1}).get(),
                                    sink->plain()),
            S_OK);
  ASSERT_EQ(Serve(), S_OK);
  EXPECT_EQ(log, (std::vector<std::string>{"event 1: 600002 600001", "event 5: 600000", "sink -2"}));
  EXPECT_EQ(Order(1, {u"600000"_s, u"600001"_s, u"600002"_s}), "");

  // A refusal and a time-out change nothing and say so.
  log.clear();
  server.refuse(9, 7, u"股票代码错误"_s);
  ASSERT_EQ(lists->AddSelfStockList(Keys({u"600009"_s}).get(), Dwords({1}).get(), sink->plain()), S_OK);
  ASSERT_EQ(Serve(), S_OK);
  ASSERT_EQ(lists->AddSelfStock(Key(0x1101, u"600009"_s).get(), 1, sink->plain()), S_OK);
  ASSERT_EQ(sender->timeOut(sender->sent.size() - 1), S_OK);
  EXPECT_EQ(log, (std::vector<std::string>{"sink -4", "sink -5"}));
  // Empty, not "none": a folder whose last stock was deleted keeps its list, while one the server
  // drops in an update loses it.
  EXPECT_EQ(Folder(1), "");
  ComPtr<IBaseArray> folderIds;
  ASSERT_EQ(sink->last()->GetArray(u"pardwFolderIDList1", folderIds.Put()), S_OK)
      << "a time-out still names the request";
  // A change of a single stock is reported in the list form too, as an array with one folder id.
  EXPECT_EQ(BaseData::DwordsOf(folderIds.get()), std::vector<DWORD>{1});
}

TEST_F(SelfStockMgrTest, TheCustomOrderMovesEntriesByValue) {
  server.stocks = {{0x1101, u"A"_s, 1}, {0x1101, u"B"_s, 1}, {0x1101, u"C"_s, 1}, {0x1101, u"D"_s, 1}};
  struct Case {
    int from, to;
    HRESULT result;
    std::string order;
  };
  // The target is the index after the entry is taken out. For 1 to 3, B leaves A C D and lands at
  // index 3, giving A C D B. With four entries 0 to 3 are valid, so -1 and 4 fail and leave the
  // order alone.
  const Case cases[] = {
      {1, 3, S_OK, "A C D B"},    {3, 0, S_OK, "D A B C"},   {2, 2, S_OK, "A B C D"},
      {-1, 0, E_FAIL, "A B C D"}, {0, 4, E_FAIL, "A B C D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
    (void)Store().RemoveAll();
    ASSERT_EQ(lists->ResetSelfStockListUpdated(), S_OK);
    // The store was just wiped, so the server has to send the full list again, and it does so only
    // for a newer stamp. Each case thus starts from A B C D.
    ++server.stockTimeStamp;
    Sync();
    const int marked = Store().modifications;
    EXPECT_EQ(lists->MovePos(1, c.from, c.to), c.result);
    EXPECT_EQ(Order(1, {u"A"_s, u"B"_s, u"C"_s, u"D"_s}), c.order);
    // The && binds before the ?:, so a real move must write exactly once, and a move onto itself
    // or a refused one not at all.
    EXPECT_EQ(Store().modifications - marked, c.from != c.to && c.result == S_OK ? 1 : 0);
  }
  // A stock announced again keeps its place.
  ASSERT_EQ(lists->MovePos(1, 0, 3), S_OK);
  // The last case left A B C D, so the move above made it B C D A. The server now lists A B C D E:
  // the four known stocks keep their places and E goes to the end.
  server.stocks.push_back({0x1101, u"E"_s, 1});
  ++server.stockTimeStamp;
  ASSERT_EQ(lists->UpdateSelfStockList(nullptr), S_OK);
  ASSERT_EQ(Serve(), S_OK);
  EXPECT_EQ(Order(1, {u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s}), "B C D A E");

  // A folder without an order: no move, no position, and an empty record from then on.
  EXPECT_EQ(lists->MovePos(9, 0, 0), E_FAIL);
  // Starts at 0 so that the -1 below proves the failed lookup wrote to it.
  int position = 0;
  EXPECT_EQ(lists->GetSortPos(9, Key(0x1101, u"A"_s).get(), &position), kNotFound);
  EXPECT_EQ(position, -1);
  EXPECT_EQ(Folder(9), "none");
  ComPtr<IBaseData> record;
  // The record now exists with an empty order, yet Folder(9) reads "none". A stored record alone
  // therefore doesn't mean that the folder has a stock list.
  ASSERT_EQ(Store().GetData(9, record.Put()), S_OK);
  ComPtr<IBaseArray> order;
  ASSERT_EQ(record->GetArray(u"arrSortInfoList", order.Put()), S_OK);
  EXPECT_EQ(Codes(order.get()), "");
}

TEST_F(SelfStockMgrTest, QueriesReadTheStore) {
  server.folders[5] = u"科技"_s;
  server.stocks = {
      {0x1201, u"000002"_s, 5}, {0x1101, u"600000"_s, 1}, {0x1201, u"000001"_s, 1}, {0x1101, u"600000"_s, 5}};
  Sync();
  ComPtr<IBaseArray> all;
  ASSERT_EQ(lists->GetAllSelfStockKeys(all.Put()), S_OK);
  // 600000 comes first despite its higher code, because 0x1101 sorts before 0x1201. It is held in
  // folders 1 and 5 but appears once.
  EXPECT_EQ(Codes(all.get()), "600000 000001 000002") << "each once, by market type, then code";
  ComPtr<IBaseArray> ids;
  ASSERT_EQ(lists->GetStockFolderIds(ids.Put()), S_OK);
  EXPECT_EQ(BaseData::DwordsOf(ids.get()), (std::vector<DWORD>{1, 5}));
  EXPECT_EQ(lists->IsStockInFolder(5, Key(0x1201, u"000002"_s).get()), S_OK);
  // S_FALSE counts as success under SUCCEEDED, so callers have to compare with S_OK. An unknown
  // folder gives S_FALSE here too, while asking for its list is an error.
  EXPECT_EQ(lists->IsStockInFolder(5, Key(0x1101, u"000002"_s).get()), S_FALSE) << "another market";
  EXPECT_EQ(lists->IsStockInFolder(8, Key(0x1201, u"000002"_s).get()), S_FALSE);
  ComPtr<IBaseArray> none;
  EXPECT_EQ(lists->GetFolderStockList(8, none.Put()), kNotFound);
  EXPECT_EQ(lists->ReservedOperation(1, 2), S_OK);
}

TEST_F(SelfStockMgrTest, KeyDifferencesRunGoneThenNewInKeyOrder) {
  const ComPtr<IBaseArray> before = Keys({u"C"_s, u"A"_s, u"B"_s, u"A"_s});
  const ComPtr<IBaseArray> after = Keys({u"D"_s, u"B"_s, u"a"_s});
  // A and C are gone, B is in both, D and a are new. The doubled A counts once, and a is a
  // different code from A that sorts after D, since capitals come first.
  EXPECT_EQ(Codes(stock::StockKeyDifference(before.get(), after.get()).get()), "A C D a");
  // A null array counts as empty, so everything on the other side is reported, sorted and without
  // duplicates.
  EXPECT_EQ(Codes(stock::StockKeyDifference(nullptr, after.get()).get()), "B D a");
  EXPECT_EQ(Codes(stock::StockKeyDifference(before.get(), nullptr).get()), "A B C");
  EXPECT_EQ(Codes(stock::StockKeyDifference(before.get(), before.get()).get()), "");
}

TEST_F(SelfStockMgrTest, UpdateAllWaitsForTheFoldersThenAsksForTheLists) {
  // Put in place before the first call, so the retry waits move only when the test advances the
  // clock.
  testing_support::ScopedManualClock clock;
  const UINT retry = stock::CSelfStockMgr::kRetryDelayMs;
  ASSERT_EQ(lists->UpdateAllSelfStock(nullptr), S_OK);
  ASSERT_EQ(sender->sent.size(), 1u);
  EXPECT_EQ(sender->sent[0].subCommand, 4) << "the list update waits while the folders are asked";
  clock->advance(retry);
  EXPECT_EQ(sender->sent.size(), 1u) << "still busy: tried again later";
  ASSERT_EQ(Serve(), S_OK);
  // The first retry found the folder request still out and set up another wait. With the answer
  // in, this second one sends the list update.
  clock->advance(retry);
  ASSERT_EQ(sender->sent.size(), 2u);
  EXPECT_EQ(sender->sent[1].subCommand, 5);

  // While the lists are asked, the folder update waits in turn.
  ASSERT_EQ(lists->UpdateAllSelfStock(nullptr), S_OK);
  // S_OK means the update was taken on, not that something was sent: the list request is still
  // out, so the count stays at 2.
  EXPECT_EQ(sender->sent.size(), 2u);
  ASSERT_EQ(Serve(), S_OK);
  clock->advance(retry);
  ASSERT_EQ(sender->sent.size(), 3u);
  EXPECT_EQ(sender->sent[2].subCommand, 4);
}

TEST_F(SelfStockMgrTest, TheStopEndsEveryWait) {
  Sync();
  auto sink = testing_stubs::RecordingSink::Make();
  // Left unanswered on purpose, so that a caller is waiting when the stop comes.
  ASSERT_EQ(lists->AddSelfStock(Key(0x1101, u"600000"_s).get(), 1, sink->plain()), S_OK);
  ASSERT_EQ(lists->OnStop(), S_OK);
  // The waiting caller hears -6 before OnStop returns, so no sink is left without a result.
  EXPECT_EQ(sink->codes, std::vector<LONG>{-6});
  EXPECT_EQ(Serve(), 0) << "answers after the stop reach nobody";
  // The fake server was handed the add, but its late answer must not reach the store, so the
  // folder still has no list.
  EXPECT_EQ(Folder(1), "none");
}

// Changes made here and elsewhere end up in both tables alike, and a new start finds the lists
// where they were.
TEST_F(SelfStockMgrTest, MirrorsTheFakeServersStocks) {
  server.folders[5] = u"科技"_s;
  Sync();
  auto sink = testing_stubs::RecordingSink::Make();
  // The change is passed as an argument, so its request has gone out before the body runs and
  // Serve finds it as the latest one. A failed ASSERT leaves the lambda, not the test.
  const auto step = [&](HRESULT asked) {
    ASSERT_EQ(asked, S_OK);
    ASSERT_EQ(Serve(), S_OK);
    ASSERT_EQ(sink->codes.back(), -2);
  };
  // 600000 and 600001 go to folder 1 and 600002 to folder 5. The move then puts 600001 behind
  // 600002, and the delete and last add leave just 000001 in folder 1.
  step(lists->AddSelfStockList(Keys({u"600000"_s, u"600001"_s, u"600002"_s}).get(), Dwords({1, 1, 5}).get(),
                               sink->plain()));
  step(lists->MoveSelfStockList(Keys({u"600001"_s}).get(), Dwords({1}).get(), Dwords({5}).get(), sink->plain()));
  step(lists->DelSelfStock(Key(0x1101, u"600000"_s).get(), 1, sink->plain()));
  step(lists->AddSelfStock(Key(0x1201, u"000001"_s).get(), 1, sink->plain()));
  EXPECT_EQ(Folder(1), "000001");
  EXPECT_EQ(Folder(5), "600002 600001");
  EXPECT_EQ(server.stocks,
            (std::vector<Stock>{{0x1101, u"600002"_s, 5}, {0x1101, u"600001"_s, 5}, {0x1201, u"000001"_s, 1}}));

  // Another client's change arrives with the next update.
  server.stocks.push_back({0x1101, u"601318"_s, 1});
  ++server.stockTimeStamp;
  log.clear();
  step(lists->UpdateSelfStockList(sink->plain()));
  // The reply repeats the whole table, but the three stocks already held are not announced again.
  EXPECT_EQ(log, std::vector<std::string>{"event 1: 601318"});

  // A new start on the same storage: the server has nothing newer and the lists stay.
  auto again = stock::CSelfStockMgr::Make();
  // Takes again by reference, as a counted copy stored inside the object would keep it alive for
  // good. It needs its own source because the fixture's still leads to the old manager while
  // OnStart runs.
  again->SetServiceSource([this, &again](REFIID riid, void** out) -> HRESULT {
    if (riid == uuidof<ISelfStockMgr>()) return again->QueryInterface(riid, out);
    if (riid == uuidof<ICSSender>()) return sender->QueryInterface(riid, out);
    if (riid == uuidof<IIMInfoStorage>()) return storage->QueryInterface(riid, out);
    if (riid == uuidof<ISelfStockFolder>()) return folders->QueryInterface(riid, out);
    if (riid == uuidof<IIMRegistry>()) return registry->QueryInterface(riid, out);
    return E_NOINTERFACE;
  });
  ASSERT_EQ(again->OnStart(), S_OK);
  // From here the helpers, and the folders through the fixture's source, use the new manager.
  lists = again;
  step(lists->UpdateSelfStockList(sink->plain()));
  // The stamp 6, high byte first, was kept outside the old manager. One that had lost it would
  // send 0, as the very first update in the differences test does.
  EXPECT_EQ(sender->sent.back().body.mid(4, 4).toHex(), QByteArray::fromHex("00000006").toHex());
  EXPECT_EQ(Folder(1), "000001 601318");
  EXPECT_EQ(Folder(5), "600002 600001");
}

}  // namespace
}  // namespace own_stock_tests
