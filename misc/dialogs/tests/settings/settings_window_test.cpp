#include <gtest/gtest.h>

#include "interfaces/homedeck.h"
#include "settings/buddy_config_page.h"
#include "settings/config_dlg.h"
#include "settings/general_page.h"
#include "settings/user_config_mgr.h"
#include "settings_fakes.h"
#include "testing/manual_clock.h"
#include "testing/stubs/fake_homedeck.h"
#include "testing/stubs/platform_texts.h"

using namespace Qt::StringLiterals;
using namespace sundrix::dialogs;
using namespace settings_test;
using Box = testing_stubs::FakeHomedeck::Box;

namespace {

void Click(CWnd& window, int id) { (void)window.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
void ClickBox(CWnd& page, int id) {
  CWnd* box = page.GetDlgItem(id);
  ASSERT_NE(box, nullptr) << id;
  (void)box->SendMessage(BM_SETCHECK, box->SendMessage(BM_GETCHECK) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
  Click(page, id);
}

class SettingsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_stubs::SetPlatformTexts({{u"AskToSaveConfig"_s, u"是否保存？"_s}, {u"CommonDlg_strPrompt"_s, u"提示"_s}});
    SettingsEnvironment env;
    env.lookUp = [this](REFIID riid, void** service) -> HRESULT {
      if (riid == uuidof<IHomedeckSetting>()) return settings->QueryInterface(riid, service);
      if (riid == uuidof<ITalkpaneSetting>()) return chat->QueryInterface(riid, service);
      if (riid == uuidof<IHomedeckMgr>()) return homedeck->QueryInterface(riid, service);
      if (riid == uuidof<IHotKeyMgr>()) return hotKeys->QueryInterface(riid, service);
      if (riid == uuidof<IRightInfoMgr>()) return rights->QueryInterface(riid, service);
      if (riid == uuidof<IContactStatusMgr>()) return status->QueryInterface(riid, service);
      *service = nullptr;
      return E_NOINTERFACE;
    };
    env.selfUin = [] { return DWORD(1000); };
    manager->SetEnvironment(env);
  }
  void TearDown() override {
    homedeck->answers[u"ShowMessageBox"_s] = E_FAIL;  // discard whatever is left
    if (manager->configWindow()) Click(*manager->configWindow(), kIdConfigCancel);
  }
  CConfigDlg& Open(LONG page) {
    EXPECT_EQ(manager->ShowConfigDlg(page), S_OK);
    return *manager->configWindow();
  }

  testing_support::ScopedManualClock clock;
  ComPtr<FakeSettings> settings = FakeSettings::create();
  ComPtr<FakeChatSettings> chat = FakeChatSettings::create();
  ComPtr<testing_stubs::FakeHomedeck> homedeck = testing_stubs::FakeHomedeck::create();
  ComPtr<FakeHotKeys> hotKeys = FakeHotKeys::create();
  ComPtr<FakeRights> rights = FakeRights::create();
  ComPtr<FakeStatusMgr> status = FakeStatusMgr::create();
  ComPtr<CUserConfigMgr> manager = CUserConfigMgr::create();
};

TEST_F(SettingsWindowTest, OpensOnThePageAskedForAndASecondOpenOnlyRaises) {
  CConfigDlg& window = Open(3);
  EXPECT_EQ(window.currentPage(), 3);
  EXPECT_EQ(window.pageList().GetCurSel(), 3);
  EXPECT_TRUE(window.page(3)->IsWindowVisible());
  EXPECT_FALSE(window.page(0)->IsWindowVisible());
  EXPECT_EQ(manager->ShowConfigDlg(5), S_OK);
  EXPECT_EQ(manager->configWindow(), &window);
  EXPECT_EQ(window.currentPage(), 3);
}

TEST_F(SettingsWindowTest, AnIndexPastThePagesShowsNoPage) {
  CConfigDlg& window = Open(7);
  for (int i = 0; i < window.pageCount(); ++i)
    EXPECT_FALSE(window.page(i)->GetSafeHwnd() && window.page(i)->IsWindowVisible()) << i;
  window.pageList().SetCurSel(0);
  Click(window, kIdPageList);
  EXPECT_EQ(window.currentPage(), 0);
  EXPECT_TRUE(window.page(0)->IsWindowVisible());
}

TEST_F(SettingsWindowTest, TheChangeWatchEnablesApplyAndApplyStoresTheChange) {
  CConfigDlg& window = Open(0);
  CWnd* apply = window.GetDlgItem(kIdConfigApply);
  EXPECT_FALSE(apply->IsWindowEnabled());
  ClickBox(*window.page(0), kIdTopMost);
  clock->advance(200);  // the page notices
  clock->advance(200);  // the window notices
  EXPECT_TRUE(apply->IsWindowEnabled());
  Click(window, kIdConfigApply);
  EXPECT_EQ(settings->topMostWrites, std::vector<BOOL>{TRUE});
  EXPECT_FALSE(apply->IsWindowEnabled());
  EXPECT_FALSE(window.changed());

  // A further change enables Apply again.
  ClickBox(*window.page(0), kIdChatSidebar);
  clock->advance(400);
  EXPECT_TRUE(apply->IsWindowEnabled());
  Click(window, kIdConfigOk);
  EXPECT_EQ(chat->sidebar, TRUE);
  EXPECT_EQ(manager->configWindow(), nullptr);
  EXPECT_TRUE(homedeck->boxes.empty());
}

TEST_F(SettingsWindowTest, AFailedSaveStopsTheOrderAndKeepsTheWindowOpen) {
  settings->topMostAnswer = E_FAIL;
  CConfigDlg& window = Open(0);
  ClickBox(*window.page(0), kIdTopMost);
  ClickBox(*window.page(0), kIdChatAutoShow);
  window.SelectPage(1);  // the verification page, changed too
  (void)window.page(1)->GetDlgItem(kIdAuthAnyone)->SendMessage(BM_SETCHECK, BST_UNCHECKED);
  ClickBox(*window.page(1), kIdAuthNobody);
  clock->advance(400);
  Click(window, kIdConfigOk);
  EXPECT_EQ(homedeck->boxes, (std::vector<Box>{{u"提示"_s, u"网络连接超时，请重试！"_s, homedeck::kBoxOk}}));
  EXPECT_EQ(manager->configWindow(), &window);
  EXPECT_EQ(chat->autoShow, FALSE) << "saving went on past the failed switch";
  EXPECT_TRUE(rights->sent.empty()) << "a later page was saved";
  EXPECT_TRUE(window.page(0)->changed());
}

TEST_F(SettingsWindowTest, ClosingWithChangesAsksWhetherToSave) {
  const struct {
    HRESULT answer;
    bool saveFails;
    bool stored;
    bool staysOpen;
  } cases[] = {
      {E_FAIL, false, false, false},
      {S_OK, false, true, false},
      {S_OK, true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.answer << c.saveFails);
    settings->topMost = FALSE;
    settings->topMostWrites.clear();
    settings->topMostAnswer = c.saveFails ? E_FAIL : S_OK;
    homedeck->boxes.clear();
    homedeck->answers[u"ShowMessageBox"_s] = c.answer;
    CConfigDlg& window = Open(0);
    ClickBox(*window.page(0), kIdTopMost);
    clock->advance(400);
    Click(window, kIdConfigCancel);
    ASSERT_FALSE(homedeck->boxes.empty());
    EXPECT_EQ(homedeck->boxes.front(), (Box{u"提示"_s, u"是否保存？"_s, homedeck::kBoxOkCancel}));
    EXPECT_EQ(settings->topMost, c.stored ? TRUE : FALSE);
    EXPECT_EQ(manager->configWindow() != nullptr, c.staysOpen);
    homedeck->answers[u"ShowMessageBox"_s] = E_FAIL;
    if (manager->configWindow()) Click(*manager->configWindow(), kIdConfigCancel);
  }
}

}  // namespace
