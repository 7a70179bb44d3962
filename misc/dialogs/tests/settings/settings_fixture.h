// The settings window's tests: the service with fakes in front of the core, on a hand-driven clock.
#pragma once

#include <gtest/gtest.h>

#include "interfaces/homedeck.h"
#include "settings/config_dlg.h"
#include "settings/user_config_mgr.h"
#include "settings_fakes.h"
#include "testing/manual_clock.h"
#include "testing/stubs/fake_homedeck.h"
#include "testing/stubs/platform_texts.h"

namespace settings_test {

using namespace Qt::StringLiterals;
using namespace sundrix::dialogs;
using Box = testing_stubs::FakeHomedeck::Box;

// Sends the page the command a button would send, without touching the button, so a check mark
// does not change.
inline void Click(CWnd& window, int id) { (void)window.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
// Flips the check mark first and then sends the command, so a handler that reads the box finds its
// new state. Other radio buttons of the group are not cleared; a test has to do that itself.
inline void ClickBox(CWnd& page, int id) {
  CWnd* box = page.GetDlgItem(id);
  // A failed assertion returns from this helper only; the calling test runs on.
  ASSERT_NE(box, nullptr) << id;
  (void)box->SendMessage(BM_SETCHECK, box->SendMessage(BM_GETCHECK) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
  Click(page, id);
}

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_stubs::SetPlatformTexts({{u"AskToSaveConfig"_s, u"是否保存？"_s}, {u"CommonDlg_strPrompt"_s, u"提示"_s}});
    // Hands out the fakes by interface. The members are read at each call, so a test may replace
    // one before the page asks for it.
    env.lookUp = [this](REFIID riid, void** service) -> HRESULT {
      if (riid == uuidof<IHomedeckSetting>()) return settings->QueryInterface(riid, service);
      if (riid == uuidof<ITalkpaneSetting>()) return chat->QueryInterface(riid, service);
      if (riid == uuidof<IHomedeckMgr>()) return homedeck->QueryInterface(riid, service);
      if (riid == uuidof<IHotKeyMgr>()) return hotKeys->QueryInterface(riid, service);
      if (riid == uuidof<IRightInfoMgr>()) return rights->QueryInterface(riid, service);
      if (riid == uuidof<IContactStatusMgr>()) return status->QueryInterface(riid, service);
      if (riid == uuidof<IAudioDeviceMgr>()) return audio->QueryInterface(riid, service);
      if (riid == uuidof<IContactInfoCore>()) return contacts->QueryInterface(riid, service);
      if (riid == uuidof<ILoginAccountMgr>()) return accounts->QueryInterface(riid, service);
      *service = nullptr;
      // An interface without a fake gets a null pointer and a failure, so the code under test
      // meets a missing service rather than a stray pointer.
      return E_NOINTERFACE;
    };
    env.selfUin = [] { return DWORD(1000); };
    env.areaName = [](DWORD code) { return u"区%1"_s.arg(code); };
    env.subAreas = [this](DWORD parent) {
      subAreaRequests.push_back(parent);
      // The top level gives two areas; below it the numbers derive from the parent, so 110000
      // yields 110100 and 110300. Each request is noted for the tests to check.
      return parent == 0 ? std::vector<DWORD>{110000, 440000} : std::vector<DWORD>{parent + 100, parent + 300};
    };
    manager->SetEnvironment(env);
  }
  // Closes the window while the fakes still exist. Cancel may ask about unsaved changes, hence the
  // answer set first.
  void TearDown() override {
    homedeck->answers[u"ShowMessageBox"_s] = E_FAIL;  // discard whatever is left
    if (manager->ConfigWindow()) Click(*manager->ConfigWindow(), kIdConfigCancel);
  }
  // Returns the manager's current window, new or already open. The reference dies with the window,
  // so do not use it after OK or Cancel has closed it.
  CConfigDlg& Open(LONG page) {
    EXPECT_EQ(manager->ShowConfigDlg(page), S_OK);
    return *manager->ConfigWindow();
  }

  SettingsEnvironment env;
  testing_support::ScopedManualClock clock;
  ComPtr<FakeSettings> settings = FakeSettings::Make();
  ComPtr<FakeChatSettings> chat = FakeChatSettings::Make();
  ComPtr<testing_stubs::FakeHomedeck> homedeck = testing_stubs::FakeHomedeck::Make();
  ComPtr<FakeHotKeys> hotKeys = FakeHotKeys::Make();
  ComPtr<FakeRights> rights = FakeRights::Make();
  ComPtr<FakeStatusMgr> status = FakeStatusMgr::Make();
  ComPtr<FakeAudioDevices> audio = FakeAudioDevices::Make();
  ComPtr<FakeContacts> contacts = FakeContacts::Make();
  ComPtr<FakeAccounts> accounts = FakeAccounts::Make();
  std::vector<DWORD> subAreaRequests;
  // Declared last and so destroyed first, while the clock, the environment and the fakes it works
  // with are still there.
  ComPtr<CUserConfigMgr> manager = CUserConfigMgr::Make();
};

}  // namespace settings_test
