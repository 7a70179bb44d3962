#include <gtest/gtest.h>

#include "../../../icon/tests/icon/fake_tray_shell.h"
#include "common/reconnect.h"
#include "interfaces/tray.h"
#include "testing/core/test_core.h"

using namespace Qt::StringLiterals;

namespace {

// The core makes Notibar's components from the module and starts them; the manager's start
// makes its tray icon through the core and shows it.
TEST(NotibarModule, TheCoreMakesAndStartsTheComponents) {
  notibar_testing::ScopedFakeShell shell;
  testing_core::TestCore core(
      {{u"CDORNotibarMgr"_s, CLSID_CDORNotibarMgr, u"libNotibar.so"_s, {uuidof<ITrayMgr>()}},
       {u"CReconnectMgr"_s, CLSID_CReconnectMgr, u"libNotibar.so"_s, {uuidof<IReconnectMgr>()}},
       {u"CNotibarFactory"_s, CLSID_CNotibarFactory, u"libNotibar.so"_s, {uuidof<ITrayIconFactory>()}}},
      {{uuidof<ITrayIcon>(), CLSID_CNotibar, u"libNotibar.so"_s}});
  ASSERT_TRUE(core.started());
  EXPECT_TRUE(core.service<ITrayMgr>());
  EXPECT_TRUE(core.service<IReconnectMgr>());
  EXPECT_TRUE(shell.state->visible);

  const auto factory = core.service<ITrayIconFactory>();
  ASSERT_TRUE(factory);
  ComPtr<ITrayIcon> icon;
  EXPECT_EQ(factory->CreateTrayIcon(nullptr, icon.Put()), S_OK);
  HWND window = nullptr;
  EXPECT_EQ(icon->GetRecverWnd(&window), S_OK);
  core.exit();
  EXPECT_FALSE(shell.state->visible);  // the manager's stop removed the icon
}

}  // namespace
