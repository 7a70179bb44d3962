// The black list and the add-contact authentication against the fake service.
#include <gtest/gtest.h>

#include "presence_core.h"

using namespace presence_test;

namespace {

// Fixture for the rights service. stored() reads the local list and sync() runs one whole
// download, so tests can compare what the server sent with what was kept.
class BlackListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_core.ready());
    m_rights = m_core.service<IRightInfoMgr>();
    ASSERT_TRUE(m_rights);
  }
  std::vector<DWORD> stored() {
    ComPtr<IBaseArray> list;
    EXPECT_EQ(m_rights->GetBlackList(list.Put()), S_OK);
    std::vector<DWORD> uins;
    UINT count = 0;
    (void)list->GetCount(&count);
    for (UINT i = 0; i < count; ++i) {
      DWORD uin = 0;
      (void)list->GetDword(i, &uin);
      uins.push_back(uin);
    }
    return uins;
  }
  // Waits for the download's result and returns its code. The final check keeps a wait that gave
  // up from indexing an empty vector.
  LONG sync() {
    auto sink = RecordingSink::Make();
    EXPECT_EQ(m_rights->SyncBlackList(sink->plain()), S_OK);
    EXPECT_TRUE(testing_support::runUntil([&] { return !sink->results.empty(); }));
    return sink->results.empty() ? 0 : sink->results[0].code;
  }

  PresenceCore m_core;
  ComPtr<IRightInfoMgr> m_rights;
};

TEST_F(BlackListTest, DownloadFollowsEveryPageAndAFailedPageKeepsTheOldList) {
  // The pages are unsorted and contain a 0. The stored list must come out sorted and without it:
  // 1, 2, 3, 5.
  m_core.fake().setBlackListPages({{3, 1}, {0, 2}, {5}}, 77);
  EXPECT_EQ(sync(), CallbackResult::Success);
  const auto pages = m_core.fake().requests(17, 14);
  ASSERT_EQ(pages.size(), 3u);
  // After six leading bytes comes the page mark with its one-byte length: 2 and "p1". Each request
  // returns the mark received with the page before.
  EXPECT_EQ(pages[1].body.mid(6), QByteArray("\x02p1", 3));
  EXPECT_EQ(pages[2].body.mid(6), QByteArray("\x02p2", 3));
  EXPECT_EQ(stored(), (std::vector<DWORD>{1, 2, 3, 5}));

  m_core.fake().setBlackListPages({{9}, {10}}, 78);
  // Pages are counted from 0, so the first page with 9 arrives and the second fails. The 9 must
  // not reach the stored list either.
  m_core.fake().failPage(1);
  EXPECT_EQ(sync(), CallbackResult::ServerError);
  EXPECT_EQ(stored(), (std::vector<DWORD>{1, 2, 3, 5}));  // nobody unblocked by a broken download

  // Both flags start with the opposite of the expected answer, so each must really be written.
  BOOL blocked = 0;
  BOOL buddy = 1;
  ASSERT_EQ(m_rights->IsInBlackList(5, &blocked, &buddy), S_OK);
  EXPECT_TRUE(blocked);
  EXPECT_FALSE(buddy);
}

TEST_F(BlackListTest, UpdateSendsTheDifferenceAndRefusesASecondCaller) {
  m_core.fake().setBlackListPages({{1, 2}}, 50);
  ASSERT_EQ(sync(), CallbackResult::Success);
  // Order and zeros do not matter: {2, 1, 0} equals the stored {1, 2}, so there is no difference
  // to send and the call returns E_NOTFOUND.
  EXPECT_EQ(m_rights->UpdateBlackList(UinArray({2, 1, 0}).get(), nullptr), E_NOTFOUND);
  m_core.fake().setBlackListPages({{2, 3}}, 51);
  auto sink = RecordingSink::Make();
  ASSERT_EQ(m_rights->UpdateBlackList(UinArray({2, 3}).get(), sink->plain()), S_OK);
  // A second update is refused while the first runs. It is not joined or queued.
  EXPECT_EQ(m_rights->UpdateBlackList(UinArray({4}).get(), nullptr), E_PENDING);
  ASSERT_TRUE(testing_support::runUntil([&] { return !sink->results.empty(); }));
  EXPECT_EQ(sink->codes, std::vector<LONG>{CallbackResult::Success});
  // Two lists, each a two-byte count and four-byte uins: first the added, then the removed. From
  // {1, 2} to {2, 3} that is add 3, remove 1, and 2 is not sent.
  EXPECT_EQ(m_core.fake().requests(17, 13)[0].body.toHex(), QByteArray("000100000003"
                                                                       "000100000001"));
  EXPECT_EQ(stored(), (std::vector<DWORD>{2, 3}));
}

TEST_F(BlackListTest, AuthenticationSettingAndQuery) {
  ComPtr<IBaseData> setting;
  ASSERT_TRUE(BaseData::CreateData(setting.Put()));
  // The right key with the wrong type: the setting has to be a BYTE, so a DWORD of 1 is refused.
  setting->SetDword(u"cAddBuddyAuthType", 1);
  EXPECT_EQ(m_rights->SetAddBuddyAuth(setting.get(), nullptr), E_INVALIDARG);
  // The DWORD entry is removed before the key is set again as a BYTE.
  setting->Remove(u"cAddBuddyAuthType", 0);
  setting->SetByte(u"cAddBuddyAuthType", 1);
  setting->SetStr(u"strAddBuddyQuestion", u"Q");
  setting->SetStr(u"strAddBuddyAnswer", u"A");
  auto set = RecordingSink::Make();
  ASSERT_EQ(m_rights->SetAddBuddyAuth(setting.get(), set->plain()), S_OK);
  EXPECT_EQ(m_rights->SetAddBuddyAuth(setting.get(), nullptr), E_PENDING);
  ASSERT_TRUE(testing_support::runUntil([&] { return !set->results.empty(); }));
  // The length 3 is given because the body contains zero bytes, at which a plain literal would
  // end.
  EXPECT_EQ(m_core.fake().requests(17, 11)[0].body, QByteArray("\x01\0\0", 3));  // no question for type 1

  auto query = RecordingSink::Make();
  ASSERT_EQ(m_rights->QueryAddBuddyAuth(80001, query->keyed()), S_OK);
  ASSERT_EQ(m_rights->QueryAddBuddyAuth(80001, query->keyed()), S_OK);  // joins, told once
  ASSERT_TRUE(testing_support::runUntil([&] { return !query->results.empty(); }));
  // Runs a little longer so that a second callback, if one came, would be counted by the next
  // check.
  testing_support::runFor(20);
  ASSERT_EQ(query->results.size(), 1u);
  BYTE type = 0;
  EXPECT_EQ(query->results[0].data->GetByte(u"cAddBuddyAuthType", &type), S_OK);
  EXPECT_EQ(type, 3);
}

}  // namespace
