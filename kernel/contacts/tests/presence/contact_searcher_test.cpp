// The local contact search over a table of contacts.
#include <gtest/gtest.h>

#include <map>

#include "port/bstr.h"
#include "presence/contact_searcher_impl.h"
#include "presence/presence_util.h"

using namespace Qt::StringLiterals;
using presence::CContactSearcher;

namespace {

// One row of the contact table the search sources read; an empty remark means the contact has only
// a name to match.
struct Person {
  QString name;
  QString remark;
};

// Fixture that feeds the searcher from in-memory tables instead of live managers. The sources read
// m_people and m_buddies through `this` at call time, so a test can change either table after
// SetUp and the next uncached search sees it.
class SearcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The rows overlap on purpose: 1 and 10001 share the surname 张 (zhang), 1 and 2 share 三 (san),
    // and 2 and 4 can also be matched by remark. 10001 is the own user.
    m_people = {{1, {u"张三"_s, u""_s}},
                {2, {u"李三"_s, u"老李"_s}},
                {3, {u"Wang123"_s, u""_s}},
                {4, {u"赵六"_s, u"股神"_s}},
                {10001, {u"张自己"_s, u""_s}}};
    presence::SearchSources sources;
    sources.buddies = [this] { return m_buddies; };
    // The outer lambda is called at once and yields the inner one, which is what gets stored; the
    // inner one looks up m_buddies afresh on each call.
    sources.isBuddy = [this] {
      return [this](DWORD uin) { return std::find(m_buddies.begin(), m_buddies.end(), uin) != m_buddies.end(); };
    }();
    // The count check comes first because operator[] on the map would insert an empty Person for
    // an unknown Uin.
    sources.name = [this](DWORD uin) { return m_people.count(uin) ? m_people[uin].name : QString(); };
    sources.remark = [this](DWORD uin) { return m_people.count(uin) ? m_people[uin].remark : QString(); };
    sources.groups = [] { return std::optional<std::vector<DWORD>>(std::vector<DWORD>{501, 502}); };
    sources.groupName = [](DWORD group) { return group == 501 ? u"价值投资群"_s : u"短线群"_s; };
    sources.groupMembers = [](DWORD group) {
      // 501 holds Uin 1 and the own user, 502 holds only Uin 2, so a hit found in one group can't
      // also belong to the other.
      return std::optional<std::vector<DWORD>>(group == 501 ? std::vector<DWORD>{1, 10001} : std::vector<DWORD>{2});
    };
    sources.discussions = [] { return std::optional<std::vector<DWORD>>(std::vector<DWORD>{701}); };
    sources.discussName = [](DWORD) { return u"周末讨论"_s; };
    sources.discussMembers = [](DWORD) { return std::optional<std::vector<DWORD>>(std::vector<DWORD>{4}); };
    sources.selfUin = [] { return DWORD(10001); };
    m_searcher->SetSources(std::move(sources));
  }

  // One search hit in comparable form: position and length count characters of the matched text,
  // not pinyin letters, and content is 1 for a hit in the name and 2 for one in the remark. The
  // defaulted comparison lets whole vectors be checked at once, order included.
  struct Hit {
    DWORD uin;
    int pos;
    int len;
    int content;
    bool operator==(const Hit&) const = default;
  };
  std::vector<Hit> hits(IBaseArray* array) {
    std::vector<Hit> out;
    for (UINT i = 0; i < BaseData::CountOf(array); ++i) {
      const auto hit = presence::ArrayItem(array, i);
      // The starting values are ones no expected hit has, so they can't pass for a real match.
      INT pos = -1, len = 0, content = -1;
      (void)hit->GetInt(u"nHitPos", &pos);
      (void)hit->GetInt(u"nHitLen", &len);
      (void)hit->GetInt(u"nHitContent", &content);
      out.push_back({presence::ReadDword(hit.get(), u"dwUin"), pos, len, content});
    }
    return out;
  }
  // Expects S_OK, so a query that should be refused has to call SearchContacts directly. The
  // result is null when the search succeeds without producing an array.
  ComPtr<IBaseArray> contacts(const QString& query) {
    ComPtr<IBaseArray> result;
    EXPECT_EQ(m_searcher->SearchContacts(BStr(query).get(), result.Put()), S_OK);
    return result;
  }

  std::map<DWORD, Person> m_people;
  // 10001 is in m_people but not here, which is why "zhang" finds only Uin 1 among the contacts.
  std::vector<DWORD> m_buddies{1, 2, 3, 4};
  ComPtr<CContactSearcher> m_searcher = CContactSearcher::Make();
};

TEST_F(SearcherTest, NamesRemarksAndPinyin) {
  struct Case {
    QString query;
    std::vector<Hit> expected;
  };
  // "zhang" covers the single character 张, giving position 0 and length 1, while "ZHANGSAN" covers
  // two. "123" starts at index 4 of "Wang123". "张s" mixes a character with the first letter of the
  // next syllable.
  const Case cases[] = {
      {u"zhang"_s, {{1, 0, 1, 1}}}, {u"ZHANGSAN"_s, {{1, 0, 2, 1}}}, {u"san"_s, {{1, 1, 1, 1}, {2, 1, 1, 1}}},
      {u"张"_s, {{1, 0, 1, 1}}},    {u"张s"_s, {{1, 0, 2, 1}}},      {u"123"_s, {{3, 4, 3, 1}}},
      {u"股神"_s, {{4, 0, 2, 2}}},  {u"laoli"_s, {{2, 0, 2, 2}}},
  };
  // Clearing the cache keeps the cases independent; otherwise "张s" could be answered from the hits
  // of "张" just before it.
  for (const Case& c : cases) {
    (void)m_searcher->ClearSearchCache();
    EXPECT_EQ(hits(contacts(c.query).get()), c.expected) << c.query.toStdString();
  }
}

TEST_F(SearcherTest, CacheNarrowsAndRepeats) {
  const auto zh = contacts(u"zh"_s);
  EXPECT_EQ(contacts(u"zh"_s).get(), zh.get());  // an exact repeat is the same object
  // Uin 5 also matches "zha" but joins after "zh" was cached, so the hit count tells which set was
  // searched: 2 from the cached hits, 3 from the full list once the cache is cleared.
  m_buddies.push_back(5);
  m_people[5] = {u"张五"_s, QString()};
  EXPECT_EQ(hits(contacts(u"zha"_s).get()).size(), 2u);  // only among the hits of "zh": 张三, 赵六
  (void)m_searcher->ClearSearchCache();
  EXPECT_EQ(hits(contacts(u"zha"_s).get()).size(), 3u);

  m_buddies.clear();
  (void)m_searcher->ClearSearchCache();
  // With no buddies the search still succeeds but leaves the out pointer null, so callers must
  // check the array as well as the result code.
  ComPtr<IBaseArray> untouched;
  EXPECT_EQ(m_searcher->SearchContacts(BStr(u"zh"_s).get(), untouched.Put()), S_OK);
  EXPECT_FALSE(untouched);
  EXPECT_EQ(m_searcher->SearchContacts(BStr(u""_s).get(), untouched.Put()), E_INVALIDARG);
}

TEST_F(SearcherTest, MembersAreCachedPerGroupAndNeverTheOwnUser) {
  ComPtr<IBaseArray> inA;
  ASSERT_EQ(m_searcher->SearchMembers(501, BStr(u"zhang"_s).get(), inA.Put(), TRUE), S_OK);
  EXPECT_EQ(hits(inA.get()), (std::vector<Hit>{{1, 0, 1, 1}}));  // not 10001, the own user
  ComPtr<IBaseArray> inB;
  ASSERT_EQ(m_searcher->SearchMembers(502, BStr(u"san"_s).get(), inB.Put(), TRUE), S_OK);
  EXPECT_EQ(hits(inB.get()), (std::vector<Hit>{{2, 1, 1, 1}}));
  ComPtr<IBaseArray> again;
  // "zhang" had a hit in 501, but the only member of 502 is 李三, so reusing the other group's
  // result would show up here.
  ASSERT_EQ(m_searcher->SearchMembers(502, BStr(u"zhang"_s).get(), again.Put(), TRUE), S_OK);
  EXPECT_TRUE(hits(again.get()).empty());  // group A's hits are not group B's
  ComPtr<IBaseArray> discussion;
  // FALSE selects the discussion sources. The member list of 701 is Uin 4, 赵六, whereas the group
  // source would answer Uin 2 for that id and "zhao" would find nothing.
  ASSERT_EQ(m_searcher->SearchMembers(701, BStr(u"zhao"_s).get(), discussion.Put(), FALSE), S_OK);
  EXPECT_EQ(hits(discussion.get()).size(), 1u);

  ComPtr<IBaseArray> groups;
  // Group names match by pinyin too: "duan" is the start of 短线群, the name of 502, and doesn't
  // occur in the name of 501.
  ASSERT_EQ(m_searcher->SearchGroups(BStr(u"duan"_s).get(), groups.Put()), S_OK);
  ASSERT_EQ(BaseData::CountOf(groups.get()), 1u);
  EXPECT_EQ(presence::ReadDword(presence::ArrayItem(groups.get(), 0).get(), u"dwGroupId"), 502u);
  ComPtr<IBaseArray> discussions;
  ASSERT_EQ(m_searcher->SearchDiscussions(BStr(u"周末"_s).get(), discussions.Put()), S_OK);
  EXPECT_EQ(BaseData::CountOf(discussions.get()), 1u);
}

}  // namespace
