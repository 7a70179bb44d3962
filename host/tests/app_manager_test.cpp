// The application list's rules, driven in-process with a fake liveness check.
#include <gtest/gtest.h>

#include "app_manager.h"
#include "fakes.h"

using namespace Qt::StringLiterals;

namespace spanhost {
namespace {
using namespace test;

// Drives CIMAppManager and the AppList behind it with no host process. The fixture joins them to a
// fake module and a fake liveness check, and the tests fill the list through RegisterApp before
// they query, enumerate, modify or empty it. Record builds the REGINFO that these calls take and
// owns the strings its pointers refer to, so it has to outlive the call. A test ages a client by
// editing the fake liveness answers, and a later manager call or Sweep shows the effect.
struct Record {
  Record(DWORD pid, WORD cat, WORD type, LONG window, const QString& account, DWORD uin, const QString& name = u"ZV"_s)
      : account(account), name(name) {
    info.dwSize = kRegInfoSize;
    info.dwProcessId = pid;
    info.wAppCat = cat;
    info.wAppType = type;
    info.hWnd = window;
    // `this->` picks the BStr member; the plain name is the QString parameter, which hides it
    // here.
    info.bsAccount = this->account.get();
    info.dwUin = uin;
    info.bsAppDisplayName = this->name.get();
  }
  BStr account;
  BStr name;
  REGINFO info;
};

class AppManagerTest : public ::testing::Test {
 protected:
  AppManagerTest() : list(liveness), manager(CIMAppManager::Make(list, module, key.ToQString())) {}

  // A category-0 client with a live window.
  ComPtr<FakeApp> addClient(LONG window, const QString& account, DWORD uin) {
    // Has to be set for each client: FakeLiveness answers Gone for a window it does not hold, and
    // the entry would then be dropped.
    liveness.windows[window] = Liveness::Answer::Alive;
    auto app = FakeApp::Make();
    // The process identifier follows from the window, so window 1 registers as process 101.
    Record r(100 + DWORD(window), 0, 1, window, account, uin);
    EXPECT_EQ(manager->RegisterApp(&r.info, app.get()), S_OK);
    return app;
  }

  // Declaration order matters from here on: the list takes the liveness check, and the manager
  // takes the list, the module and the key, so each must exist before its user. Destruction runs
  // backwards, so the manager goes while the module can still count its Unlock and
  // ObjectDestroyed.
  FakeModule module;
  FakeLiveness liveness;
  AppList list;
  BStr key{QString::fromUtf16(marshald::kDefaultCallerKey)};
  ComPtr<CIMAppManager> manager;
};

TEST_F(AppManagerTest, RegisteringTheSameObjectTwiceKeepsOneEntry) {
  auto app = addClient(1, u"alice"_s, 10);
  // Repeats the record addClient built for window 1. The answer is S_FALSE, which is still a
  // success code, so a caller testing only for failure sees no difference.
  Record r(101, 0, 1, 1, u"alice"_s, 10);
  EXPECT_EQ(manager->RegisterApp(&r.info, app.get()), S_FALSE);
  EXPECT_EQ(list.size(), 1u);
}

TEST_F(AppManagerTest, RegisterRefusesBadRecordsAndInvalidClients) {
  Record r(1, 0, 1, 1, u"a"_s, 1);
  auto app = FakeApp::Make();
  EXPECT_EQ(manager->RegisterApp(nullptr, app.get()), E_FAIL);
  // One above the accepted 28. A null or oversized record gives E_FAIL, while a null application,
  // or one whose CheckValid fails, gives E_INVALIDARG. The size is put back before those two cases
  // so that only the application is at fault.
  r.info.dwSize = kRegInfoSize + 1;
  EXPECT_EQ(manager->RegisterApp(&r.info, app.get()), E_FAIL);
  r.info.dwSize = kRegInfoSize;
  EXPECT_EQ(manager->RegisterApp(&r.info, nullptr), E_INVALIDARG);
  auto invalid = FakeApp::Make(E_FAIL);
  EXPECT_EQ(manager->RegisterApp(&r.info, invalid.get()), E_INVALIDARG);
  EXPECT_EQ(list.size(), 0u);
}

TEST_F(AppManagerTest, KeyedOperationsRefuseAWrongOrNullKey) {
  addClient(1, u"alice"_s, 10);
  Record r(0, 0, 0, 0, u"alice"_s, 0);
  LONG value = 7;
  DWORD snapshot = 0;
  ComPtr<IIMStdApp> next;
  // The lower-case copy shows that the key is compared with case, which needs a default key
  // holding at least one capital letter. Detach hands each string over to the loop, which frees it
  // at the end; SysFreeString accepts the null one.
  for (BSTR bad : {static_cast<BSTR>(nullptr), BStr(u"wrong"_s).Detach(), BStr(key.ToQString().toLower()).Detach()}) {
    EXPECT_EQ(manager->IsExistApp(bad, &r.info, 0, &value), E_INVALIDARG);
    EXPECT_EQ(manager->GetAppNumber(bad, &r.info, 4, &value), E_INVALIDARG);
    EXPECT_EQ(manager->CreateAppSnapshot(bad, &r.info, 0, &snapshot), E_INVALIDARG);
    EXPECT_EQ(manager->EnumApp(bad, nullptr, next.Put()), E_INVALIDARG);
    EXPECT_EQ(manager->ModifyApp(bad, nullptr, &r.info, 1), E_INVALIDARG);
    EXPECT_EQ(manager->QueryPendingProcess(bad, 0, 0, &value), E_INVALIDARG);
    EXPECT_EQ(manager->CreateAppProcess(bad, 1, 1), E_INVALIDARG);
    SysFreeString(bad);
  }
  // Still the starting value, so no refused call wrote to its out parameter.
  EXPECT_EQ(value, 7);
}

TEST_F(AppManagerTest, IsExistAppComparesTheSelectedFields) {
  addClient(1, u"alice"_s, 10);
  addClient(2, u"bob"_s, 20);
  // All selected bits must hold for one and the same entry: "bob" with uin 10 finds nothing,
  // although bob is listed and 10 is alice's uin. Category 0 with type 1 matches since addClient
  // registers both clients that way.
  struct Case {
    const char16_t* account;
    DWORD uin;
    WORD type;
    DWORD option;
    LONG expected;
  } cases[] = {
      {u"nobody", 0, 0, 0, 1},  // no bits: any client
      {u"bob", 0, 0, kAppOptAccount, 1},
      {u"Bob", 0, 0, kAppOptAccount, 0},  // with case
      {u"bob", 10, 0, kAppOptAccount | kAppOptUin, 0},
      {u"bob", 20, 0, kAppOptAccount | kAppOptUin, 1},
      {u"x", 0, 1, kAppOptCategory | kAppOptType, 1},
      {u"x", 0, 1, kAppOptType, 0},  // type without category finds nothing
  };
  for (const Case& c : cases) {
    Record r(0, 0, c.type, 0, QString::fromUtf16(c.account), c.uin);
    // Starts at -1, which is neither answer, so a call that wrote nothing would fail the
    // comparison.
    LONG exists = -1;
    EXPECT_EQ(manager->IsExistApp(key.get(), &r.info, c.option, &exists), S_OK);
    EXPECT_EQ(exists, c.expected) << QString::fromUtf16(c.account).toStdString() << " " << c.option;
  }
  LONG exists = -1;
  // A null record is no error: the call succeeds and reports 0 even with two clients listed. Only
  // the null out pointer is refused.
  EXPECT_EQ(manager->IsExistApp(key.get(), nullptr, 0, &exists), S_OK);
  EXPECT_EQ(exists, 0);
  EXPECT_EQ(manager->IsExistApp(key.get(), nullptr, 0, nullptr), E_INVALIDARG);
}

TEST_F(AppManagerTest, GetAppNumberCountsByCategoryAndRefusesTypeAlone) {
  addClient(1, u"alice"_s, 10);
  addClient(2, u"bob"_s, 20);
  Record r(0, 0, 0, 0, {}, 0);
  LONG count = -1;
  EXPECT_EQ(manager->GetAppNumber(key.get(), &r.info, kAppOptCategory, &count), S_OK);
  EXPECT_EQ(count, 2);
  // Differs from IsExistApp, which accepts the type bit alone and answers 0.
  EXPECT_EQ(manager->GetAppNumber(key.get(), &r.info, kAppOptType, &count), E_INVALIDARG);
  // Larger than 28, so refused; here the code is E_INVALIDARG, where RegisterApp gives E_FAIL for
  // the same mistake.
  r.info.dwSize = 40;
  EXPECT_EQ(manager->GetAppNumber(key.get(), &r.info, kAppOptCategory, &count), E_INVALIDARG);
}

TEST_F(AppManagerTest, SnapshotEnumerationEndsAndRejectsOldNumbers) {
  auto a = addClient(1, u"alice"_s, 10);
  auto b = addClient(2, u"bob"_s, 20);
  Record r(0, 0, 0, 0, {}, 0);
  DWORD first = 0;
  ASSERT_EQ(manager->CreateAppSnapshot(key.get(), &r.info, 0, &first), S_OK);
  // Starting equal makes the loop run at least once. It repeats while the new snapshot gets the
  // same number as the first, because the stale number can only be told apart when the two differ.
  DWORD second = first;
  while (second == first) ASSERT_EQ(manager->CreateAppSnapshot(key.get(), &r.info, 0, &second), S_OK);
  ComPtr<IIMStdApp> next;
  // Taking the second snapshot ended the first. The refused call does not advance the current one,
  // which still starts at a.
  EXPECT_EQ(manager->EnumAppNext(first, next.Put()), E_INVALIDARG);
  ASSERT_EQ(manager->EnumAppNext(second, next.Put()), S_OK);
  EXPECT_EQ(next.get(), a.get());
  ASSERT_EQ(manager->EnumAppNext(second, next.Put()), S_OK);
  EXPECT_EQ(next.get(), b.get());
  // The end of a snapshot is reported as E_OUTOFMEMORY, after the entries came in the order they
  // registered.
  EXPECT_EQ(manager->EnumAppNext(second, next.Put()), E_OUTOFMEMORY);
}

TEST_F(AppManagerTest, GoneWindowsLeaveAndHungClientsAreSkipped) {
  auto a = addClient(1, u"alice"_s, 10);
  auto b = addClient(2, u"bob"_s, 20);
  auto c = addClient(3, u"carol"_s, 30);
  // Gone removes an entry, while NoAnswer only passes over it: of three clients, two stay listed
  // and c is the one returned.
  liveness.windows[1] = Liveness::Answer::Gone;
  liveness.windows[2] = Liveness::Answer::NoAnswer;
  ComPtr<IIMStdApp> next;
  ASSERT_EQ(manager->EnumApp(key.get(), nullptr, next.Put()), S_OK);
  EXPECT_EQ(next.get(), c.get());  // a is gone, b does not answer
  EXPECT_EQ(list.size(), 2u);
  // c is the last entry, so there is nothing after it and the call fails.
  EXPECT_EQ(manager->EnumApp(key.get(), c.get(), next.Put()), E_FAIL);
  // b was kept while it did not answer, so it is found again without registering anew.
  liveness.windows[2] = Liveness::Answer::Alive;
  ASSERT_EQ(manager->EnumApp(key.get(), nullptr, next.Put()), S_OK);
  EXPECT_EQ(next.get(), b.get());
}

TEST_F(AppManagerTest, ModifyAppChangesOnlySelectedFields) {
  auto a = addClient(1, u"alice"_s, 10);
  // Carries both a new account and a new uin, but the option selects the account only, so uin 10
  // must survive.
  Record change(0, 0, 0, 0, u"alicia"_s, 99);
  EXPECT_EQ(manager->ModifyApp(key.get(), a.get(), &change.info, kAppOptAccount), S_OK);
  EXPECT_EQ(list.Entries()[0].account, u"alicia"_s);
  EXPECT_EQ(list.Entries()[0].uin, 10u);
  EXPECT_EQ(manager->ModifyApp(key.get(), a.get(), &change.info, kAppOptType), E_INVALIDARG);
  auto stranger = FakeApp::Make();
  // An object that never registered gives E_FAIL, unlike the unsupported type bit, which gives
  // E_INVALIDARG.
  EXPECT_EQ(manager->ModifyApp(key.get(), stranger.get(), &change.info, kAppOptUin), E_FAIL);
  EXPECT_EQ(manager->UnregisterApp(a.get()), S_OK);
  EXPECT_EQ(list.size(), 0u);
}

TEST_F(AppManagerTest, PendingProcessesLastUntilTheyRegisterOrEnd) {
  EXPECT_EQ(manager->CreateAppProcess(key.get(), 2, 3), E_FAIL);  // no AppPath
  // The path number holds the category in the high 16 bits and the type in the low 16: category 2
  // and type 3 give 131075.
  module.paths[(2u << 16) | 3u] = u"/opt/helper"_s;
  ASSERT_EQ(manager->CreateAppProcess(key.get(), 2, 3), S_OK);
  EXPECT_EQ(module.started, QStringList{u"/opt/helper"_s});
  LONG pending = -1;
  ASSERT_EQ(manager->QueryPendingProcess(key.get(), 2, 3, &pending), S_OK);
  EXPECT_EQ(pending, 1);
  ASSERT_EQ(manager->QueryPendingProcess(key.get(), 5, 3, &pending), S_OK);
  EXPECT_EQ(pending, 0);
  // The helper registers under its process identifier.
  auto app = FakeApp::Make();
  // 4242 is the identifier FakeModule::StartProcess returns. Registering under it, with the same
  // category and type, ends the pending state.
  Record r(4242, 2, 3, 0, {}, 0);
  ASSERT_EQ(manager->RegisterApp(&r.info, app.get()), S_OK);
  ASSERT_EQ(manager->QueryPendingProcess(key.get(), 2, 3, &pending), S_OK);
  EXPECT_EQ(pending, 0);
  // Helpers are judged by their process.
  liveness.endedProcesses.insert(4242);
  // The fake reports every process as running unless it is in endedProcesses, so the insert above
  // is what makes this sweep drop the helper.
  list.Sweep();
  EXPECT_EQ(list.size(), 0u);
}

TEST_F(AppManagerTest, ExitPlatformAndObjectLifetimeReachTheModule) {
  // The manager holds one module lock from its creation until its last reference goes, which the
  // reset below brings about.
  EXPECT_EQ(module.locks, 1);
  EXPECT_EQ(manager->ExitPlatform(), S_OK);
  EXPECT_EQ(module.quits, 1);
  manager.reset();
  EXPECT_EQ(module.locks, 0);
  EXPECT_EQ(module.alive, 0);
}

}  // namespace
}  // namespace spanhost
