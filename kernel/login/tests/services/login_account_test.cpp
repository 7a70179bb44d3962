/*
 * Tests how signed-in accounts are remembered: their order, their options and where the password
 * digest is kept. A sign-in is played by setting the fake centre's fields and then calling the
 * manager's login event sink. Several managers share one services core, so making a new one stands
 * for a restart of the program. Accounts and options lie in the shared storage, while the digest
 * goes to a password store in a folder of its own.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "fake_im_center.h"
#include "services/login_account.h"
#include "services_core.h"
#include "shared/base_data.h"
#include "shared/buffer.h"

using namespace Qt::StringLiterals;

namespace {

// Sixteen distinct bytes, so finding them in a file cannot be a coincidence.
const QByteArray kDigest = QByteArray::fromHex("00112233445566778899AABBCCDDEEFF");

class LoginAccountTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_core.ready());
    m_center = services_test::FakeImCenter::Make();
    m_center->uin = 10001;
    m_center->account = u"trader"_s;
    m_center->digest = kDigest;
    m_center->status = 1;
    m_manager = makeManager();
  }
  // Each manager gets the same private folder, which lets a later one read the digest an earlier
  // one saved.
  ComPtr<kernel::CLoginAccountMgr> makeManager() {
    auto manager = kernel::CLoginAccountMgr::Make();
    manager->SetServiceSource(services_test::SourceWith(m_center));
    manager->SetPasswordStore(kernel::SavedPasswordStore(m_core.folder() + u"/private/"_s));
    return manager;
  }
  // Fetches the sink through GetExtension, as a provider of login events, and reports a success.
  // `count` is 1 for the first sign-in of a run; the restart test passes 2 for a repeated one.
  void signIn(kernel::CLoginAccountMgr* manager, LONG count = 1) {
    ComPtr<IUnknown> provider;
    ASSERT_EQ(manager->GetExtension(uuidof<IIMLoginEventSink>(), GUID_NULL, nullptr, provider.Put()), S_OK);
    ComPtr<IIMLoginEventSink> sink;
    ASSERT_EQ(provider.As(sink), S_OK);
    ASSERT_EQ(sink->OnLoginSucc(0, count), S_OK);
  }
  void setOptions(BOOL savePassword, BOOL autoLogin) {
    ComPtr<IBaseData> settings;
    ASSERT_TRUE(BaseData::CreateData(settings.Put()));
    settings->SetBool(u"boolSaveAccountPassW", savePassword);
    settings->SetBool(u"boolAutoLogin", autoLogin);
    // A manager of a run without a sign-in, so the options change alone.
    ASSERT_EQ(makeManager()->SetConfig(settings.get()), S_OK);
  }
  std::vector<ComPtr<IBaseData>> list(kernel::CLoginAccountMgr* manager) {
    ComPtr<IBaseArray> array;
    EXPECT_TRUE(BaseData::CreateArray(array.Put()));
    EXPECT_EQ(manager->GetAccountList(array.get()), S_OK);
    std::vector<ComPtr<IBaseData>> out;
    UINT count = 0;
    (void)array->GetCount(&count);
    for (UINT i = 0; i < count; ++i) {
      ComPtr<IBaseData> record;
      if (SUCCEEDED(array->GetData(i, record.Put()))) out.push_back(record);
    }
    return out;
  }
  static QByteArray mem(IBaseData* record, LPCWSTR name) {
    CBuffer buffer;
    (void)BaseData::GetMem(record, name, buffer);
    return buffer.ToByteArray();
  }
  static QString account(IBaseData* record) {
    QString text;
    (void)BaseData::GetStr(record, u"bsAccount", text);
    return text;
  }
  // Starts at -1, so a missing flag matches neither 0 nor 1.
  static BOOL flag(IBaseData* record, LPCWSTR name) {
    BOOL value = -1;
    (void)record->GetBool(name, &value);
    return value;
  }

  services_test::ServicesCore m_core;
  ComPtr<services_test::FakeImCenter> m_center;
  ComPtr<kernel::CLoginAccountMgr> m_manager;
};

TEST_F(LoginAccountTest, DefaultLoginSavesTheAccountWithoutItsPassword) {
  signIn(m_manager.get());
  const auto records = list(m_manager.get());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(account(records[0].get()), u"trader"_s);
  EXPECT_EQ(flag(records[0].get(), u"boolSaveAccountPassW"), 0);
  EXPECT_TRUE(mem(records[0].get(), u"bufAccountPassW").isEmpty());
  // The verify flag is filled with 16 bytes even when no password is kept.
  EXPECT_EQ(mem(records[0].get(), u"bufVerifyFlag").size(), 16);
  BYTE state = 0;
  ASSERT_EQ(records[0]->GetByte(u"cState", &state), S_OK);
  EXPECT_EQ(state, 1);
}

TEST_F(LoginAccountTest, RememberedPasswordSurvivesARestartOnlyInTheUsersOwnFile) {
  setOptions(0, 1);  // auto-login turns on keeping the password
  signIn(m_manager.get());
  // A second sign-in of the same run saves nothing again.
  m_center->status = 3;
  // The state checked after the restart is still 1, not the 3 set here, which proves that this
  // sign-in saved nothing.
  signIn(m_manager.get(), 2);

  const auto restarted = makeManager();
  const auto records = list(restarted.get());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(mem(records[0].get(), u"bufAccountPassW"), kDigest);
  EXPECT_EQ(flag(records[0].get(), u"boolAutoLogin"), 1);
  BYTE state = 0;
  ASSERT_EQ(records[0]->GetByte(u"cState", &state), S_OK);
  EXPECT_EQ(state, 1);
  ComPtr<IBaseData> options;
  ASSERT_EQ(restarted->GetConfig(options.Put()), S_OK);
  // The option was set to 0; auto-login has turned it on, since it cannot work without a kept
  // password.
  EXPECT_EQ(flag(options.get(), u"boolSaveAccountPassW"), 1);

  // The digest lies only in the private file, which the system user alone may read.
  const QString privateFile = m_core.folder() + u"/private/SavedPasswords.dat"_s;
  // Qt also reports the current user's own rights as ReadUser and WriteUser. They are masked out,
  // so that only the owner's read and write may remain.
  EXPECT_EQ(QFileInfo(privateFile).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
            QFile::ReadOwner | QFile::WriteOwner);
  EXPECT_EQ(QFileInfo(m_core.folder() + u"/private"_s).permissions() & (QFile::ReadOther | QFile::ReadGroup),
            QFile::Permissions());
  QFile shared(m_core.folder() + u"/all.db"_s);
  ASSERT_TRUE(shared.open(QIODevice::ReadOnly));
  const QByteArray sharedBytes = shared.readAll();
  // An empty file would pass the next check without proving anything.
  EXPECT_FALSE(sharedBytes.isEmpty());
  EXPECT_FALSE(sharedBytes.contains(kDigest));

  // Another system user (another private folder) sees the account, but no password.
  auto other = kernel::CLoginAccountMgr::Make();
  other->SetServiceSource(services_test::SourceWith(m_center));
  other->SetPasswordStore(kernel::SavedPasswordStore(m_core.folder() + u"/other/"_s));
  const auto seen = list(other.get());
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(mem(seen[0].get(), u"bufAccountPassW").isEmpty());
  // The account was saved with auto-login on, but it reads as off where no password is at hand.
  EXPECT_EQ(flag(seen[0].get(), u"boolAutoLogin"), 0);

  ASSERT_EQ(restarted->ClearPassword(BStr(u"trader").get()), S_OK);
  // The record itself stays in the list; only its password is gone.
  EXPECT_TRUE(mem(list(restarted.get())[0].get(), u"bufAccountPassW").isEmpty());
  EXPECT_EQ(restarted->ClearPassword(BStr(u"nobody").get()), E_FAIL);
}

TEST_F(LoginAccountTest, SignInMovesTheAccountLastAndTheAutoLoginAccountAfterIt) {
  m_center->account = u"A"_s;
  signIn(m_manager.get());
  // Applies to sign-ins from here on: A was saved under the defaults, B will be saved with
  // auto-login.
  setOptions(1, 1);
  m_center->account = u"B"_s;
  auto second = makeManager();
  signIn(second.get());  // B signs in with auto-login: [A, B]
  setOptions(1, 0);
  m_center->account = u"A"_s;
  auto third = makeManager();
  signIn(third.get());  // A signs in without auto-login: A moves last, then B after it
  auto records = list(third.get());
  ASSERT_EQ(records.size(), 2u);
  // Moving A last gives [B, A]; moving the auto-login account B behind it gives [A, B] again.
  EXPECT_EQ(account(records[0].get()), u"A"_s);
  EXPECT_EQ(account(records[1].get()), u"B"_s);
  // The flag belongs to the account: B keeps it although the options were switched off before A
  // signed in.
  EXPECT_EQ(flag(records[1].get(), u"boolAutoLogin"), 1);

  ComPtr<IBaseData> record;
  ASSERT_TRUE(BaseData::CreateData(record.Put()));
  EXPECT_EQ(third->GetAccount(BStr(u"a").get(), record.get()), E_FAIL);  // exact case only
  EXPECT_EQ(third->RemoveAccount(BStr(u"A").get()), S_OK);
  EXPECT_EQ(list(third.get()).size(), 1u);
  EXPECT_EQ(third->RemoveAllAccounts(), S_OK);
  EXPECT_TRUE(list(third.get()).empty());
}

}  // namespace
