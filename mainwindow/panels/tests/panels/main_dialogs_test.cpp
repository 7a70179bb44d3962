// The main window's modeless dialogs in the program: the own-profile dialog is one window,
// gone once it closed and asked to be forgotten, and made again on the next request; the
// message manager is made hidden and goes when closed; the add-own-stock dialog is not
// connected yet.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>

#include "../info/info_fakes.h"
#include "info/self_info_dlg.h"
#include "lookkit/base_dlg.h"
#include "panels/main_dialogs_factory.h"
#include "testing/event_loop.h"

namespace {

std::vector<CSelfInfoDlg*> OpenProfiles() {
  std::vector<CSelfInfoDlg*> found;
  for (CBaseDlg* dialog : CBaseDlg::Dialogs())
    if (auto* profile = dynamic_cast<CSelfInfoDlg*>(dialog); profile && profile->GetSafeHwnd())
      found.push_back(profile);
  return found;
}

TEST(MainDialogs, OwnProfileIsOneWindowUntilItClosesAndIsForgotten) {
  auto services = std::make_shared<info_test::FakeInfoServices>();
  (void)services->record(info_test::kSelf)->SetStr(u"strName", u"张三");
  const std::unique_ptr<homedeck::MainDialogs> dialogs = homedeck::NewMainDialogs(services);
  // The manager's part: the dialog's request to be forgotten reaches the main window's seam.
  services->onForgetOwnProfile = [&dialogs] { dialogs->ForgetOwnProfile(); };

  dialogs->ShowOwnProfile();
  dialogs->ShowOwnProfile();
  std::vector<CSelfInfoDlg*> open = OpenProfiles();
  ASSERT_EQ(open.size(), 1u);
  EXPECT_TRUE(open[0]->IsWindowVisible());

  QPointer<QObject> guard = open[0]->LifeGuard();
  open[0]->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  EXPECT_EQ(services->forgottenOwnProfile, 1);
  ASSERT_TRUE(testing_support::runUntil([&] { return guard.isNull(); }));
  EXPECT_TRUE(OpenProfiles().empty());

  dialogs->ShowOwnProfile();
  open = OpenProfiles();
  ASSERT_EQ(open.size(), 1u);
  EXPECT_TRUE(open[0]->IsWindowVisible());
  guard = open[0]->LifeGuard();
  dialogs->ForgetOwnProfile();
  EXPECT_TRUE(testing_support::runUntil([&] { return guard.isNull(); }));

  CWnd* manager = dialogs->NewMessageManager();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->GetWindowText(), QStringLiteral("消息管理器"));
  EXPECT_FALSE(manager->IsWindowVisible());
  // Escape closes it as its close button does; the object goes with the window (the leak
  // check at exit sees it).
  const HWND window = manager->GetSafeHwnd();
  manager->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  EXPECT_FALSE(::IsWindow(window));
  QCoreApplication::processEvents();

  // The precaution dialog is made hidden and kept; closing it only hides it.
  CWnd* precaution = dialogs->NewStockPrecaution();
  ASSERT_NE(precaution, nullptr);
  EXPECT_FALSE(precaution->IsWindowVisible());
  precaution->ShowWindow(SW_SHOW);
  precaution->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  EXPECT_TRUE(::IsWindow(precaution->GetSafeHwnd()));
  EXPECT_FALSE(precaution->IsWindowVisible());
}

}  // namespace
