// The automatic status, driven by a hand-made desktop and the hand-driven clock that runs its
// two checks.
#include <gtest/gtest.h>

#include "port/desktop_activity.h"
#include "presence/contact_status_mgr.h"
#include "presence_core.h"
#include "testing/manual_clock.h"

using namespace presence_test;
using presence::AutoCause;
using presence::CContactStatusMgr;

namespace {

// Stands in for the desktop. Tests set the public fields between clock steps, and the status
// checks see them at their next run.
class HandDesktop final : public port::DesktopActivity {
 public:
  bool IdleMilliseconds(DWORD* ms) override {
    // Returning false leaves *ms unwritten, which is how the desktop says that the idle time is
    // unknown.
    if (!idleKnown) return false;
    *ms = idle;
    return true;
  }
  bool IsScreenLocked() override { return locked; }
  bool ActiveFullScreenWindow(port::FullScreenWindow* window) override {
    // Window id 0 stands for no full-screen window, so fillScreen(0) clears the screen.
    if (fullScreen.id == 0) return false;
    *window = fullScreen;
    return true;
  }
  DWORD idle = 0;
  bool idleKnown = true;
  bool locked = false;
  port::FullScreenWindow fullScreen;
};

// Fixture that goes online with the hand-made desktop in place. Time passes just through check()
// and restoreChecks(), so a test decides exactly which checks have run.
class AutoStatusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_core.ready());
    m_status = m_core.service<IContactStatusMgr>();
    ASSERT_TRUE(m_status);
    // A plain pointer to the object behind m_status, used to look at the automatic part's state.
    // m_status is what keeps it alive.
    m_impl = Implementation<CContactStatusMgr>(m_status);
    ASSERT_EQ(m_status.As(m_self), S_OK);
    // Swapped in before going online, because going online starts the watching and the first check
    // must already see this desktop.
    m_previous = port::ReplaceDesktopActivity(&m_desktop);
    ASSERT_EQ(m_self->SetSelfUin(kSelfUin), S_OK);
    ASSERT_EQ(m_self->ChangeSelfStatus(OnlineStatus::kOnline), S_OK);
  }
  // The installed pointer refers to a member of this fixture, so the former desktop must be put
  // back before the members are destroyed.
  void TearDown() override { (void)port::ReplaceDesktopActivity(m_previous); }
  // One automatic-status check: every 30 s.
  void check() { m_clock->advance(30000); }
  // The restore check runs every second until the status is restored; this runs five of them,
  // filling the time to the core's next shared 5 s tick, which serves the 30 s check.
  void restoreChecks() { m_clock->advance(5000); }
  // 99 is returned if the read fails. It matches none of the expected states, so a failed read
  // cannot pass as one.
  WORD own() {
    WORD value = 99;
    (void)m_status->GetStatus(kSelfUin, &value);
    return value;
  }
  // The window and the screen are both given as 1920 x 1080, so the window fills the screen. The
  // flag marks a window of the client itself.
  void fillScreen(std::uint64_t id, bool own = false) {
    m_desktop.fullScreen = {id, u"film"_s, 1920, 1080, 1920, 1080, own};
  }
  // Builds a settings record. The first letter of each key picks the setter: b for BOOL, n for
  // INT, and WORD for the rest, such as wStatusChangeTo.
  ComPtr<IBaseData> config(std::initializer_list<std::pair<const char16_t*, int>> values) {
    ComPtr<IBaseData> data;
    EXPECT_TRUE(BaseData::CreateData(data.Put()));
    for (const auto& [key, value] : values) {
      const QString name = QString::fromUtf16(key);
      if (name.startsWith(u'b'))
        data->SetBool(key, value);
      else if (name.startsWith(u'n'))
        data->SetInt(key, value);
      else
        data->SetWord(key, WORD(value));
    }
    return data;
  }

  // Declared before the core so that it is built first and destroyed last. The core's timers then
  // have the manual clock for their whole life.
  testing_support::ScopedManualClock m_clock;
  PresenceCore m_core;
  HandDesktop m_desktop;
  port::DesktopActivity* m_previous = nullptr;
  ComPtr<IContactStatusMgr> m_status;
  ComPtr<IContactSelfStatus> m_self;
  CContactStatusMgr* m_impl = nullptr;
};

TEST_F(AutoStatusTest, IdleTurnsAwayAndInputRestoresOnline) {
  EXPECT_TRUE(m_impl->Automatic().IsWatching());
  // One second under the 300 s limit, which keeps the status. Exactly 300 s below is enough to
  // change it.
  m_desktop.idle = 299 * 1000;
  check();
  EXPECT_EQ(own(), OnlineStatus::kOnline);
  m_desktop.idle = 300 * 1000;
  check();
  EXPECT_EQ(own(), OnlineStatus::kAway);
  EXPECT_EQ(m_impl->Automatic().CurrentAutoCause(), AutoCause::NoInput);
  // Watching and restoring take turns: turning away stops the 30 s check and starts the restore
  // check, and coming back online reverses that.
  EXPECT_TRUE(m_impl->Automatic().IsRestoring());
  EXPECT_FALSE(m_impl->Automatic().IsWatching());
  // The idle time is still 300 s, so five restore checks leave the status away.
  restoreChecks();
  EXPECT_EQ(own(), OnlineStatus::kAway);
  m_desktop.idle = 200;
  restoreChecks();
  EXPECT_EQ(own(), OnlineStatus::kOnline);
  EXPECT_TRUE(m_impl->Automatic().IsWatching());
  EXPECT_FALSE(m_impl->Automatic().IsRestoring());
}

TEST_F(AutoStatusTest, FullScreenOfAnotherProgramAtTwoChecksTurnsBusyAndBeatsTheLock) {
  fillScreen(42, true);  // the client itself never counts
  // Four checks cover 120 s, more than the two sightings that turn another program's window busy.
  for (int i = 0; i < 4; ++i) check();
  EXPECT_EQ(own(), OnlineStatus::kOnline);

  fillScreen(43);
  m_desktop.locked = true;
  check();  // counters at 30 s
  check();  // 60 s: window remembered, then the lock wins this check
  EXPECT_EQ(own(), OnlineStatus::kAway);
  EXPECT_EQ(m_impl->Automatic().CurrentAutoCause(), AutoCause::Locked);
  // The lock ends and the status returns to online, but window 43 stays remembered. That is why
  // its next sighting below counts as the second.
  m_desktop.locked = false;
  restoreChecks();
  EXPECT_EQ(own(), OnlineStatus::kOnline);

  m_desktop.locked = true;
  check();
  check();  // the same window 60 s later: busy, ahead of the lock
  EXPECT_EQ(own(), OnlineStatus::kBusy);
  EXPECT_EQ(m_impl->Automatic().CurrentAutoCause(), AutoCause::FullScreen);
  // The desktop is still locked here, and the status comes back all the same: the restore looks at
  // the cause that changed it, the full-screen window.
  fillScreen(0);
  restoreChecks();
  EXPECT_EQ(own(), OnlineStatus::kOnline);
}

TEST_F(AutoStatusTest, HandChosenStatusStopsTheChecksAndUnknownDesktopDoesNothing) {
  ASSERT_EQ(m_self->ChangeSelfStatus(OnlineStatus::kBusy), S_OK);
  // A status chosen by hand other than online switches the watching off, and choosing online again
  // lets the automatic checks run.
  EXPECT_FALSE(m_impl->Automatic().IsWatching());
  ASSERT_EQ(m_self->ChangeSelfStatus(OnlineStatus::kOnline), S_OK);
  m_desktop.idleKnown = false;
  // 1000 s would be far over the limit. With idleKnown false the value is not handed out, so the
  // status must stay online.
  m_desktop.idle = 1000 * 1000;
  for (int i = 0; i < 4; ++i) check();
  EXPECT_EQ(own(), OnlineStatus::kOnline);
}

TEST_F(AutoStatusTest, SettingsAreCheckedStoredAndReadBack) {
  struct Case {
    std::initializer_list<std::pair<const char16_t*, int>> values;
    HRESULT expected;
  };
  // The rows mark the limits: an interval of 29 s is refused and 30 s accepted, status 255 is
  // refused, and switching the idle rule on without a status is refused too.
  const Case cases[] = {
      {{{u"bAutoChangeIfNoInputEvent", 1}, {u"nIntervalOfNoInputEvent_Sec", 29}, {u"wStatusChangeTo", 3}},
       E_INVALIDARG},
      {{{u"bAutoChangeIfNoInputEvent", 1}, {u"nIntervalOfNoInputEvent_Sec", 60}, {u"wStatusChangeTo", 255}},
       E_INVALIDARG},
      {{{u"bAutoChangeIfNoInputEvent", 1}, {u"nIntervalOfNoInputEvent_Sec", 60}}, E_INVALIDARG},
      {{{u"bAutoChangeIfNoInputEvent", 1}, {u"nIntervalOfNoInputEvent_Sec", 30}, {u"wStatusChangeTo", 2}}, S_OK},
  };
  // The accepted row comes last, so the values read next are the ones it set.
  for (const Case& c : cases) EXPECT_EQ(m_status->SetAutoChangeConfig(config(c.values).get()), c.expected);
  EXPECT_EQ(m_impl->Automatic().AutoConfig().intervalSec, 30);
  EXPECT_EQ(m_impl->Automatic().AutoConfig().statusChangeTo, 2);

  ASSERT_EQ(
      m_status->SetAutoChangeConfig(config({{u"bAutoChangeIfNoInputEvent", 0}, {u"bBusyIfAppFullScreen", 0}}).get()),
      S_OK);
  ComPtr<IBaseData> read;
  ASSERT_EQ(m_status->GetAutoChangeConfig(read.Put()), S_OK);
  // Each variable starts with a value other than the expected one, so a getter that wrote nothing
  // would be noticed.
  INT interval = -1;
  WORD target = 9;
  BOOL busy = 1;
  BOOL lock = 0;
  EXPECT_EQ(read->GetInt(u"nIntervalOfNoInputEvent_Sec", &interval), S_OK);
  EXPECT_EQ(read->GetWord(u"wStatusChangeTo", &target), S_OK);
  EXPECT_EQ(read->GetBool(u"bBusyIfAppFullScreen", &busy), S_OK);
  EXPECT_EQ(read->GetBool(u"bAwayIfLockComputer", &lock), S_OK);
  // With the idle rule off, interval and target read back as 0, although 30 and 2 were set before.
  EXPECT_EQ(interval, 0);
  EXPECT_EQ(target, 0);
  EXPECT_EQ(busy, 0);
  // No record in this test names the lock setting, so it still has its value of 1.
  EXPECT_EQ(lock, 1);

  // A fresh component reads what was stored.
  auto again = CContactStatusMgr::Make();
  // A second component, started beside the first, has no settings in memory and must load them
  // from storage.
  ASSERT_EQ(again->OnStart(), S_OK);
  EXPECT_EQ(again->Automatic().AutoConfig().busyIfFullScreen, 0);
  EXPECT_EQ(again->Automatic().AutoConfig().noInput, 0);
}

}  // namespace
