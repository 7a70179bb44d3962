// News items: asked after the newest item held, appended oldest first, and each stock's
// request ending for its own callers.
#include "figures_fixture.h"
#include "stk_info_mine.h"

namespace {

using namespace figures_test;
using namespace Qt::StringLiterals;
using stock::CStkInfoMine;

// The body an update request must have: the stock index and 20 as words, then the time of the
// newest item held as a dword. A last time of 0 stands for nothing held, as in the first request
// for stock 5.
QByteArray Request(WORD index, DWORD lastTime) {
  QByteArray body;
  PutWord(body, index);
  PutWord(body, 20);
  PutDword(body, lastTime);
  return body;
}

// Items in reply order, each with its time; the title tells the time.
QByteArray News(WORD index, const std::vector<DWORD>& times) {
  QByteArray fields;
  PutWord(fields, index);
  // The count goes ahead of the items, so an empty list of times still gives a complete reply,
  // with a count of 0.
  PutWord(fields, WORD(times.size()));
  for (DWORD time : times) {
    PutDword(fields, time);
    // The 2 is read back as dwClass and the first text as strFID. Id and title are built from the
    // time, so an item whose fields were mixed with another's would show.
    PutDword(fields, 2);
    PutText(fields, u"F%1"_s.arg(time));
    PutText(fields, u"公告%1"_s.arg(time));
    PutText(fields, u"证券时报"_s);
  }
  return Reply(0, {}, fields);
}

using InfoMineTest = FiguresTest<CStkInfoMine>;

TEST_F(InfoMineTest, ItemsAreAppendedOldestFirstAndTheNextRequestAsksAfterTheNewest) {
  auto sink = RecordingSink::Make();
  ASSERT_EQ(subject->UpdateNowInfoMineData(5, Keyed(sink.get())), S_OK);
  ASSERT_EQ(center->sent.size(), 1u);
  EXPECT_EQ(center->sent[0].body, Request(5, 0));
  ASSERT_EQ(center->answer(0, News(5, {30, 20, 10})), S_OK);
  ASSERT_EQ(sink->results.size(), 1u);
  EXPECT_EQ(sink->results[0].code, -2);
  EXPECT_EQ(sink->results[0].key, 5u);
  EXPECT_EQ(listener->news, std::vector<std::vector<DWORD>>{{5}});

  // Reads through the first object even after a second one has taken a reply, so the last item
  // list below also proves that both work on the one list in the storage.
  const auto times = [this] {
    ComPtr<IBaseArray> list;
    EXPECT_EQ(subject->GetInfoMineData(5, list.Put()), S_OK);
    std::vector<DWORD> got;
    for (const auto& item : Elements(list.get())) got.push_back(DwordOf(item.get(), u"dwMineTime"));
    return got;
  };
  EXPECT_EQ(times(), (std::vector<DWORD>{10, 20, 30}));
  ComPtr<IBaseArray> list;
  ASSERT_EQ(subject->GetInfoMineData(5, list.Put()), S_OK);
  const auto items = Elements(list.get());
  QString title, media, fid;
  (void)BaseData::GetStr(items[0].get(), u"strTitle", title);
  (void)BaseData::GetStr(items[0].get(), u"strMedia", media);
  (void)BaseData::GetStr(items[0].get(), u"strFID", fid);
  EXPECT_EQ(title, u"公告10"_s);
  EXPECT_EQ(media, u"证券时报"_s);
  EXPECT_EQ(fid, u"F10"_s);
  EXPECT_EQ(DwordOf(items[0].get(), u"dwClass"), 2u);

  // The list survives the run; the next request asks after 30 and repeated items are kept.
  const ComPtr<CStkInfoMine> next = Start();
  ASSERT_EQ(next->UpdateNowInfoMineData(5, nullptr), S_OK);
  // The second object has received nothing itself; the 30 can come only from the list it found in
  // the storage.
  EXPECT_EQ(center->sent[1].body, Request(5, 30));
  ASSERT_EQ(center->answer(1, News(5, {40, 30})), S_OK);
  EXPECT_EQ(times(), (std::vector<DWORD>{10, 20, 30, 30, 40}));

  // No items: nothing changes and nobody hears of it, but the caller hears the end.
  ASSERT_EQ(subject->UpdateNowInfoMineData(5, Keyed(sink.get())), S_OK);
  ASSERT_EQ(center->answer(2, News(5, {})), S_OK);
  // An empty reply is still a success, so the caller gets the same -2 as before.
  EXPECT_EQ(sink->codes, (std::vector<LONG>{-2, -2}));
  // The two events come from the replies with items, 30-20-10 and 40-30.
  EXPECT_EQ(listener->news.size(), 2u);
  EXPECT_EQ(subject->GetInfoMineData(6, list.Put()), HRESULT(0x80070490));
}

TEST_F(InfoMineTest, EachStocksRequestEndsForItsOwnCallers) {
  auto five = RecordingSink::Make();
  auto late = RecordingSink::Make();
  auto six = RecordingSink::Make();
  ASSERT_EQ(subject->UpdateNowInfoMineData(5, Keyed(five.get())), S_OK);
  ASSERT_EQ(subject->UpdateNowInfoMineData(6, Keyed(six.get())), S_OK);
  ASSERT_EQ(subject->UpdateNowInfoMineData(5, Keyed(late.get())), S_OK);
  ASSERT_EQ(center->sent.size(), 2u) << "a caller for a pending stock waits for its request";

  // Answered out of order on purpose: request 1 is that of stock 6, while request 0, with two
  // callers for stock 5, stays open.
  ASSERT_EQ(center->answer(1, News(6, {1})), S_OK);
  EXPECT_EQ(six->codes, std::vector<LONG>{-2});
  EXPECT_TRUE(five->codes.empty()) << "another stock's end leaves this one waiting";
  ASSERT_EQ(center->answer(0, Reply(9, u"无资讯"_s)), S_OK);
  EXPECT_EQ(five->codes, std::vector<LONG>{-4});
  EXPECT_EQ(late->codes, std::vector<LONG>{-4});
  EXPECT_EQ(PromptOf(late->last()), u"无资讯"_s);

  ASSERT_EQ(subject->UpdateNowInfoMineData(5, Keyed(five.get())), S_OK);
  // Request 2 is a new one, because the refusal ended the earlier request for stock 5. A timeout
  // gives -3, a refusal by the server -4.
  ASSERT_EQ(center->timeOut(2), S_OK);
  EXPECT_EQ(five->codes, (std::vector<LONG>{-4, -3}));
  ComPtr<IBaseArray> list;
  // Neither the refusal nor the timeout leaves an empty list behind: the stock is still not found.
  EXPECT_EQ(subject->GetInfoMineData(5, list.Put()), HRESULT(0x80070490));

  EXPECT_EQ(subject->UpdateNowInfoMineData(0, nullptr), E_FAIL);
  // A send that fails is reported by the return value at once.
  center->refuseSends = true;
  EXPECT_EQ(subject->UpdateNowInfoMineData(7, nullptr), E_FAIL);
}

}  // namespace
