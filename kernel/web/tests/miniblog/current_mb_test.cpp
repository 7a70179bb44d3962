// Current miniblog items against a fake service: fetches in batches of 50 once per Uin, the
// stored first item of each block and the change event, the 48-hour unread boundary, marking
// read, refusals, silence and a damaged block list.
#include <gtest/gtest.h>

#include "common/time_util.h"
#include "interfaces/miniblog_current.h"
#include "miniblog_core.h"
#include "port/messages.h"
#include "testing/event_loop.h"

using namespace Qt::StringLiterals;
using testing_login::FakeScriptedService;

namespace {

constexpr WORD kFetch = 0x2565;
constexpr HRESULT kNotFound = HRESULT(0x80070490);
constexpr DWORD kNow = 1800000000;

class Changes final : public ComObject<Changes, SingleThreadCount, IMiniBlog2Evt> {
 public:
  HRESULT OnCurrentMBEvt(IBaseArray* uins) override {
    std::vector<DWORD> list;
    UINT count = 0;
    if (uins && SUCCEEDED(uins->GetCount(&count)))
      for (UINT i = 0; i < count; ++i) {
        DWORD uin = 0;
        (void)uins->GetDword(i, &uin);
        list.push_back(uin);
      }
    events.push_back(list);
    return S_OK;
  }
  std::vector<std::vector<DWORD>> events;

 private:
  ~Changes() = default;
};

struct Item {
  INT64 id;
  DWORD postTime;
};

using miniblog_test::MiniBlogCore;
constexpr auto PutInt64 = &MiniBlogCore::PutInt64;

// A successful reply: blocks of (Uin, items).
QByteArray Reply(const std::vector<std::pair<DWORD, std::vector<Item>>>& blocks) {
  QByteArray out = FakeScriptedService::Result(0);
  FakeScriptedService::PutDword(out, DWORD(blocks.size()));
  for (const auto& [uin, items] : blocks) {
    FakeScriptedService::PutDword(out, uin);
    FakeScriptedService::PutDword(out, DWORD(items.size()));
    for (const Item& item : items) {
      PutInt64(out, item.id);
      FakeScriptedService::PutText(out, u"post %1"_s.arg(item.id));
      FakeScriptedService::PutDword(out, item.postTime);
      PutInt64(out, 0);
      for (DWORD value : {3u, 1u, 2u}) FakeScriptedService::PutDword(out, value);
    }
  }
  return out;
}

// The Uins of a request body: "dwPreUser" 1, then the counted list.
std::vector<DWORD> RequestUins(const QByteArray& body) {
  auto dword = [&](int at) {
    return DWORD(BYTE(body[at])) << 24 | DWORD(BYTE(body[at + 1])) << 16 | DWORD(BYTE(body[at + 2])) << 8 |
           DWORD(BYTE(body[at + 3]));
  };
  std::vector<DWORD> uins;
  if (body.size() < 8 || dword(0) != 1) return uins;
  const DWORD count = dword(4);
  if (body.size() != 8 + 4 * qsizetype(count)) return uins;
  for (DWORD i = 0; i < count; ++i) uins.push_back(dword(int(8 + 4 * i)));
  return uins;
}

ComPtr<IBaseArray> Uins(std::initializer_list<DWORD> list) {
  ComPtr<IBaseArray> uins;
  EXPECT_TRUE(BaseData::CreateArray(uins.Put()));
  for (DWORD uin : list) (void)uins->AddDword(uin);
  return uins;
}

class CurrentMBTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_core.ready());
    m_blogs = m_core.core().service<IMiniBlog2Mgr>();
    ASSERT_TRUE(m_blogs);
    m_changes = Changes::Make();
    m_core.core().registerExtension(uuidof<IMiniBlog2Evt>(), static_cast<IMiniBlog2Evt*>(m_changes.get()));
  }
  // Syncs the server clock to kNow just before a query, so that no second passes.
  HRESULT unread(DWORD uin, INT64* id) {
    TimeUtil::SetServerTime(kNow, true, GetTickCount());
    return m_blogs->GetUnreadMB(uin, id);
  }
  bool fetchAnswered(std::initializer_list<DWORD> uins) {
    const size_t before = m_changes->events.size();
    return m_blogs->FetchCurrentMB(Uins(uins).get(), nullptr) == 0 &&
           testing_support::runUntil([&] { return m_changes->events.size() > before; });
  }

  MiniBlogCore m_core{u"MiniBlog2"_s, CLSID_CMiniBlog2Mgr, uuidof<IMiniBlog2Mgr>()};
  FakeScriptedService& m_fake = m_core.fake();
  ComPtr<IMiniBlog2Mgr> m_blogs;
  ComPtr<Changes> m_changes;
};

TEST_F(CurrentMBTest, NewUinsGoOutOnceInBatchesOfFifty) {
  m_fake.setSilent(kFetch, 0, true);
  ComPtr<IBaseArray> many;
  ASSERT_TRUE(BaseData::CreateArray(many.Put()));
  for (DWORD uin = 1; uin <= 120; ++uin) (void)many->AddDword(uin);
  (void)many->AddDword(7);  // listed twice: asked once

  EXPECT_EQ(m_blogs->FetchCurrentMB(many.get(), nullptr), 0);
  ASSERT_TRUE(testing_support::runUntil([&] { return m_fake.count(kFetch, 0) == 3; }));
  std::vector<DWORD> sent;
  std::vector<size_t> sizes;
  for (const auto& request : m_fake.requests(kFetch, 0)) {
    const std::vector<DWORD> uins = RequestUins(request.body);
    sizes.push_back(uins.size());
    sent.insert(sent.end(), uins.begin(), uins.end());
  }
  EXPECT_EQ(sizes, (std::vector<size_t>{50, 50, 20}));
  ASSERT_EQ(sent.size(), 120u);
  for (DWORD i = 0; i < 120; ++i) EXPECT_EQ(sent[i], i + 1);

  // Known Uins are not asked again, a new one goes alone, and a call-back is refused.
  EXPECT_EQ(m_blogs->FetchCurrentMB(Uins({5, 120}).get(), nullptr), 1);
  EXPECT_EQ(m_blogs->FetchCurrentMB(Uins({5, 121}).get(), nullptr), 0);
  ASSERT_TRUE(testing_support::runUntil([&] { return m_fake.count(kFetch, 0) == 4; }));
  EXPECT_EQ(RequestUins(m_fake.requests(kFetch, 0)[3].body), (std::vector<DWORD>{121}));
  EXPECT_EQ(m_blogs->FetchCurrentMB(Uins({122}).get(), m_changes.get()), E_INVALIDARG);
}

TEST_F(CurrentMBTest, FirstItemIsCurrentAndUnreadForFortyEightHours) {
  m_fake.queue(kFetch, 0,
               Reply({{201, {{0x100000001, kNow - 172800}, {0x100000009, kNow}}},
                      {202, {{0x100000002, kNow - 172801}}},
                      {203, {}},
                      {204, {{0x100000004, kNow + 600}}}}));
  ASSERT_TRUE(fetchAnswered({201, 202, 203, 204}));
  EXPECT_EQ(m_changes->events.back(), (std::vector<DWORD>{201, 202, 203, 204}));

  INT64 id = 0;
  EXPECT_EQ(unread(201, &id), S_OK);
  EXPECT_EQ(id, 0x100000001);
  EXPECT_EQ(unread(202, &id), kNotFound);  // one second too old
  EXPECT_EQ(unread(203, &id), kNotFound);  // no item
  EXPECT_EQ(unread(204, &id), S_OK);       // posted "in the future"
  EXPECT_EQ(unread(205, &id), kNotFound);  // never asked

  ComPtr<IBaseData> item;
  ASSERT_EQ(m_blogs->GetMBItem(0x100000001, item.Put()), S_OK);
  QString text;
  EXPECT_TRUE(BaseData::GetStr(item.get(), u"strContent", text));
  EXPECT_EQ(text, u"post 4294967297"_s);
  ComPtr<IBaseData> second;
  EXPECT_EQ(m_blogs->GetMBItem(0x100000009, second.Put()), kNotFound);  // only the first is kept

  // Marking read hides the mark and tells the windows about the owner.
  const size_t before = m_changes->events.size();
  EXPECT_EQ(m_blogs->SetMBRead(0x100000001, 0), S_OK);
  EXPECT_EQ(m_blogs->SetMBRead(0x7777, 0), kNotFound);
  EXPECT_EQ(unread(201, &id), kNotFound);
  BOOL read = FALSE;
  EXPECT_TRUE(SUCCEEDED(item->GetBool(u"bInternalReadedFlag", &read)) && read);
  ASSERT_TRUE(testing_support::runUntil([&] { return m_changes->events.size() == before + 1; }));
  EXPECT_EQ(m_changes->events.back(), (std::vector<DWORD>{201}));
}

TEST_F(CurrentMBTest, RefusalSilenceAndDamageStoreNothing) {
  // Answers in order: a truncated block list, a refusal, then a good list.
  QByteArray damaged = Reply({{302, {{0x100000002, kNow}}}});
  damaged.chop(3);
  m_fake.queue(kFetch, 0, damaged);
  m_fake.queue(kFetch, 0, FakeScriptedService::Result(7, u"no"_s));
  m_fake.queue(kFetch, 0, Reply({{304, {{0x100000004, kNow}}}}));
  EXPECT_EQ(m_blogs->FetchCurrentMB(Uins({302}).get(), nullptr), 0);
  ASSERT_TRUE(testing_support::runUntil([&] { return m_fake.count(kFetch, 0) == 1; }));
  EXPECT_EQ(m_blogs->FetchCurrentMB(Uins({301}).get(), nullptr), 0);
  ASSERT_TRUE(testing_support::runUntil([&] { return m_fake.count(kFetch, 0) == 2; }));
  ASSERT_TRUE(fetchAnswered({304}));
  EXPECT_EQ(m_changes->events, (std::vector<std::vector<DWORD>>{{304}}));

  // Silence until the sender gives up.
  m_fake.setSilent(kFetch, 0, true);
  EXPECT_EQ(m_blogs->FetchCurrentMB(Uins({303}).get(), nullptr), 0);
  ASSERT_TRUE(testing_support::runUntil([&] { return m_fake.count(kFetch, 0) == 4; }));
  m_core.timeOutWaiting();

  INT64 id = 0;
  for (DWORD uin : {301u, 302u, 303u}) EXPECT_EQ(unread(uin, &id), kNotFound);
  EXPECT_EQ(unread(304, &id), S_OK);
  EXPECT_EQ(m_changes->events.size(), 1u);
  // Asked once, even after a failure.
  EXPECT_EQ(m_blogs->FetchCurrentMB(Uins({301, 302, 303}).get(), nullptr), 1);
}

}  // namespace
