/*
 * Tests the lookup and merging of contact account values on top of the real info storage, opened
 * for account 10001. Items are written through the manager and found again by value, and the
 * storage aspect behind it shows what a merge really kept.
 */
#include <gtest/gtest.h>

#include "fake_im_center.h"
#include "services/contact_account.h"
#include "services_core.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;

namespace {

class ContactAccountTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_core.ready());
    m_storage = m_core.service<IIMInfoStorage>();
    ASSERT_TRUE(m_storage);
    // The storage is opened for an account before the manager first uses it.
    ASSERT_EQ(m_storage->Init(10001, 0), S_OK);
    m_center = services_test::FakeImCenter::Make();
    m_manager = kernel::CContactAccountMgr::Make();
    m_manager->SetServiceSource(services_test::SourceWith(m_center));
  }
  // GetAccountItem supplies an item even for an unknown number, and it is the stored one: setting
  // its fields is enough for the lookup to find it, with no write back.
  void store(DWORD uin, const char16_t* value) {
    ComPtr<IBaseData> item;
    ASSERT_EQ(m_manager->GetAccountItem(uin, item.Put()), S_OK);
    item->SetDword(u"dwAccoutUin", uin);
    item->SetStr(u"strAccountValue", value);
  }
  QString valueOf(DWORD uin) {
    ComPtr<IBaseData> item;
    QString text;
    if (SUCCEEDED(m_manager->GetAccountItem(uin, item.Put())))
      (void)BaseData::GetStr(item.get(), u"strAccountValue", text);
    return text;
  }

  services_test::ServicesCore m_core;
  ComPtr<IIMInfoStorage> m_storage;
  ComPtr<services_test::FakeImCenter> m_center;
  ComPtr<kernel::CContactAccountMgr> m_manager;
};

TEST_F(ContactAccountTest, FindIgnoresCaseAndMergeOnlyTouchesStoredItems) {
  ComPtr<IBaseData> found;
  EXPECT_EQ(m_manager->FindByAccountValue(BStr(u"Alice").get(), found.Put()), E_NOTFOUND);
  EXPECT_EQ(m_manager->FindByAccountValue(nullptr, found.Put()), E_FAIL);
  store(30002, u"bob");
  store(30001, u"Alice");
  ASSERT_EQ(m_manager->FindByAccountValue(BStr(u"aLICE").get(), found.Put()), S_OK);
  DWORD uin = 0;
  ASSERT_EQ(found->GetDword(u"dwAccoutUin", &uin), S_OK);
  EXPECT_EQ(uin, 30001u);

  ComPtr<IBaseArray> entries;
  ASSERT_TRUE(BaseData::CreateArray(entries.Put()));
  // 30002 is already stored and must take the new value; 39999 is unknown and must be passed over.
  for (const auto& [entryUin, value] : {std::pair<DWORD, const char16_t*>{30002, u"robert"}, {39999, u"nobody"}}) {
    ComPtr<IBaseData> entry;
    ASSERT_EQ(entries->CreateData(entry.Put()), S_OK);
    entry->SetDword(u"dwAccoutUin", entryUin);
    entry->SetStr(u"strAccountValue", value);
  }
  EXPECT_EQ(m_manager->MergeAccountValues(entries.get()), S_OK);
  EXPECT_EQ(m_manager->MergeAccountValues(nullptr), E_FAIL);
  EXPECT_EQ(valueOf(30002), u"robert"_s);
  ComPtr<IIMInfoAspect> aspect;
  // Asks the aspect directly, because GetAccountItem would supply an item for 39999 and hide
  // whether the merge had stored one.
  ASSERT_EQ(m_storage->GetAspect(BStr(u"Contact").get(), BStr(u"AccountMgr").get(), aspect.Put()), S_OK);
  ComPtr<IBaseData> missing;
  EXPECT_EQ(aspect->GetData(39999, missing.Put()), E_NOTFOUND);  // merge stores nothing new
  EXPECT_EQ(aspect->Commit(), S_OK);                             // the merge marked it modified
}

}  // namespace
