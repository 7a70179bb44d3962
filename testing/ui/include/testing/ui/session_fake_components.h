// The components that serve the stand-ins of session_fakes.h to a test core.
#pragma once

#include <vector>

#include "interfaces/abuse_report.h"
#include "interfaces/contact_finder.h"
#include "interfaces/homedeck_setting.h"
#include "interfaces/sessions.h"
#include "interfaces/user_dialogs.h"
#include "testing/core/test_core.h"
#include "testing/ui/session_fakes.h"

namespace testing_ui {

// Builds a fresh list on each call, tying a component name and a class ID to the fakes' library
// and the interface it is asked for. It touches no session state, so what a test has set up there
// stays as it was.
inline std::vector<testing_core::CoreComponent> SessionFakeComponents() {
  const QString fakes = QStringLiteral("libzv_ui_fakes.so");
  return {
      {QStringLiteral("BuddySessions"), CLSID_FakeBuddySessions, fakes, {uuidof<IBuddySessionMgr>()}},
      {QStringLiteral("GroupSessions"), CLSID_FakeGroupSessions, fakes, {uuidof<IGroupSessionMgr>()}},
      {QStringLiteral("DiscussSessions"), CLSID_FakeDiscussSessions, fakes, {uuidof<IDiscussSessionMgr>()}},
      {QStringLiteral("TempSessions"), CLSID_FakeTempSessions, fakes, {uuidof<ITempSessionMgr>()}},
      {QStringLiteral("ShieldSettings"), CLSID_FakeShieldSettings, fakes, {uuidof<IHomedeckSetting>()}},
      {QStringLiteral("Reports"), CLSID_FakeReports, fakes, {uuidof<ISpitefulReport>()}},
      {QStringLiteral("AddBuddy"), CLSID_FakeAddBuddy, fakes, {uuidof<IAddBuddyMgr>()}},
      {QStringLiteral("Finder"), CLSID_FakeFinder, fakes, {uuidof<IContactFingerMgr>()}},
  };
}

}  // namespace testing_ui
