// The follow lists and fellow records with Storage's info storage: a downloaded list is kept in
// ascending Uin order, an unfollow removes the Uin, and the records survive a restart.
#include <gtest/gtest.h>

#include <memory>

#include <QTemporaryDir>

#include "follow_outcomes.h"
#include "interfaces/callback_sinks.h"
#include "interfaces/cs_processor.h"
#include "interfaces/info_storage.h"
#include "interfaces/miniblog.h"
#include "interfaces/storage_registry.h"
#include "miniblog_core.h"
#include "port/bstr.h"
#include "shared/base_data.h"
#include "storage/file_view.h"
#include "testing/core/linked_module.h"
#include "testing/core/network_components.h"
#include "testing/core/storage_components.h"
#include "testing/core/test_core.h"
#include "testing/event_loop.h"
#include "testing/login/fake_scripted_service.h"
#include "testing/net/fake_cs_server.h"

using namespace Qt::StringLiterals;
using miniblog_test::FollowOutcomes;
using testing_login::FakeScriptedService;

namespace {

// Downloads a follow list in two pages, unfollows one Uin, then reads the list and a record back
// through a second core on the same folder. StoredCore brings up the fake service, storage and
// sender, Page writes the scripted replies and Uins flattens a list for comparison. A reply is
// queued before the call that asks for it, and the outcome is heard through FollowOutcomes while
// runUntil waits. Both cores use the UserDataRoot: view, so the first must be gone before the
// second starts.
constexpr DWORD kSelf = 10001;

// The miniblog manager with Storage in `folder`; a second core on the same folder is a restart.
class StoredCore {
 public:
  // Each early return leaves m_ready false, so callers check ready() before blog(): a return ahead
  // of the TestCore line leaves m_core null.
  explicit StoredCore(const QString& folder) : m_fake(m_server) {
    const QByteArray key("MINIBLOG-KEY-016", 16);
    m_server.setKey(key);
    if (!m_server.listen()) return;
    if (!StorageBase::FileView::IsFileViewExist(u"OSRoot:"_s))
      (void)StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, QString(), u"OSRoot:"_s, 0, 0);
    (void)StorageBase::FileView::DeleteFileView(u"UserDataRoot:"_s);
    if (!StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, folder + u"/user"_s, u"UserDataRoot:"_s, 0, 0))
      return;
    std::vector<testing_core::CoreComponent> components = testing_core::NetworkComponents();
    for (testing_core::CoreComponent& c : testing_core::StorageComponents()) components.push_back(c);
    components.push_back({u"MiniBlog"_s, CLSID_CMiniBlogMgr, testing_core::kLinkedModule, {uuidof<IMiniBlogMgr>()}});
    m_core = std::make_unique<testing_core::TestCore>(components);
    if (!m_core->started()) return;
    const auto registry = m_core->service<IIMRegistry>();
    const auto storage = m_core->service<IIMInfoStorage>();
    if (!registry || !storage) return;
    (void)registry->SetAllUserPath(BStr(folder + u"/global.db"_s).get());
    (void)registry->SetCurrentUserPath(BStr(folder + u"/user.db"_s).get());
    // Both database paths point into `folder` before Init runs, which lets a later core on that
    // folder find the same data.
    if (FAILED(storage->Init(kSelf, 0))) return;
    m_ready = testing_core::StartSender(*m_core, key, kSelf, m_server.port(), &m_processor);
  }
  // Members are destroyed only after this body, so the core is reset by hand: otherwise it would
  // still be alive when its file view is deleted. The sender is stopped and released first, while
  // the core still exists.
  ~StoredCore() {
    if (m_processor) (void)m_processor->Stop();
    m_processor = nullptr;
    m_core.reset();
    (void)StorageBase::FileView::DeleteFileView(u"UserDataRoot:"_s);
  }
  bool ready() const { return m_ready; }
  FakeScriptedService& fake() { return m_fake; }
  ComPtr<IMiniBlogMgr> blog() const { return m_core->service<IMiniBlogMgr>(); }

 private:
  // Declared ahead of m_fake, which is constructed from it and destroyed before it.
  testing_net::FakeCsServer m_server{testing_net::FakeCsServer::Transport::Tcp};
  FakeScriptedService m_fake;
  std::unique_ptr<testing_core::TestCore> m_core;
  ComPtr<IIMCSProcessorForLogin> m_processor;
  bool m_ready = false;
};

// A page with the given Uins, claiming `total`; each fellow's "PostNum" is its Uin.
QByteArray Page(DWORD total, const std::vector<DWORD>& uins) {
  // `total` may exceed the entries given: Page(3, {500, 300}) claims three and carries two, so the
  // manager has to ask for another page.
  return miniblog_test::ListPage(total, DWORD(uins.size()), [&uins](QByteArray& out, DWORD i) {
    FakeScriptedService::PutDword(out, uins[i]);
    FakeScriptedService::PutText(out, u"fellow"_s);
    FakeScriptedService::PutDword(out, 1);
    FakeScriptedService::PutDword(out, uins[i]);
  });
}

// A null list or a failed count gives an empty vector and an unreadable entry is skipped, so a
// failure shows up as a mismatch in the comparison.
std::vector<DWORD> Uins(IBaseArray* list) {
  std::vector<DWORD> out;
  UINT count = 0;
  if (!list || FAILED(list->GetCount(&count))) return out;
  for (UINT i = 0; i < count; ++i) {
    DWORD uin = 0;
    if (SUCCEEDED(list->GetDword(i, &uin))) out.push_back(uin);
  }
  return out;
}

TEST(MiniBlogFellowsStored, ListIsSortedUnfollowRemovesAndRecordsSurviveARestart) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  {
    StoredCore core(dir.path());
    ASSERT_TRUE(core.ready());
    const auto blog = core.blog();
    ASSERT_TRUE(blog);
    const auto outcomes = FollowOutcomes::Make();
    // 300 repeats on page 2 and counts once; the later entry wins.
    core.fake().queue(0x2507, 0, Page(3, {500, 300}));
    core.fake().queue(0x2507, 0, Page(3, {300, 100}));
    ASSERT_EQ(blog->UpdateMyFollow(outcomes.get()), S_OK);
    ASSERT_TRUE(testing_support::runUntil([&] { return outcomes->codes.size() == 1; }));
    EXPECT_EQ(outcomes->codes, std::vector<LONG>{-2});
    ComPtr<IBaseArray> list;
    ASSERT_EQ(blog->GetMyFollowList(list.Put()), S_OK);
    // The entries came in as 500, 300, 300, 100, so the order holds across pages and not just
    // within one.
    EXPECT_EQ(Uins(list.get()), (std::vector<DWORD>{100, 300, 500}));

    core.fake().queue(0x250D, 0, FakeScriptedService::Result(0));
    ASSERT_EQ(blog->DelFollow(100, static_cast<IKeyedSinkBase*>(outcomes.get())), S_OK);
    ASSERT_TRUE(testing_support::runUntil([&] { return outcomes->codes.size() == 2; }));
    // Only the code is checked here; reading the list after the restart shows that the removal
    // reached the storage.
    EXPECT_EQ(outcomes->codes.back(), -2);
  }
  // No reply is queued on this core, so what it returns comes from the folder.
  StoredCore again(dir.path());
  ASSERT_TRUE(again.ready());
  const auto blog = again.blog();
  ComPtr<IBaseArray> list;
  ASSERT_EQ(blog->GetMyFollowList(list.Put()), S_OK);
  EXPECT_EQ(Uins(list.get()), (std::vector<DWORD>{300, 500}));
  ComPtr<IBaseData> record;
  ASSERT_EQ(blog->GetFellowInfo(500, record.Put()), S_OK);
  DWORD posts = 0;
  EXPECT_TRUE(SUCCEEDED(record->GetDword(u"PostNum", &posts)));
  EXPECT_EQ(posts, 500u);
  // A Uin never seen gives an empty record.
  ComPtr<IBaseData> unknown;
  ASSERT_EQ(blog->GetFellowInfo(42, unknown.Put()), S_OK);
  // Starts at -1 so that the 0 below must have been written by GetCount.
  INT fields = -1;
  EXPECT_TRUE(SUCCEEDED(unknown->GetCount(&fields)));
  EXPECT_EQ(fields, 0);
}

}  // namespace
