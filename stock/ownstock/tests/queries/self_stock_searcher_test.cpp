// The search among the own stocks: what a text matches, one hit per stock and folder, and the
// cache that answers repeated and lengthened texts.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "interfaces/stock_reference.h"
#include "port/bstr.h"
#include "self_stock_searcher.h"
#include "shared/base_data.h"
#include "testing/stubs/fake_stock_reference.h"
#include "testing/stubs/self_stock_stubs.h"

namespace {

using namespace Qt::StringLiterals;
using stock::CSelfStockSearcher;
using testing_stubs::FakeStockReference;

// Plays the folders of the user's own stocks. Both methods build a new array from `folders` on
// each call, so a test can change the folders between two searches and see whether the searcher
// read them again.
class FakeFolderLists final : public ComObject<FakeFolderLists, SingleThreadCount, testing_stubs::SelfStockMgrStub> {
 public:
  // The map yields folder ids in ascending order, which is why the hits of folder 1 come before
  // those of folder 5.
  std::map<DWORD, std::vector<QString>> folders;

  HRESULT GetStockFolderIds(IBaseArray** ids) override {
    ComPtr<IBaseArray> array;
    (void)BaseData::CreateArray(array.Put());
    for (const auto& entry : folders) (void)array->AddDword(entry.first);
    *ids = array.Detach();
    return S_OK;
  }
  HRESULT GetFolderStockList(DWORD folder, IBaseArray** keys) override {
    const auto it = folders.find(folder);
    if (it == folders.end()) return HRESULT(0x80070490);
    ComPtr<IBaseArray> array;
    (void)BaseData::CreateArray(array.Put());
    // Every key gets market 0x1101, even 000001, which the reference data holds under 0x1201.
    for (const QString& code : it->second) {
      ComPtr<IBaseData> key;
      (void)array->CreateData(key.Put());
      (void)key->SetDword(u"dwMarketType", 0x1101);
      (void)key->SetStr(u"strStockCode", BaseData::Wide(code));
    }
    *keys = array.Detach();
    return S_OK;
  }

 private:
  ~FakeFolderLists() = default;
};

class SelfStockSearcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reference->keyMatch = FakeStockReference::KeyMatch::Code;  // the folders' keys all say market 0x1101
    reference->Add(1, {0x1101, u"600000"_s, u"浦发银行"_s, u"PFYH"_s});
    reference->Add(2, {0x1101, u"600036"_s, u"招商银行"_s, u"ZSYH"_s});
    reference->Add(3, {0x1101, u"601318"_s, u"中国平安"_s, u"ZGPA"_s});
    reference->Add(4, {0x1201, u"000001"_s, u"平安银行"_s, u"PAYH"_s});
    reference->Add(5, {0x1101, u"688600"_s, u"皖仪科技"_s, u"WYKJ"_s});
    // 000001 lies in both folders and so can be hit twice. 999999 has no reference data, and
    // 688600 has reference data but lies in no folder.
    lists->folders = {{1, {u"600000"_s, u"601318"_s, u"000001"_s, u"999999"_s}}, {5, {u"600036"_s, u"000001"_s}}};
    searcher->SetServiceSource([this](REFIID riid, void** out) -> HRESULT {
      // `lists` is looked at on every request, so a test that resets it makes the service
      // unavailable from then on.
      if (riid == uuidof<ISelfStockMgr>() && lists) return lists->QueryInterface(riid, out);
      if (riid == uuidof<IStockReference>()) return reference->QueryInterface(riid, out);
      return E_NOINTERFACE;
    });
  }

  // "folder:code" of each hit, in order; "no result" when none was handed out.
  std::string Search(const QString& text, HRESULT expected = S_OK) {
    ComPtr<IBaseArray> hits;
    EXPECT_EQ(searcher->SearchSelfStock(BStr(text).get(), hits.Put()), expected) << text.toStdString();
    // A search can return S_OK and still hand out no array, which is the case when no own stock is
    // held. An empty array gives an empty text instead.
    if (!hits) return "no result";
    std::string found;
    UINT count = 0;
    (void)hits->GetCount(&count);
    for (UINT i = 0; i < count; ++i) {
      // The folder id is on the hit itself, while the code is read from the reference record
      // nested in it.
      ComPtr<IBaseData> hit;
      ComPtr<IBaseData> record;
      DWORD folder = 0;
      QString code;
      (void)hits->GetData(i, hit.Put());
      (void)hit->GetDword(u"dwFolderID", &folder);
      (void)hit->GetData(u"pStkRefData", record.Put());
      (void)BaseData::GetStr(record.get(), u"strStockCode", code);
      found += (found.empty() ? "" : " ") + std::to_string(folder) + ":" + code.toStdString();
    }
    return found;
  }

  ComPtr<FakeStockReference> reference = FakeStockReference::Make();
  ComPtr<FakeFolderLists> lists = FakeFolderLists::Make();
  ComPtr<CSelfStockSearcher> searcher = CSelfStockSearcher::Make();
};

TEST_F(SelfStockSearcherTest, MatchesCodesSpellCodesAndNames) {
  struct Case {
    QString text;
    std::string hits;
  };
  // A text may match anywhere, not just at the start: "Pa" finds 601318 through the end of ZGPA
  // and 000001 through the start of PAYH. Hits follow the folder order, then the order within the
  // folder.
  const Case cases[] = {
      {u"60"_s, "1:600000 1:601318 5:600036"},
      {u"Pa"_s, "1:601318 1:000001 5:000001"},  // spell codes, lower-cased on both sides
      {u"银行"_s, "1:600000 1:000001 5:600036 5:000001"},
      {u"平安"_s, "1:601318 1:000001 5:000001"},
      {u"688"_s, ""},     // not an own stock
      {u"999999"_s, ""},  // an own stock the reference data does not hold
  };
  for (const Case& c : cases) EXPECT_EQ(Search(c.text), c.hits) << c.text.toStdString();

  // A Chinese text is tried against names only, even where a code would hold it.
  reference->Add(6, {0x1101, u"安600"_s, u"科技"_s, u"KJ"_s});
  // The code contains the searched text and the name does not, so a hit here could only come from
  // comparing codes.
  lists->folders[7] = {u"安600"_s};
  ASSERT_EQ(searcher->ClearSearchCache(), S_OK);
  EXPECT_EQ(Search(u"安6"_s), "");
}

TEST_F(SelfStockSearcherTest, RepeatedAndLengthenedTextsUseTheCache) {
  ComPtr<IBaseArray> first;
  ComPtr<IBaseArray> again;
  ASSERT_EQ(searcher->SearchSelfStock(BStr(u"60").get(), first.Put()), S_OK);
  // The counter of reference reads shows whether a search went to the data or was answered from
  // the cache.
  const int reads = reference->indexBatches;
  ASSERT_EQ(searcher->SearchSelfStock(BStr(u"60").get(), again.Put()), S_OK);
  EXPECT_EQ(first.get(), again.get()) << "the very same array";
  EXPECT_EQ(reference->indexBatches, reads);

  // A longer text filters the earlier result: a stock added since stays unseen until cleared.
  lists->folders[1].push_back(u"688600"_s);
  // "600" contains the cached "60", so its hits 600000, 601318 and 600036 are filtered down to
  // two. 688600 would match as well but is not among them.
  EXPECT_EQ(Search(u"600"_s), "1:600000 5:600036");
  EXPECT_EQ(Search(u"688"_s), "1:688600") << "a text no earlier one is part of reads the lists";
  EXPECT_EQ(Search(u"6886"_s), "1:688600");
  EXPECT_EQ(reference->indexBatches, reads + 2) << "one read of both folders, for 688 only";
  ASSERT_EQ(searcher->ClearSearchCache(), S_OK);
  // After clearing, the folders are read again and 688600 appears, matched by the "600" at its
  // end.
  EXPECT_EQ(Search(u"600"_s), "1:600000 1:688600 5:600036");

  // A text that matches nothing is an empty result, cached like any other.
  EXPECT_EQ(Search(u"xyz"_s), "");
  const int before = reference->indexBatches;
  EXPECT_EQ(Search(u"xyz"_s), "");
  EXPECT_EQ(reference->indexBatches, before);
}

TEST_F(SelfStockSearcherTest, NoOwnStocksAndBadCallsGiveNoResult) {
  ComPtr<IBaseArray> hits;
  EXPECT_EQ(searcher->SearchSelfStock(BStr(u"").get(), hits.Put()), E_INVALIDARG);
  EXPECT_EQ(searcher->SearchSelfStock(nullptr, hits.Put()), E_INVALIDARG);
  // A missing output pointer is refused just like an empty or null text.
  EXPECT_EQ(searcher->SearchSelfStock(BStr(u"60").get(), nullptr), E_INVALIDARG);

  // Without any folder the search succeeds but hands out no array, unlike a text that matches
  // nothing.
  lists->folders.clear();
  EXPECT_EQ(Search(u"60"_s), "no result");
  lists->folders[1] = {u"600000"_s};
  EXPECT_EQ(Search(u"60"_s), "1:600000") << "nothing was cached while no stock was held";

  lists.reset();
  // "60" was cached just above and could be answered without the lists, so a new text is needed to
  // reach the missing service.
  EXPECT_EQ(Search(u"61"_s, E_FAIL), "no result");
}

}  // namespace
