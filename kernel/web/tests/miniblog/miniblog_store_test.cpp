// The miniblog item store: request ids by content and parent, the move-to-end lists, valid
// items only, and copies that do not share the stored item.
#include <gtest/gtest.h>

#include "miniblog/miniblog_store.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;
using miniblog::CMiniBlogStore;

namespace {

// Builds arguments and items from plain values, hands them to the store and reads lists back as id
// vectors. One test covers request ids, which work without Init. The other follows one store from
// an Add refused before Init, through lists and copies, to a GetItem refused after Uninit. A null
// content or a parent of -1 leaves that field out of the argument, so absent content can be told
// from empty content.
ComPtr<IBaseData> Argument(const QString& content, INT64 parent = -1) {
  ComPtr<IBaseData> data;
  EXPECT_TRUE(BaseData::CreateData(data.Put()));
  if (!content.isNull()) data->SetStr(u"MBContent", BaseData::Wide(content));
  if (parent != -1) data->SetInt64(u"MBParentId", parent);
  return data;
}

// Starts as a complete item of seven fields and takes at most one away. The parent is passed as 0,
// which is still written, because only -1 leaves it out.
ComPtr<IBaseData> Item(INT64 id, const char16_t* skip = nullptr) {
  ComPtr<IBaseData> item = Argument(u"text"_s, 0);
  item->SetInt64(u"MBId", id);
  for (const char16_t* name : {u"FellowUin", u"MBPostTime", u"MBTransmitNum", u"MBType"}) item->SetDword(name, 1);
  if (skip) (void)item->Remove(skip, BVT_NONE);
  return item;
}

// A failed call also gives an empty vector, so an empty result alone does not show that GetList
// succeeded.
std::vector<INT64> List(const CMiniBlogStore& store, DWORD kind) {
  ComPtr<IBaseArray> list;
  std::vector<INT64> out;
  UINT count = 0;
  if (FAILED(store.GetList(kind, list.Put())) || FAILED(list->GetCount(&count))) return out;
  for (UINT i = 0; i < count; ++i) {
    INT64 id = 0;
    (void)list->GetInt64(i, &id);
    out.push_back(id);
  }
  return out;
}

TEST(MiniBlogStore, RequestIdsFollowContentAndParent) {
  CMiniBlogStore store;
  const INT64 first = store.MakeReqId(Argument(u"hello"_s).get());
  EXPECT_EQ(first, 1);
  EXPECT_EQ(store.MakeReqId(Argument(u"hello"_s).get()), first);
  // A parent with a zero high half does not count; two real parents give two ids.
  EXPECT_EQ(store.MakeReqId(Argument(u"hello"_s, 5).get()), first);
  const INT64 a = store.MakeReqId(Argument(u"hello"_s, 0x100000001).get());
  const INT64 b = store.MakeReqId(Argument(u"hello"_s, 0x100000002).get());
  EXPECT_NE(a, first);
  EXPECT_NE(a, b);
  // The parent needs more than 32 bits, yet the id made for it still fits in the low half.
  EXPECT_EQ(UINT64(b) >> 32, 0u);
  EXPECT_EQ(store.MakeReqId(Argument(u""_s).get()), 0);
  EXPECT_EQ(store.MakeReqId(Argument(QString()).get()), 0);
  // The sequence survives Uninit, so old ids are never reused for new content.
  store.Uninit();
  // The result is b + 1 because the two calls without content returned 0 and used up no number.
  EXPECT_EQ(store.MakeReqId(Argument(u"other"_s).get()), b + 1);
}

TEST(MiniBlogStore, ListsMoveIdsToTheEndAndKeepCopies) {
  CMiniBlogStore store;
  EXPECT_EQ(store.Add(0x100000001, CMiniBlogStore::kOwn, Item(0x100000001).get()), E_FAIL);  // before Init
  ASSERT_EQ(store.Init(), S_OK);
  EXPECT_EQ(store.Init(), E_FAIL);
  // The first id is added twice: 1, 2, 1 in the low halves must end as 2, 1, with no duplicate
  // left at the front.
  for (INT64 id : {0x100000001, 0x100000002, 0x100000001})
    EXPECT_EQ(store.Add(id, CMiniBlogStore::kOwn, Item(id).get()), S_OK);
  EXPECT_EQ(List(store, CMiniBlogStore::kOwn), (std::vector<INT64>{0x100000002, 0x100000001}));
  EXPECT_TRUE(List(store, CMiniBlogStore::kTimeline).empty());
  EXPECT_EQ(store.Add(0x100000003, 3, Item(0x100000003).get()), E_FAIL);
  // Each round drops another of the seven fields, so every one of them is shown to be required.
  for (const char16_t* missing :
       {u"MBId", u"FellowUin", u"MBContent", u"MBPostTime", u"MBTransmitNum", u"MBType", u"MBParentId"})
    EXPECT_EQ(store.Add(0x100000004, CMiniBlogStore::kTimeline, Item(0x100000004, missing).get()), E_FAIL)
        << QString::fromUtf16(missing).toStdString();

  ComPtr<IBaseData> copy;
  ASSERT_EQ(store.GetItem(0x100000002, copy.Put()), S_OK);
  // Changes only the fetched copy. The second fetch must still read 1, the value Item wrote, and
  // not 99.
  copy->SetDword(u"MBTransmitNum", 99);
  ComPtr<IBaseData> again;
  ASSERT_EQ(store.GetItem(0x100000002, again.Put()), S_OK);
  DWORD transmits = 0;
  EXPECT_TRUE(SUCCEEDED(again->GetDword(u"MBTransmitNum", &transmits)));
  EXPECT_EQ(transmits, 1u);
  EXPECT_EQ(store.GetItem(0x100000009, again.Put()), E_FAIL);
  store.Uninit();
  EXPECT_EQ(store.GetItem(0x100000002, again.Put()), E_FAIL);
}

}  // namespace
