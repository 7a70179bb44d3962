// The follow lists and follow changes against a fake service: paged list downloads, follows
// refused while one for the same Uin is in flight, refusals and time-outs; without an info
// storage the lists are not kept and an unfollow is not confirmed.
#include <gtest/gtest.h>

#include <algorithm>

#include "follow_outcomes.h"
#include "interfaces/callback_sinks.h"
#include "interfaces/miniblog.h"
#include "miniblog_fixture.h"
#include "testing/event_loop.h"

using namespace Qt::StringLiterals;
using miniblog_test::DwordAt;
using miniblog_test::FollowOutcomes;
using testing_login::FakeScriptedService;

namespace {

// A follow-list page of `count` fellows from Uin `first` on, claiming `total`.
QByteArray FellowPage(DWORD total, DWORD first, DWORD count) {
  return miniblog_test::ListPage(total, count, [first](QByteArray& out, DWORD i) {
    FakeScriptedService::PutDword(out, first + i);
    FakeScriptedService::PutText(out, u"fellow"_s);
    FakeScriptedService::PutDword(out, 3);
    FakeScriptedService::PutDword(out, 4);
  });
}

class MiniBlogFellowsTest : public miniblog_test::MiniBlogMgrFixture<FollowOutcomes> {};

TEST_F(MiniBlogFellowsTest, ListDownloadFollowsTotalPageByPage) {
  m_fake.queue(0x2507, 0, FellowPage(90, 1000, 40));
  m_fake.queue(0x2507, 0, FellowPage(90, 1040, 40));
  m_fake.queue(0x2507, 0, FellowPage(90, 1080, 10));
  ASSERT_EQ(m_blog->UpdateMyFollow(m_outcomes->plain()), S_OK);
  EXPECT_EQ(m_blog->UpdateMyFollow(m_outcomes->plain()), 1);  // joins the run under way
  ASSERT_TRUE(heard(1));
  EXPECT_EQ(m_outcomes->codes, std::vector<LONG>{-2});  // one call-back, heard once
  const auto requests = m_fake.requests(0x2507, 0);
  ASSERT_EQ(requests.size(), 3u);
  for (DWORD page = 1; page <= 3; ++page) {
    EXPECT_EQ(DwordAt(requests[page - 1].body, 0), 40u);
    EXPECT_EQ(DwordAt(requests[page - 1].body, 4), page);
    EXPECT_EQ(DwordAt(requests[page - 1].body, 8), 0u);
  }
  // No info storage here: nothing is kept to be read back.
  ComPtr<IBaseArray> list;
  EXPECT_EQ(m_blog->GetMyFollowList(list.Put()), E_FAIL);
  ComPtr<IBaseData> record;
  EXPECT_EQ(m_blog->GetFellowInfo(1000, record.Put()), E_FAIL);
}

TEST_F(MiniBlogFellowsTest, RefusedListAnswersMinusFour) {
  m_fake.queue(0x2509, 0, FakeScriptedService::Result(7, u"no"_s));
  ASSERT_EQ(m_blog->UpdateFollowMe(m_outcomes->plain()), S_OK);
  ASSERT_TRUE(heard(1));
  EXPECT_EQ(m_outcomes->codes, std::vector<LONG>{-4});
}

TEST_F(MiniBlogFellowsTest, FollowChangesAnswerOncePerUin) {
  m_fake.setSilent(0x250C, 0, true);
  ASSERT_EQ(m_blog->AddFollow(77, m_outcomes->keyed()), S_OK);
  EXPECT_EQ(m_blog->AddFollow(77, m_outcomes->keyed()), E_PENDING);
  EXPECT_EQ(m_blog->DelFollow(77, m_outcomes->keyed()), E_PENDING);  // shared by both
  ASSERT_TRUE(testing_support::runUntil([&] { return m_fake.count(0x250C, 0) == 1; }));
  const auto request = m_fake.requests(0x250C, 0).front().body;
  EXPECT_EQ(DwordAt(request, 0), 1u);
  EXPECT_EQ(DwordAt(request, 4), 77u);
  m_fake.answerHeld(0x250C, 0, FakeScriptedService::Result(0));
  ASSERT_TRUE(heard(1));
  EXPECT_EQ(m_outcomes->codes, std::vector<LONG>{-2});
  EXPECT_EQ(m_outcomes->keys, std::vector<DWORD>{77});

  // Without an info storage an accepted unfollow cannot be applied: -4.
  m_fake.queue(0x250D, 0, FakeScriptedService::Result(0));
  ASSERT_EQ(m_blog->DelFollow(77, m_outcomes->keyed()), S_OK);
  ASSERT_TRUE(heard(2));
  EXPECT_EQ(m_outcomes->codes.back(), -4);
}

TEST_F(MiniBlogFellowsTest, TimeOutsAnswerMinusFiveOnce) {
  m_fake.setSilent(0x2507, 0, true);
  m_fake.setSilent(0x2519, 0, true);
  m_fake.setSilent(0x250D, 0, true);
  ASSERT_EQ(m_blog->UpdateMyFollow(m_outcomes->plain()), S_OK);
  ASSERT_EQ(m_blog->UpdateFellow(5, m_outcomes->keyed()), S_OK);
  EXPECT_EQ(m_blog->UpdateFellow(5, m_outcomes->keyed()), 1);
  ASSERT_EQ(m_blog->DelFollow(6, m_outcomes->keyed()), S_OK);
  ASSERT_TRUE(testing_support::runUntil(
      [&] { return m_fake.count(0x2507, 0) == 1 && m_fake.count(0x2519, 0) == 1 && m_fake.count(0x250D, 0) == 1; }));
  m_core.timeOutWaiting();
  ASSERT_TRUE(heard(3));
  EXPECT_EQ(m_outcomes->codes, (std::vector<LONG>{-5, -5, -5}));
  std::vector<DWORD> keys = m_outcomes->keys;
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<DWORD>{5, 6}));
}

}  // namespace
