// The own-stock list's rules over a scripted stock source: the custom and column orders,
// change notifications, custom-order moves and the item menu's states.
#include <gtest/gtest.h>

#include "fake_stock_source.h"
#include "lists/stock_list_rules.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;
using namespace homedeck::stock;
using lists_test::FakeStockSource;

namespace {

// Drives StockListRules through a FakeStockSource whose folder, positions and quotes the fixture
// fills in. A test loads the folder, sorts it or feeds it a change array, then compares the
// resulting order of codes; moves are checked by what reached the source. One test replaces the
// fake with the services' own source to see a notification that can't be resolved, and the item
// menu and delete question are checked as plain functions of their arguments.
StockKey Sh(const char16_t* code) { return {0x1101, QString::fromUtf16(code)}; }
StockKey Sz(const char16_t* code) { return {0x1202, QString::fromUtf16(code)}; }

QStringList Codes(const StockListRules& rules) {
  QStringList codes;
  for (const auto& key : rules.Items()) codes << key.code;
  return codes;
}

// Builds the array a notification carries, one data object per key. It names stocks without saying
// whether they came, went or changed; ApplyStockChanges works that out.
ComPtr<IBaseArray> Changes(const std::vector<StockKey>& keys) {
  ComPtr<IBaseArray> array;
  EXPECT_TRUE(BaseData::CreateArray(array.Put()));
  for (const auto& key : keys) array->AddData(KeyToData(key).get());
  return array;
}

class ListRulesTest : public ::testing::Test {
 protected:
  // Positions, prices and changes all differ, with 000004 left at position -1 and without a quote,
  // so each order below has one possible result and no tie hides a wrong comparison.
  void SetUp() override {
    source.folders[1] = {Sh(u"600001"), Sz(u"000002"), Sh(u"600003"), Sz(u"000004")};
    source.positions = {{u"600001"_s, 2}, {u"000002"_s, 0}, {u"600003"_s, 1}, {u"000004"_s, -1}};
    source.quotes = {{u"600001"_s, {9000, -150}}, {u"000002"_s, {12000, 30}}, {u"600003"_s, {5000, 200}}};
  }
  FakeStockSource source;
  // Declared after source because members are built in order and destroyed in reverse: rules works
  // on source for its whole life, and tests change source between calls.
  StockListRules rules{source, 1};
};

TEST_F(ListRulesTest, OrderRules) {
  rules.LoadStocks();
  // Loading alone reverses the folder: its last key, 000004, comes first.
  EXPECT_EQ(Codes(rules), QStringList({u"000004"_s, u"600003"_s, u"000002"_s, u"600001"_s}));
  struct Case {
    StockSortOrder order;
    QStringList codes;
  };
  const Case cases[] = {
      // Custom order: highest position first, stocks without one last.
      {{0, 0}, {u"600001"_s, u"600003"_s, u"000002"_s, u"000004"_s}},
      // Last price, larger first; no quote counts as 0.
      {{1, 1}, {u"000002"_s, u"600001"_s, u"600003"_s, u"000004"_s}},
      {{2, 1}, {u"000004"_s, u"600003"_s, u"600001"_s, u"000002"_s}},
      // Change, signed.
      {{1, 2}, {u"600003"_s, u"000002"_s, u"000004"_s, u"600001"_s}},
      {{2, 2}, {u"600001"_s, u"000004"_s, u"000002"_s, u"600003"_s}},
      // Any other kind: larger market type first, then larger code.
      {{1, 3}, {u"000004"_s, u"000002"_s, u"600003"_s, u"600001"_s}},
  };
  // Every case sorts the list the previous one left behind, so a result must not depend on the
  // starting order.
  for (const Case& c : cases) {
    rules.SortStocks(c.order);
    EXPECT_EQ(Codes(rules), c.codes) << c.order.direction << "/" << c.order.kind;
  }

  // A failed read empties the list instead of keeping the four stocks loaded before.
  source.readable = false;
  rules.LoadStocks();
  EXPECT_TRUE(rules.Items().empty());
}

TEST_F(ListRulesTest, ChangeNotificationsPutNewStocksOnTop) {
  rules.LoadStocks();
  rules.SortStocks({1, 1});
  // 600003 left the folder, 600009 joined it, 000002 only changed.
  source.folders[1] = {Sh(u"600001"), Sz(u"000002"), Sz(u"000004"), Sh(u"600009")};
  // The array mixes all three outcomes: 600003 is listed but no longer in the folder, 600009 is
  // the reverse, and 000002 is in both.
  const StockListChange change = rules.ApplyStockChanges(Changes({Sh(u"600003"), Sh(u"600009"), Sz(u"000002")}).get());
  EXPECT_TRUE(change.added);
  EXPECT_TRUE(change.removed);
  EXPECT_EQ(change.lastAdded, 0);
  // The new stock stays on top although the price sort would place it elsewhere.
  EXPECT_EQ(Codes(rules), QStringList({u"600009"_s, u"000002"_s, u"600001"_s, u"000004"_s}));

  // A stock both listed and still in the folder counts as neither added nor removed.
  const StockListChange refresh = rules.ApplyStockChanges(Changes({Sz(u"000002")}).get());
  EXPECT_FALSE(refresh.added || refresh.removed);
  EXPECT_FALSE(rules.ApplyStockChanges(nullptr).added);
}

TEST(ListRulesWithoutService, ANotificationChangesNothingWhenTheFolderCannotBeAsked) {
  // The services' own source, with no own-stock service behind it to say what a folder holds.
  class NoService : public ServiceStockListSource {
   public:
    // The comma expression clears the out pointer before the failure code is returned, so each
    // service request fails with a null result.
    NoService() : ServiceStockListSource([](REFIID, void** out) { return *out = nullptr, HRESULT(0x80070490); }) {}
    // Loading still works, which gives the notification a filled list that it could wrongly alter.
    std::optional<std::vector<StockKey>> FolderKeys(DWORD) override { return {{Sh(u"600001"), Sh(u"600003")}}; }
  } source;
  StockListRules rules{source, 1};
  rules.LoadStocks();
  const StockListChange change = rules.ApplyStockChanges(Changes({Sh(u"600003"), Sh(u"600009")}).get());
  EXPECT_FALSE(change.added || change.removed);
  EXPECT_EQ(Codes(rules), QStringList({u"600003"_s, u"600001"_s}));
}

TEST_F(ListRulesTest, CustomMovesAskTheServiceAndRefuseBadIndexes) {
  rules.LoadStocks();
  rules.SortStocks({});
  // The source receives custom positions, not row numbers: rows 0 and 1 hold 600001 and 600003,
  // whose positions are 2 and 1.
  ASSERT_TRUE(rules.MoveCustomSortPos(0, 1, {}));
  ASSERT_EQ(source.moves.size(), 1u);
  EXPECT_EQ(source.moves[0], std::make_pair(2, 1));
  // With four rows the last valid index is 3, so 4 is just past the end.
  EXPECT_FALSE(rules.MoveCustomSortPos(0, 4, {}));
  EXPECT_FALSE(rules.MoveCustomSortPos(-1, 0, {}));
  EXPECT_EQ(source.moves.size(), 1u);
}

TEST(ItemMenuTest, StatesOnlineAndOffline) {
  struct Case {
    StockKey key;
    int index, count;
    bool online, otherFolder;
    StockItemMenu expected;
  };
  // The rows cover first, last, middle and only item. Offline, the move-to entry stays but its
  // submenu and deletion are off; without another folder the entry itself goes.
  const Case cases[] = {
      {{0x1101, u"600001"_s}, 0, 3, true, true, {true, false, true, true, true, true}},
      {{0x1202, u"000001"_s}, 2, 3, false, true, {true, true, false, true, false, false}},
      {{0x1203, u"HK01"_s}, 1, 3, true, false, {false, true, true, false, false, true}},
      {{0x1101, u"600001"_s}, 0, 1, true, true, {true, false, false, true, true, true}},
  };
  for (const Case& c : cases) {
    const StockItemMenu menu = ItemMenuFor(c.key, c.index, c.count, c.online, c.otherFolder);
    EXPECT_EQ(menu.viewQuote, c.expected.viewQuote);
    EXPECT_EQ(menu.moveUp, c.expected.moveUp);
    EXPECT_EQ(menu.moveDown, c.expected.moveDown);
    EXPECT_EQ(menu.hasMoveTo, c.expected.hasMoveTo);
    EXPECT_EQ(menu.moveToMenu, c.expected.moveToMenu);
    EXPECT_EQ(menu.deleteStock, c.expected.deleteStock);
  }
  // Both edges are tested: 64 to 127 get the longer question, while 63 and 128 get the ordinary
  // one.
  for (const DWORD folder : {64u, 100u, 127u})
    EXPECT_EQ(DeleteQuestion(folder), u"删除当前管股，Vantrel “我的股票”内这支管股也会被同步删除"_s);
  for (const DWORD folder : {1u, 63u, 128u}) EXPECT_EQ(DeleteQuestion(folder), u"是否删除该只自选股?"_s);
}

}  // namespace
