/*
 * Drives the status, hot key, sound, received-file and verification pages and checks what reaches
 * the fakes. A typical test sets the stored values, opens the window on a page, changes controls
 * and advances the clock so that the change watch sees it, then presses Apply or OK in the window.
 * For the verification page the server's answer is a step of its own: the test delivers it through
 * the sinks that FakeRights has kept, before or after the window closes.
 */
#include <QKeySequenceEdit>
#include <QTemporaryDir>

#include "lookkit/info_tip.h"
#include "settings/buddy_config_page.h"
#include "settings/hot_key_page.h"
#include "settings/send_file_page.h"
#include "settings/sound_page.h"
#include "settings/status_page.h"
#include "settings_fixture.h"
#include "shared/field_read.h"
#include "testing/ui/fake_dialogs.h"

using namespace settings_test;

namespace {

// Positions of the pages in the window; they must follow its page order, because the tests cast
// the page at an index to a fixed class.
constexpr int kHotKeyPage = 2;
constexpr int kSoundPage = 3;
constexpr int kStatusPage = 4;
constexpr int kSendFilePage = 5;

// Gives false both for a switch that is off and for one that cannot be read, so a false result
// alone does not prove that the field was written.
bool Switch(IBaseData* data, LPCWSTR name) {
  BOOL value = FALSE;
  return SUCCEEDED(data->GetBool(name, &value)) && value;
}

using PagesTest = SettingsTest;

TEST_F(PagesTest, IdleMinutesOutsideOneToNinetyNineAreRefusedWithATip) {
  testing_stubs::SetPlatformTexts({{u"StatusTimeInvalid"_s, u"请输入1到99"_s}});
  // An empty stored value marks input that must be refused. The refused cases come first, while 5,
  // the loaded value, is still the last valid one. The text 05 is accepted and stored as 5.
  const struct {
    QString typed;
    std::optional<DWORD> stored;
  } cases[] = {{u"0"_s, {}}, {u"100"_s, {}}, {u"ab"_s, {}}, {u"99"_s, 99}, {u"1"_s, 1}, {u"05"_s, 5}};
  CConfigDlg& window = Open(kStatusPage);
  auto& page = static_cast<CStatusAndReplyDlg&>(*window.Page(kStatusPage));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    // One window serves all the cases, so the records of the previous one have to go before the
    // counts below mean anything.
    settings->statusWrites.clear();
    status->configs.clear();
    homedeck->boxes.clear();
    page.GetDlgItem(kIdIdleMinutes)->SetWindowText(c.typed);
    (void)page.SendMessage(WM_COMMAND, MAKEWPARAM(kIdIdleMinutes, EN_CHANGE), 0);
    // Lets the page's 200 ms watch tick once, so the edit is noticed before Apply.
    clock->advance(200);
    Click(window, kIdConfigApply);
    if (!c.stored) {
      EXPECT_EQ(page.Tip().Text(), u"请输入1到99"_s);
      // Refusing also puts the loaded minutes back into the field, so the bad text does not stay
      // for the next save.
      EXPECT_EQ(page.GetDlgItem(kIdIdleMinutes)->GetWindowText(), u"5"_s);
      EXPECT_EQ(homedeck->boxes.size(), 1u);
      EXPECT_TRUE(settings->statusWrites.empty());
      EXPECT_TRUE(status->configs.empty());
      continue;
    }
    ASSERT_EQ(settings->statusWrites.size(), 1u);
    EXPECT_EQ(settings->statusWrites[0].minutes, *c.stored);
    ASSERT_EQ(status->configs.size(), 1u);
    IBaseData* config = status->configs[0].get();
    // The page counts in minutes and the status service in seconds: 99 becomes 5940.
    EXPECT_EQ(BaseData::ReadDword(config, u"nIntervalOfNoInputEvent_Sec"), *c.stored * 60);
    EXPECT_TRUE(Switch(config, u"bEnableAutoChange"));
    EXPECT_TRUE(Switch(config, u"bAwayIfLockComputer"));
    // The target the fake loads by default, passed on although the test never touched it.
    EXPECT_EQ(BaseData::ReadWord(config, u"wStatusChangeTo"), 3);
  }
}

TEST_F(PagesTest, AutomaticChangeTurnedOnLaterKeepsTheLoadedTargetStatus) {
  // Target 2 differs from the fake's default 3, so the last check shows that the loaded value
  // survived while its control was disabled.
  settings->status = {FALSE, 10, 2, FALSE};
  CConfigDlg& window = Open(kStatusPage);
  CWnd& page = *window.Page(kStatusPage);
  EXPECT_FALSE(page.GetDlgItem(kIdIdleMinutes)->IsWindowEnabled());
  ClickBox(page, kIdAutoStatusOn);
  EXPECT_TRUE(page.GetDlgItem(kIdStatusTarget)->IsWindowEnabled());
  page.GetDlgItem(kIdIdleMinutes)->SetWindowText(u"7"_s);
  clock->advance(200);
  Click(window, kIdConfigOk);
  ASSERT_EQ(settings->statusWrites.size(), 1u);
  EXPECT_EQ(settings->statusWrites[0].on, TRUE);
  EXPECT_EQ(settings->statusWrites[0].target, 2);
}

// A hot key word has the modifiers in its high byte and the virtual-key code in its low byte:
// Alt+F5 is 0x400 | 0x74 = 0x474. Both directions are checked, so a key loaded and saved again
// stays the same.
TEST_F(PagesTest, HotKeyWordsMatchTheirChords) {
  const struct {
    int chord;
    WORD word;
  } cases[] = {{(Qt::CTRL | Qt::SHIFT | Qt::Key_Z).toCombined(), kDefaultPickUpKey},
               {(Qt::CTRL | Qt::SHIFT | Qt::Key_D).toCombined(), kDefaultCameraKey},
               {(Qt::ALT | Qt::Key_F5).toCombined(), WORD(0x400 | VK_F5)}};
  for (const auto& c : cases) {
    EXPECT_EQ(HotKeyWord(c.chord), c.word);
    EXPECT_EQ(QtCombinationOfHotKey(c.word), c.chord);
  }
}

TEST_F(PagesTest, HotKeysAreWatchedAndBothSaved) {
  CConfigDlg& window = Open(kHotKeyPage);
  auto& page = static_cast<CHotKeyConfigDlg&>(*window.Page(kHotKeyPage));
  EXPECT_EQ(page.Field(0).GetHotKey(), kDefaultPickUpKey);
  // The stored keys are the defaults already: restoring them changes nothing.
  Click(page, kIdDefaultKeys);
  // Two watches follow each other, the page's and then the window's, at 200 ms each.
  clock->advance(400);
  EXPECT_FALSE(window.GetDlgItem(kIdConfigApply)->IsWindowEnabled());

  page.Field(1).Editor()->setKeySequence(QKeySequence(Qt::CTRL | Qt::Key_F5));
  clock->advance(400);
  EXPECT_TRUE(window.GetDlgItem(kIdConfigApply)->IsWindowEnabled());
  Click(window, kIdConfigApply);
  // Both keys are written although just the second was edited; Ctrl+F5 arrives as modifier 2 with
  // VK_F5.
  EXPECT_EQ(hotKeys->writes, (std::vector<FakeHotKeys::Key>{{u"PickUpMsg"_s, 3, 'Z'}, {u"Camera"_s, 2, VK_F5}}));
  // The send key is a setting of the same page, and an unchanged one must not be written along
  // with the hot keys.
  EXPECT_TRUE(chat->sendKeyWrites.empty());
}

TEST_F(PagesTest, SoundPageShowsAndKeepsTheStoredChoices) {
  (void)settings->sound->SetBool(u"bSysMsgStatus", FALSE);
  (void)settings->sound->SetStr(u"bsSysMsgFile", u"Sound\\system.wav");
  CConfigDlg& window = Open(kSoundPage);
  auto& page = static_cast<CSoundConfigDlg&>(*window.Page(kSoundPage));
  EXPECT_EQ(page.List().GetItemText(1, kSoundStateColumn), u"关闭"_s);
  // Nothing was stored for this row, so a missing switch shows as on.
  EXPECT_EQ(page.List().GetItemText(0, kSoundStateColumn), u"开启"_s);

  // Two clicks on the online row give back its value but count as a change.
  page.OnCellClicked(2, kSoundStateColumn);
  page.OnCellClicked(2, kSoundStateColumn);
  EXPECT_EQ(page.List().GetItemText(2, kSoundStateColumn), u"开启"_s);
  EXPECT_TRUE(page.Changed());
  clock->advance(200);
  Click(window, kIdConfigApply);
  ASSERT_EQ(settings->soundWrites.size(), 1u);
  IBaseData* stored = settings->soundWrites[0].get();
  EXPECT_FALSE(Switch(stored, u"bSysMsgStatus")) << "a sound turned off was turned on";
  // The double click ended where it began, and the row's switch is stored as on.
  EXPECT_TRUE(Switch(stored, u"bBuddyLoginStatus"));
  EXPECT_EQ(BaseData::ReadStr(stored, u"bsSysMsgFile"), u"Sound\\system.wav"_s);
}

// The page checks that the file exists, not what it holds: the empty ding.wav is accepted.
TEST_F(PagesTest, ASoundFileMustExist) {
  QTemporaryDir folder;
  const QString wave = folder.filePath(u"ding.wav"_s);
  QFile file(wave);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  testing_ui::FakeDialogs dialogs;
  CConfigDlg& window = Open(kSoundPage);
  auto& page = static_cast<CSoundConfigDlg&>(*window.Page(kSoundPage));

  dialogs.openAnswer = {folder.filePath(u"gone.wav"_s)};
  page.OnCellClicked(0, kSoundChooseColumn);
  // Comparing the whole list also proves that the message appeared once.
  EXPECT_EQ(homedeck->boxes,
            (std::vector<Box>{{u"提示"_s, u"找不到文件，请检查所给的文件名是否正确"_s, homedeck::kBoxOk}}));
  // A refused file must not leave the page marked as changed, or Apply would be enabled for
  // nothing.
  EXPECT_FALSE(page.Changed());

  dialogs.openAnswer = {wave};
  page.OnCellClicked(0, kSoundChooseColumn);
  EXPECT_EQ(page.List().GetItemText(0, kSoundFileColumn), wave);
  EXPECT_TRUE(page.Changed());
}

TEST_F(PagesTest, AChosenReceiveFolderIsStoredWithTheOtherValues) {
  testing_ui::FakeDialogs dialogs;
  dialogs.folderAnswer = u"/home/alice/Downloads"_s;
  CConfigDlg& window = Open(kSendFilePage);
  CWnd& page = *window.Page(kSendFilePage);
  // The loaded degree 1 selects the first of the degree buttons.
  EXPECT_EQ(page.GetDlgItem(kIdSafeDegree1)->SendMessage(BM_GETCHECK), BST_CHECKED);
  Click(page, kIdChooseFolder);
  ASSERT_EQ(dialogs.requests.size(), 1u);
  EXPECT_EQ(dialogs.requests[0].title, u"请选择目录"_s);
  clock->advance(200);
  Click(window, kIdConfigApply);
  // The user chose the folder alone; TRUE and 1 are the loaded values, which must be written with
  // it because one call stores all three.
  EXPECT_EQ(chat->fileReceiveWrites,
            (std::vector<FakeChatSettings::FileReceive>{{TRUE, 1, u"/home/alice/Downloads"_s}}));
}

class VerificationTest : public SettingsTest {
 protected:
  // Opens the page with "verify" stored, changes it to "nobody" and confirms with OK.
  void ChangeToNobody() {
    // Reset on each call, since a successful change leaves 2 in the fake and the next window would
    // then open with another choice.
    settings->buddyType = 1;
    CConfigDlg& window = Open(1);
    CWnd& page = *window.Page(1);
    EXPECT_EQ(page.GetDlgItem(kIdAuthVerify)->SendMessage(BM_GETCHECK), BST_CHECKED);
    (void)page.GetDlgItem(kIdAuthVerify)->SendMessage(BM_SETCHECK, BST_UNCHECKED);
    // The old radio button was cleared by hand above, because ClickBox flips just the one it is
    // given.
    ClickBox(page, kIdAuthNobody);
    clock->advance(400);
    // Apply leaves the window open, so a test can look at the page again when the answer arrives.
    Click(window, kIdConfigApply);
    EXPECT_EQ(rights->sent, std::vector<BYTE>{2});
  }
};

// The result -2 means success, and only then is the new value 2 stored locally. With -4 or -5
// nothing is stored, one message appears and the page goes back to the earlier choice.
TEST_F(VerificationTest, TheServersAnswerDecidesWhatIsStored) {
  const struct {
    LONG answer;
    std::vector<DWORD> writes;
    std::vector<Box> boxes;
  } cases[] = {
      {-2, {2}, {}},
      {-4, {}, {{u"提示"_s, u"设置失败!"_s, homedeck::kBoxOk}}},
      {-5, {}, {{u"提示"_s, u"设置失败!"_s, homedeck::kBoxOk}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    settings->buddyWrites.clear();
    homedeck->boxes.clear();
    rights->sent.clear();
    ChangeToNobody();
    (void)rights->changeSink->OnResult(c.answer, nullptr);
    EXPECT_EQ(settings->buddyWrites, c.writes);
    EXPECT_EQ(homedeck->boxes, c.boxes);
    const int shown = c.writes.empty() ? kIdAuthVerify : kIdAuthNobody;
    EXPECT_EQ(manager->ConfigWindow()->Page(1)->GetDlgItem(shown)->SendMessage(BM_GETCHECK), BST_CHECKED);
    // Closes the window so that the next case opens a new one, which loads buddyType afresh.
    Click(*manager->ConfigWindow(), kIdConfigCancel);
  }
}

// Both sinks outlive the window, because the fake holds them. A late failure must not show its
// message, and a late query reply must not store its 0.
TEST_F(VerificationTest, AnswersAfterTheWindowClosedReachNobody) {
  ChangeToNobody();
  Click(*manager->ConfigWindow(), kIdConfigCancel);
  ASSERT_EQ(manager->ConfigWindow(), nullptr);
  (void)rights->changeSink->OnResult(-4, nullptr);
  ComPtr<IBaseData> reply;
  ASSERT_TRUE(BaseData::CreateData(reply.Put()));
  (void)reply->SetByte(u"cAddBuddyAuthType", 0);
  (void)rights->querySink->OnResult(-2, 1000, reply.get());
  EXPECT_TRUE(homedeck->boxes.empty());
  EXPECT_TRUE(settings->buddyWrites.empty());
}

// The window opens with the local value 0; the server's 2 then replaces it in the page and in the
// local settings.
TEST_F(VerificationTest, TheQueriedValueReplacesTheStoredOne) {
  CConfigDlg& window = Open(1);
  ComPtr<IBaseData> reply;
  ASSERT_TRUE(BaseData::CreateData(reply.Put()));
  (void)reply->SetByte(u"cAddBuddyAuthType", 2);
  (void)rights->querySink->OnResult(-2, 1000, reply.get());
  EXPECT_EQ(settings->buddyWrites, std::vector<DWORD>{2});
  EXPECT_EQ(window.Page(1)->GetDlgItem(kIdAuthNobody)->SendMessage(BM_GETCHECK), BST_CHECKED);
  EXPECT_EQ(window.Page(1)->GetDlgItem(kIdAuthAnyone)->SendMessage(BM_GETCHECK), BST_UNCHECKED);
  clock->advance(400);
  // The update came from the server, not from the user, so there is nothing to apply.
  EXPECT_FALSE(window.GetDlgItem(kIdConfigApply)->IsWindowEnabled());
}

}  // namespace
