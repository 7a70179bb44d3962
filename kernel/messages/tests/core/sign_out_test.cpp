// The signed-in account's message stores around a sign-out: the history is closed when the
// user signs out and open again at the next sign-in; the received custom faces have a folder.
#include "messages_fixture.h"
#include "services/service_source.h"

namespace messages_test {
namespace {

using SignOutTest = MessagesTest;

LONG recordCount(IMsgStorage* storage) {
  ComPtr<IMsgAspect> aspect;
  ComPtr<IMsgRecordList> list;
  LONG count = 0;
  if (storage->OpenAspect(BStr(MsgAspect::kBuddy).get(), aspect.Put()) != S_OK ||
      aspect->OpenRecordList(LONG(kPeer), list.Put()) != S_OK || FAILED(list->GetRecordCount(&count)))
    return -1;
  return count;
}

TEST_F(SignOutTest, HistoryClosesAtSignOutAndOpensAtTheNextSignIn) {
  ASSERT_TRUE(signIn(u"alice"_s));
  EXPECT_TRUE(StorageBase::FileView::IsFileViewExist(u"UserDataCustomFaceRecv:"_s));
  auto pack = NewPack();
  AddText(pack.get(), u"kept"_s);
  ComPtr<IBaseData> attributes;
  ASSERT_TRUE(BaseData::CreateData(attributes.Put()));
  ASSERT_TRUE(MsgUtil::SaveMsgRecord(kernel::PlatformService, QString::fromUtf16(MsgAspect::kBuddy), kPeer, pack.get(),
                                     attributes.get()));
  auto storage = m_core->service<IMsgStorage>();
  EXPECT_EQ(recordCount(storage.get()), 1);

  ASSERT_EQ(m_core->service<IIMCenter>()->Logout(ImLogoutReason::kStatusOffline), S_OK);
  EXPECT_EQ(recordCount(storage.get()), -1);  // nothing of the account is reachable

  ASSERT_TRUE(signIn(u"alice"_s));
  EXPECT_EQ(recordCount(storage.get()), 1);
}

}  // namespace
}  // namespace messages_test
