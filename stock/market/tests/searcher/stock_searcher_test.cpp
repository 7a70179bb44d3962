// The stock search: which fields a text is tried on, which stocks take part, the relevance
// order, the result cap and the cache, which a reference update empties.
#include <gtest/gtest.h>

#include <vector>

#include "port/bstr.h"
#include "search_order.h"
#include "shared/base_data.h"
#include "stock_searcher.h"
#include "testing/stubs/fake_stock_reference.h"

namespace {

using namespace Qt::StringLiterals;
using stock::CStockSearcher;
using stock::SearchHit;
using testing_stubs::FakeStockReference;

class StockSearcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    searcher->SetServiceSource([this](REFIID riid, void** out) -> HRESULT {
      // The source looks at the member on each call, so a test can take the service away later by
      // setting reference to null.
      if (riid == uuidof<IStockReference>() && reference) return reference->QueryInterface(riid, out);
      return E_NOINTERFACE;
    });
  }

  // A mismatch is reported without ending the test. After an expected failure the returned pointer
  // may be null, which Hits accepts.
  ComPtr<IBaseArray> Search(const QString& text, HRESULT expected = S_OK) {
    ComPtr<IBaseArray> results;
    EXPECT_EQ(searcher->SearchStock(BStr(text).get(), results.Put()), expected) << text.toStdString();
    return results;
  }

  // (stock index, match type) of each result, in order.
  static std::vector<std::pair<DWORD, DWORD>> Hits(IBaseArray* results) {
    std::vector<std::pair<DWORD, DWORD>> hits;
    UINT count = 0;
    if (!results || FAILED(results->GetCount(&count))) return hits;
    for (UINT i = 0; i < count; ++i) {
      ComPtr<IBaseData> item;
      DWORD index = 0;
      // Match types are 0 for the code, 1 for the spelling and 2 for the name. Starting at 9 keeps
      // a missing field from passing as a code match.
      DWORD type = 9;
      if (FAILED(results->GetData(i, item.Put()))) continue;
      (void)item->GetDword(u"dwStockIndex", &index);
      (void)item->GetDword(u"matchtype", &type);
      hits.emplace_back(index, type);
    }
    return hits;
  }

  ComPtr<FakeStockReference> reference = FakeStockReference::Make();
  ComPtr<CStockSearcher> searcher = CStockSearcher::Make();
};

TEST(StockSearchText, TheKindOfTextChoosesTheFieldsTried) {
  // 银 is U+94F6 (0x94 opens a two-byte character); 浦 is U+6D66 (0x6D does not).
  const std::vector<std::pair<QString, DWORD>> table = {
      {u"600"_s, 7}, {u"PF"_s, 3}, {u"6A"_s, 3}, {u"银"_s, 1}, {u"P银"_s, 1}, {u"浦"_s, 3}, {u"Ａ"_s, 3}, {u"É"_s, 3},
  };
  for (const auto& [text, mask] : table) EXPECT_EQ(stock::SearchMaskOf(text), mask) << text.toStdString();
}

TEST(StockSearchText, OnlySearchableStocksTakePart) {
  // The high byte must be 0x11 or 0x12 among the values tried. The low byte then rules out 0x0B to
  // 0x0D, while 0x0E is let through again.
  const std::vector<std::pair<DWORD, bool>> table = {
      {0x1101, true},  {0x1200, true}, {0x120A, true},  {0x110B, false}, {0x110C, false},
      {0x110D, false}, {0x110E, true}, {0x2101, false}, {0x1301, false}, {0x0101, false},
  };
  for (const auto& [type, searchable] : table) EXPECT_EQ(stock::IsSearchable(type), searchable) << std::hex << type;
}

TEST(StockSearchText, HitsAreOrderedByPositionTypeShapeAndCode) {
  const QString text = u"600"_s;
  // Index and match kind are the same for both hits, so neither can decide a case.
  const auto hit = [](DWORD type, const QString& matched, const QString& code) {
    return SearchHit{0, type, code, matched, stock::kMatchCode};
  };
  struct Case {
    const char* name;
    SearchHit first;
    SearchHit second;
  };
  // In the cases before the last, the hit that must win has the larger code. They pass only if the
  // named rule is applied ahead of the code. For example, "600001" holds "600" at position 0 and
  // "000600" at 3, so the first wins in spite of its code "9" and its type 8.
  const std::vector<Case> cases = {
      {"found before not found as stored", hit(0x1101, u"X600"_s, u"1"_s), hit(0x1101, u"60x0"_s, u"0"_s)},
      {"earlier position", hit(0x1108, u"600001"_s, u"9"_s), hit(0x1101, u"000600"_s, u"0"_s)},
      {"type 1 before 0", hit(0x1101, u"600001"_s, u"9"_s), hit(0x1100, u"600002"_s, u"0"_s)},
      {"type 0 before 8", hit(0x1100, u"600001"_s, u"9"_s), hit(0x1108, u"600002"_s, u"0"_s)},
      {"type 8 before 4", hit(0x1108, u"600001"_s, u"9"_s), hit(0x1104, u"600002"_s, u"0"_s)},
      {"type 10 before 14", hit(0x110A, u"600001"_s, u"9"_s), hit(0x110E, u"600002"_s, u"0"_s)},
      {"the field that is the text", hit(0x1101, u"600"_s, u"9"_s), hit(0x1101, u"6001"_s, u"0"_s)},
      {"smaller text after", hit(0x1101, u"6001"_s, u"9"_s), hit(0x1101, u"6002"_s, u"0"_s)},
      {"same field: smaller code", hit(0x1101, u"600"_s, u"000001"_s), hit(0x1101, u"600"_s, u"000002"_s)},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(stock::SearchHitBefore(c.first, c.second, text)) << c.name;
    // Sorting needs a strict order, so the reversed pair must give false and not merely a tie.
    EXPECT_FALSE(stock::SearchHitBefore(c.second, c.first, text)) << c.name;
  }
}

TEST_F(StockSearcherTest, DigitsFindCodesNamesAndSpellsLettersNeverCodes) {
  // Stocks 4 and 5 have matching codes but may not take part, 6 matches by name alone, and 7 has
  // letters in its code that a letter search must ignore.
  reference->Add(1, {0x1101, u"600000"_s, u"浦发银行"_s, u"PFYH"_s});
  reference->Add(2, {0x1101, u"600600"_s, u"青岛啤酒"_s, u"QDPJ"_s});
  reference->Add(3, {0x1201, u"000600"_s, u"建投能源"_s, u"JTNY"_s});
  reference->Add(4, {0x110B, u"600601"_s, u"方正科技"_s, u"FZKJ"_s});  // security type 11
  reference->Add(5, {0x2101, u"600602"_s, u"外盘"_s, u"WP"_s});        // not a searchable class
  reference->Add(6, {0x1101, u"300001"_s, u"特锐德 600"_s, u"TRD"_s});
  reference->Add(7, {0x1101, u"PF0001"_s, u"甲"_s, u"J"_s});

  // Stocks 1 and 2 match at position 0, where the rest "000" sorts before "600". Stock 3 matches
  // at position 3 and stock 6 at position 4 of its name, after three characters and a space.
  EXPECT_EQ(Hits(Search(u"600"_s).get()), (std::vector<std::pair<DWORD, DWORD>>{{1, 0}, {2, 0}, {3, 0}, {6, 2}}));
  // Case is ignored: "pf" finds the spelling "PFYH", but not the code "PF0001".
  EXPECT_EQ(Hits(Search(u"pf"_s).get()), (std::vector<std::pair<DWORD, DWORD>>{{1, 1}}));
  EXPECT_EQ(Hits(Search(u"发银"_s).get()), (std::vector<std::pair<DWORD, DWORD>>{{1, 2}}));
  EXPECT_TRUE(Hits(Search(u"zz"_s).get()).empty());

  ComPtr<IBaseData> item;
  ASSERT_EQ(Search(u"PFYH"_s)->GetData(0, item.Put()), S_OK);
  ComPtr<IBaseData> record;
  ASSERT_EQ(item->GetUnknown(u"pStkRefData", uuidof<IBaseData>(), record.PutVoid()), S_OK);
  // The result carries the reference's own record object, not a copy.
  EXPECT_EQ(record.get(), reference->records[1].get());
}

TEST_F(StockSearcherTest, AtMost502ResultsAreReturned) {
  // The codes run from "600001" to "600600", so all 600 stocks match and only the cap can shorten
  // the list.
  for (DWORD i = 1; i <= 600; ++i)
    reference->Add(i, {0x1101, u"6%1"_s.arg(qulonglong(i), 5, 10, QChar(u'0')), u"x"_s, u"X"_s});
  EXPECT_EQ(Hits(Search(u"6"_s).get()).size(), 502u);
}

TEST_F(StockSearcherTest, RepeatedTextsComeFromTheCacheUntilEvictedOrTheReferenceChanges) {
  reference->Add(1, {0x1101, u"600000"_s, u"浦发银行"_s, u"PFYH"_s});
  const ComPtr<IBaseArray> first = Search(u"600"_s);
  // Comparing pointers shows that the same array came back, where equal contents could also come
  // from a second search.
  EXPECT_EQ(Search(u"600"_s).get(), first.get());
  // Holding these arrays keeps their addresses in use. Otherwise a new result could be placed
  // where a dropped one had been, and the pointer comparison below would mean nothing.
  std::vector<ComPtr<IBaseArray>> others;
  for (int i = 0; i < 50; ++i) others.push_back(Search(QString::number(1000 + i)));
  // 51 texts held: the next search first drops every one used least (all but "600").
  (void)Search(u"PF"_s);
  // "600" had been asked for twice and the other texts once, so it survives while "1000" has to be
  // searched again.
  EXPECT_EQ(Search(u"600"_s).get(), first.get());
  EXPECT_NE(Search(u"1000"_s).get(), others[0].get());

  reference->Add(2, {0x1101, u"600999"_s, u"新股"_s, u"XG"_s});
  // The new stock stays unseen because the cached answer is used; only the notice of an update
  // empties the cache.
  EXPECT_EQ(Hits(Search(u"600"_s).get()).size(), 1u);
  searcher->OnReferenceUpdated();
  EXPECT_EQ(Hits(Search(u"600"_s).get()), (std::vector<std::pair<DWORD, DWORD>>{{1, 0}, {2, 0}}));
}

TEST_F(StockSearcherTest, SearchesThatCannotRunFail) {
  ComPtr<IBaseArray> results;
  // A null argument gives E_INVALIDARG, while a search with proper pointers that cannot run gives
  // E_FAIL.
  EXPECT_EQ(searcher->SearchStock(nullptr, results.Put()), E_INVALIDARG);
  EXPECT_EQ(searcher->SearchStock(BStr(u"6"_s).get(), nullptr), E_INVALIDARG);
  (void)Search(u""_s, E_FAIL);
  (void)Search(u"6"_s, E_FAIL);  // no stock known
  // From here the service source answers E_NOINTERFACE, so the search has no reference to read at
  // all.
  reference = nullptr;
  (void)Search(u"6"_s, E_FAIL);
}

}  // namespace
