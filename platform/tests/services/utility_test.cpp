// Exit call-backs, the server clock and the GUID text.
#include <gtest/gtest.h>

#include <ctime>
#include <vector>

#include <QString>

#include "common/guid_util.h"
#include "common/module_util.h"
#include "common/time_util.h"
#include "port/messages.h"

using namespace port::literals;

namespace {

// These tests pin down the order in which exit call-backs run, how the server clock moves on from
// its last synchronisation, and the GUID text without braces or dashes. The call-backs capture
// nothing, so they record themselves in this shared vector, which the test empties before each
// phase it checks.
std::vector<int> g_ran;

TEST(ExitList, RunsByPriorityFromTheEnd) {
  g_ran.clear();
  // Runs whatever COM call-backs earlier tests left registered, so that the later ExitCom reports
  // only the two added here.
  ModuleUtil::ExitCom();
  ModuleUtil::RegisterExitCallback(2, [] { g_ran.push_back(1); });
  ModuleUtil::RegisterExitCallback(1, [] { g_ran.push_back(2); });
  ModuleUtil::RegisterExitCallback(2, [] { g_ran.push_back(3); });
  ModuleUtil::RegisterComExitCallback([] { g_ran.push_back(100); });
  ModuleUtil::RegisterComExitCallback([] { g_ran.push_back(101); });
  ModuleUtil::ExitCom();
  EXPECT_EQ(g_ran, (std::vector<int>{101, 100}));
  g_ran.clear();
  ModuleUtil::ExitModule();
  // Entries registered by other tests (the timer service) may run too; ours keep their order.
  std::vector<int> ours;
  for (int v : g_ran)
    if (v < 100) ours.push_back(v);
  // Higher priority runs first, and within one priority the latest registration runs first: 3 and
  // 1 have priority 2, 2 has priority 1.
  EXPECT_EQ(ours, (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(g_ran.size(), ours.size()) << "priority-100 entries ran only at ExitCom";
}

TEST(ServerTime, CountsFromTheLastSynchronisation) {
  INT64 local = 0;
  const INT64 before = std::time(nullptr);
  // False still fills in the local time. This holds only while nothing in the process has called
  // SetServerTime.
  EXPECT_FALSE(TimeUtil::GetServerTime(&local));
  EXPECT_GE(local, before);
  DWORD elapsed = 7;
  EXPECT_FALSE(TimeUtil::GetElapsedSeconds(&elapsed));
  EXPECT_EQ(elapsed, 0u);

  const DWORD now = GetTickCount();
  TimeUtil::SetServerTime(1000000, true, now - 5000);  // synchronised five seconds ago
  INT64 server = 0;
  EXPECT_TRUE(TimeUtil::GetServerTime(&server));
  // 1000000 plus the five seconds gives 1000005; one second either way allows for rounding and a
  // slow run.
  EXPECT_GE(server, 1000004);
  EXPECT_LE(server, 1000006);
  DWORD server32 = 0;
  EXPECT_TRUE(TimeUtil::GetServerTime32(&server32));
  EXPECT_EQ(TimeUtil::GetServerSyncTime(), 1000000u);
  EXPECT_TRUE(TimeUtil::GetElapsedSeconds(&elapsed));
  EXPECT_GE(elapsed, 4u);
  EXPECT_LE(elapsed, 6u);
}

TEST(GuidText, ThirtyTwoUpperCaseDigits) {
  QString text;
  const GUID null{};
  GuidUtil::GuidToString(text, &null);
  EXPECT_EQ(text, QString(32, u'0'));
  const GUID id = "{18AD7614-0CE4-4E8F-8295-A8809C3E5CD1}"_guid;
  GuidUtil::GuidToString(text, &id);
  EXPECT_EQ(text, QStringLiteral("18AD76140CE44E8F8295A8809C3E5CD1"));
}

}  // namespace
