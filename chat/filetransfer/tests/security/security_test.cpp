// The security centre and the settings objects over a core that serves the real file-transfer
// manager and chat settings (Storage's registry in a temporary folder): safe degree 2 refuses
// every file with both prompts, any other lets it through; and the matcher of the module's
// extension agents.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "interfaces/extension.h"
#include "interfaces/file_transfer.h"
#include "interfaces/storage_registry.h"
#include "interfaces/talkpane_setting.h"
#include "manager/notify_ext_obj_match.h"
#include "security/security_center.h"
#include "shared/base_data.h"
#include "storage/config.h"
#include "storage/file_view.h"
#include "testing/core/linked_module.h"
#include "testing/core/storage_components.h"
#include "testing/core/test_core.h"

using namespace Qt::StringLiterals;

namespace {

constexpr CLSID kTalkpaneSetting = "{8A961375-6EDE-4A48-8F08-072B61EDBEA4}"_guid;

// Each test runs on a core of its own whose user record lies in a fresh temporary folder. The
// tests set the degree through a settings object and then ask the centre, so a verdict shows that
// the centre reads what the settings stored.
class SecurityCenterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    // SetUp runs before each test, so the view is made only when it is not there yet.
    if (!StorageBase::FileView::IsFileViewExist(u"OSRoot:"_s))
      (void)StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, QString(), u"OSRoot:"_s, 0, 0);
    auto components = testing_core::StorageComponents();
    components.push_back(
        {u"CTalkpaneSetting"_s, kTalkpaneSetting, testing_core::kLinkedModule, {uuidof<ITalkpaneSetting>()}});
    components.push_back(
        {u"CFileTransferMgr"_s, CLSID_CFileTransferMgr, testing_core::kLinkedModule, {uuidof<IFileTransferMgr>()}});
    // The core is built from the finished list, so both added components have to be in it before
    // this point for service() to find them.
    m_core = std::make_unique<testing_core::TestCore>(components);
    ASSERT_TRUE(m_core->started());
    const auto registry = m_core->service<IIMRegistry>();
    ASSERT_TRUE(registry);
    // The folder of user.db is made first, before the registry is pointed at the file in it.
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath(u"user"_s)));
    ASSERT_EQ(registry->SetCurrentUserPath(BStr(m_dir.filePath(u"user/user.db"_s)).get()), S_OK);

    // The prompts come from the "platform" configuration; the %s in each is where the file name
    // goes.
    ComPtr<IBaseData> texts;
    ASSERT_TRUE(BaseData::CreateData(texts.Put()));
    (void)texts->SetStr(u"SECURITYCENTER_RECV_REFUSE_PROMPT", u"refused %s");
    (void)texts->SetStr(u"SECURITYCENTER_SEND_REFUSE_PROMPT", u"they refused %s");
    ASSERT_EQ(BaseConfig::SetConfigData(u"platform"_s, texts.get(), 0), S_OK);
  }

  // Returns a new settings object on each call, or null after a failure. The checks are EXPECTs
  // because an ASSERT cannot be used in a function that returns a value.
  ComPtr<IFileTransfersSetting> settings() {
    const auto manager = m_core->service<IFileTransferMgr>();
    ComPtr<IFileTransfersSetting> made;
    EXPECT_TRUE(manager);
    if (manager) {
      EXPECT_EQ(manager->GetSettings(made.Put()), S_OK);
    }
    return made;
  }

  // The chat settings make the user's record on its first reading.
  void setDegree(DWORD degree) {
    // A failed ASSERT in here ends this helper only, not the test that called it.
    const auto made = settings();
    DWORD old = 0;
    ASSERT_EQ(made->GetSafeDegree(&old), S_OK);
    ASSERT_EQ(made->SetSafeDegree(degree), S_OK);
  }

  // Members are destroyed in reverse order: the centre, then the core, and the folder last, so the
  // core is gone before its files are removed.
  QTemporaryDir m_dir;
  std::unique_ptr<testing_core::TestCore> m_core;
  // Made with the fixture, before SetUp starts the core, so the centre has to look up the settings
  // when it is asked and not when it is constructed.
  ComPtr<talkpane::CTXFileTransferSecurityCenter> m_center = talkpane::CTXFileTransferSecurityCenter::Make();
};

TEST_F(SecurityCenterTest, SafeDegree2RefusesEveryFileWithBothPrompts) {
  setDegree(2);
  int verdict = 0;
  BStr recv, send;
  ASSERT_EQ(m_center->CheckFile(1, BStr(u"a%n.txt").get(), &verdict, recv.Put(), send.Put()), S_OK);
  EXPECT_EQ(verdict, talkpane::SecurityVerdict::kRefuse);
  // The peer's name is an argument of the format, never a format itself.
  EXPECT_EQ(ToQString(recv.get()), u"refused a%n.txt"_s);
  EXPECT_EQ(ToQString(send.get()), u"they refused a%n.txt"_s);
}

TEST_F(SecurityCenterTest, OtherDegreesLetFilesThroughAndLeaveThePromptsAlone) {
  for (const DWORD degree : {0u, 1u, 3u}) {
    SCOPED_TRACE(degree);
    setDegree(degree);
    int verdict = 0;
    // Raw pointers that start as null show whether the call wrote to them; as it leaves them null,
    // there is nothing to free.
    BSTR recv = nullptr;
    BSTR send = nullptr;
    ASSERT_EQ(m_center->CheckFile(1, BStr(u"a.txt").get(), &verdict, &recv, &send), S_OK);
    EXPECT_EQ(verdict, talkpane::SecurityVerdict::kNoObjection);
    EXPECT_EQ(recv, nullptr);
    EXPECT_EQ(send, nullptr);
  }
}

TEST_F(SecurityCenterTest, NullOutputsAndLevelsOutOfRangeAreRefused) {
  // 42 is a marker: if it is still there after the call, the null output was noticed before the
  // verdict was written.
  int verdict = 42;
  BStr recv;
  EXPECT_EQ(m_center->CheckFile(1, BStr(u"a.txt").get(), &verdict, recv.Put(), nullptr), E_INVALIDARG);
  EXPECT_EQ(verdict, 42);
  EXPECT_EQ(m_center->SetLevel(3), E_INVALIDARG);
  EXPECT_EQ(m_center->SetLevel(2), S_OK);
  // The level is 2 by now, yet with degree 0 the file gets through: the verdict follows the stored
  // degree, not this level.
  setDegree(0);
  BStr send;
  ASSERT_EQ(m_center->CheckFile(1, BStr(u"a.txt").get(), &verdict, recv.Put(), send.Put()), S_OK);
  EXPECT_EQ(verdict, talkpane::SecurityVerdict::kNoObjection);
}

TEST_F(SecurityCenterTest, SettingsObjectsAreNewEachTimeAndShareTheStoredRecord) {
  const auto first = settings();
  const auto second = settings();
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.get(), second.get());
  DWORD degree = 0;
  ASSERT_EQ(first->GetSafeDegree(&degree), S_OK);
  ASSERT_EQ(first->SetSafeDegree(2), S_OK);
  // The second object reads a 2 that only the first one set.
  ASSERT_EQ(second->GetSafeDegree(&degree), S_OK);
  EXPECT_EQ(degree, 2u);

  BStr folder;
  ASSERT_EQ(second->GetRecvFilePath(folder.Put()), S_OK);
  EXPECT_FALSE(ToQString(folder.get()).isEmpty());  // the resolved default, stored
  // The second object has already read the folder once, so seeing the new value below proves that
  // it keeps no copy of the old one.
  ASSERT_EQ(first->SetRecvFilePath(BStr(u"/tmp/incoming/").get()), S_OK);
  BStr changed;
  ASSERT_EQ(second->GetRecvFilePath(changed.Put()), S_OK);
  EXPECT_EQ(ToQString(changed.get()), u"/tmp/incoming/"_s);
}

// An agent with a configuration of its own.
class FakeAgent final : public ComObject<FakeAgent, SingleThreadCount, DispatchStub<IIMExtensionAgent>> {
 public:
  // Null until a test fills it; GetConfig then still succeeds and hands out null.
  ComPtr<IBaseData> config;
  HRESULT GetPointId(GUID*) override { return E_NOTIMPL; }
  HRESULT GetId(GUID*) override { return E_NOTIMPL; }
  // The copy adds a reference and Detach passes it to the caller, who has to release it; the agent
  // keeps its own.
  HRESULT GetConfig(IBaseData** out) override {
    if (!out) return E_POINTER;
    *out = ComPtr<IBaseData>(config).Detach();
    return S_OK;
  }
  HRESULT GetProvider(REFIID, void**) override { return E_NOTIMPL; }
  HRESULT GetSource(BSTR*) override { return E_NOTIMPL; }
  HRESULT SetConfig(IBaseData*) override { return E_NOTIMPL; }

 private:
  // Private, so that an agent goes only through its reference count and cannot be put on the
  // stack.
  ~FakeAgent() = default;
};

TEST(NotifyExtObjMatchTest, SelectsAgentsWithoutAnApplicationType) {
  const auto match = talkpane::CTXFileTransferNotifyExtObjMatch::Make();
  EXPECT_EQ(match->Match(nullptr), E_FAIL);
  // S_FALSE is a success code too, so the exact values are compared; SUCCEEDED would not tell a
  // selected agent from a skipped one.
  const std::pair<std::optional<QString>, HRESULT> cases[] = {{std::nullopt, S_OK}, {u""_s, S_OK}, {u"abc"_s, S_FALSE}};
  for (const auto& [type, answer] : cases) {
    const auto agent = FakeAgent::Make();
    ASSERT_TRUE(BaseData::CreateData(agent->config.Put()));
    if (type) (void)agent->config->SetStr(u"strAppType", BaseData::Wide(*type));
    EXPECT_EQ(match->Match(agent.get()), answer) << type.value_or(u"(none)"_s).toStdString();
  }
  EXPECT_EQ(match->Match(FakeAgent::Make().get()), S_OK);  // no configuration at all
}

}  // namespace
