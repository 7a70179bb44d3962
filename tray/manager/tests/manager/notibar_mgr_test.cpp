/*
 * Drives the tray manager through its own calls and checks what reached the fakes around it: icon
 * files, icon sets, menus, opened messages and reconnect tip calls. ManagerFixture supplies the
 * manager, those fakes and the values a test sets, such as selfUin, now and exitState. A test
 * usually adds pending items or reports a status, then reads the newest entry of a recording.
 * Clicks need the fake clock to be moved on before they act, so the tests control time completely.
 */
#include <gtest/gtest.h>

#include "manager_fixture.h"
#include "recver/tray_recver_wnd.h"
#include "shared/base_data.h"

using namespace notibar;
using namespace notibar_testing;
using namespace Qt::StringLiterals;

namespace {

// gtest builds a new fixture object for each test. Only state outside the fixture, such as
// g_commands, has to be cleared by hand.
struct TrayManager : ManagerFixture, ::testing::Test {
  // Flattens the pending list to main/sub/key strings, front item first, so that one comparison
  // checks both identity and order.
  QStringList listed() const {
    QStringList names;
    for (const PendingItem& item : manager->Pending().Items())
      names << item.mainType + u'/' + item.subType + u'/' + item.key;
    return names;
  }
  // Reports a status as the manager would receive it for the user's own Uin. The record holds
  // nothing but @wStatus. A failing ASSERT leaves only this helper, not the test that called it.
  void ownStatus(WORD status) {
    ComPtr<IBaseData> record;
    ASSERT_TRUE(BaseData::CreateData(record.Put()));
    record->SetWord(u"@wStatus", status);
    EXPECT_EQ(manager->OnContactIMStatusEvt(kStatusEventChanged, selfUin, record.get()), S_OK);
  }
};

TEST_F(TrayManager, StartShowsTheOfflineIconAndTheProgramsName) {
  EXPECT_EQ(iconFiles, std::vector<QString>{u"offline.ico"_s});
  EXPECT_EQ(icon->tooltip, u"Zorvik"_s);
}

TEST_F(TrayManager, PendingItems) {
  struct Add {
    QString main, sub, key;
  };
  struct Case {
    const char* name;
    std::vector<Add> adds;
    QStringList listed;  // front first
    // Entries expected in icon->sets after all adds; an add that meets a listed item must not
    // leave a second one.
    int sets;
  };
  // The table fixes what makes two items the same. For system items the subtype counts, so
  // imsysmsg and 3 with key 0 are two entries. For a group it does not: teachmsg after groupmsg
  // with key 9 leaves one entry, still under groupmsg. A new item goes to the front, except that
  // an atlertmsg item keeps its place there.
  const Case cases[] = {
      {"same buddy twice",
       {{u"buddy"_s, u"ccmsg"_s, u"7"_s}, {u"buddy"_s, u"ccmsg"_s, u"7"_s}},
       {u"buddy/ccmsg/7"_s},
       1},
      {"system subtypes differ",
       {{u"system"_s, u"imsysmsg"_s, u"0"_s}, {u"system"_s, u"3"_s, u"0"_s}},
       {u"system/3/0"_s, u"system/imsysmsg/0"_s},
       2},
      {"group subtypes differ",
       {{u"group"_s, u"groupmsg"_s, u"9"_s}, {u"group"_s, u"teachmsg"_s, u"9"_s}},
       {u"group/groupmsg/9"_s},
       1},
      {"alert stays first",
       {{u"system"_s, u"atlertmsg"_s, u"1"_s}, {u"buddy"_s, u"ccmsg"_s, u"7"_s}},
       {u"system/atlertmsg/1"_s, u"buddy/ccmsg/7"_s},
       2},
      {"newest first",
       {{u"buddy"_s, u"ccmsg"_s, u"7"_s}, {u"buddy"_s, u"ccmsg"_s, u"8"_s}},
       {u"buddy/ccmsg/8"_s, u"buddy/ccmsg/7"_s},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One manager serves the whole table, so the list and the recorded sets are emptied before
    // each case.
    manager->ClearPendingMsgs();
    icon->sets.clear();
    for (const Add& a : c.adds) {
      // Every add gets a later time than the one before it.
      ++now;
      EXPECT_EQ(add(a.main, a.sub, a.key), S_OK);
    }
    EXPECT_EQ(listed(), c.listed);
    EXPECT_EQ(int(icon->sets.size()), c.sets);
  }
}

// Item 8 takes the front from item 7, and the second add of 7 takes it back. The list still holds
// two entries, and the front one carries the time of the repeat, 3000, not that of its first add.
TEST_F(TrayManager, ARepeatedSenderRefreshesItsTimeAndShowsItsSetAgain) {
  add(u"buddy"_s, u"ccmsg"_s, u"7"_s);
  now = 2000;
  add(u"buddy"_s, u"ccmsg"_s, u"8"_s);
  now = 3000;
  add(u"buddy"_s, u"ccmsg"_s, u"7"_s);
  EXPECT_EQ(listed(), (QStringList{u"buddy/ccmsg/7"_s, u"buddy/ccmsg/8"_s}));
  EXPECT_EQ(icon->shown.back(), manager->Pending().front().iconSet);
  EXPECT_EQ(manager->Pending().front().time, 3000);
}

TEST_F(TrayManager, AMobileItemIsListedWithAnEmptySet) {
  EXPECT_EQ(add(u"mobile"_s, u"sms"_s, u"5"_s), S_OK);
  EXPECT_EQ(listed(), QStringList{u"mobile/sms/5"_s});
  // The item owns a set although there is nothing to draw: its entry exists and is 0.
  EXPECT_EQ(icon->sets.at(manager->Pending().front().iconSet), 0);
}

TEST_F(TrayManager, TheLastMessageOfAChainGoneBringsBackTheStatusIcon) {
  add(u"buddy"_s, u"ccmsg"_s, u"7"_s);
  add(u"group"_s, u"groupmsg"_s, u"9"_s);
  // The buddy was added first and so stands at the back. Its set is noted now, to be recognised
  // when it is shown again.
  const DWORD buddySet = manager->Pending().Items().back().iconSet;
  // The last argument is the number of messages left in the chain. With 1 the item stays listed;
  // with 0 it goes, and the next item's set is shown.
  manager->OnMsgRemoved(BStr(u"group"_s).get(), BStr(u"groupmsg"_s).get(), BStr(u"9"_s).get(), 4, 1);
  EXPECT_EQ(listed().size(), 2);  // one message left in the chain
  manager->OnMsgRemoved(BStr(u"group"_s).get(), BStr(u"groupmsg"_s).get(), BStr(u"9"_s).get(), 5, 0);
  EXPECT_EQ(listed(), QStringList{u"buddy/ccmsg/7"_s});
  EXPECT_EQ(icon->shown.back(), buddySet);
  manager->OnMsgRemoved(BStr(u"buddy"_s).get(), BStr(u"ccmsg"_s).get(), BStr(u"7"_s).get(), 6, 0);
  EXPECT_TRUE(listed().isEmpty());
  // With nothing pending the icon is told to show 0, and no set may remain behind.
  EXPECT_EQ(icon->shown.back(), 0u);
  EXPECT_TRUE(icon->sets.empty());
}

TEST_F(TrayManager, RemovingAnUnlistedItemFailsAndNoIconRefusesItems) {
  EXPECT_EQ(manager->RemovePendingMsg(BStr(u"buddy"_s).get(), BStr(u"ccmsg"_s).get(), BStr(u"1"_s).get()), E_FAIL);
  // A manager fresh from Make() has no icon. That is checked before the list is searched, so
  // removing an unlisted item gives E_NOINTERFACE here and not E_FAIL as above.
  auto bare = CDORNotibarMgr::Make();
  EXPECT_EQ(bare->AddPendingMsg(BStr(u"buddy"_s).get(), BStr(u"ccmsg"_s).get(), BStr(u"1"_s).get()), E_NOINTERFACE);
  EXPECT_EQ(bare->RemovePendingMsg(BStr(u"buddy"_s).get(), BStr(u"ccmsg"_s).get(), BStr(u"1"_s).get()), E_NOINTERFACE);
}

TEST_F(TrayManager, StatusIconsFollowTheOwnStatus) {
  selfUin = 8001;
  // Statuses 4 and 255 have no picture of their own and fall back to the offline one. The tooltip
  // shows the Uin whatever the status.
  const std::pair<WORD, const char16_t*> cases[] = {
      {0, u"offline.ico"},   {1, u"online.ico"},  {2, u"busy.ico"},      {3, u"away.ico"},
      {5, u"invisible.ico"}, {4, u"offline.ico"}, {255, u"offline.ico"},
  };
  for (const auto& [status, file] : cases) {
    ownStatus(status);
    EXPECT_EQ(iconFiles.back(), QString::fromUtf16(file)) << status;
    EXPECT_EQ(icon->tooltip, u"8001"_s);
  }
  EXPECT_EQ(manager->MenuMode(), kMenuAfterLogin);
  // Another Uin's status and statuses while exiting change nothing.
  const auto loaded = iconFiles.size();
  EXPECT_EQ(manager->OnContactIMStatusEvt(kStatusEventChanged, 9, nullptr), S_OK);
  exitState = 1;
  ownStatus(1);
  // Comparing the count also catches a second load of the same file.
  EXPECT_EQ(iconFiles.size(), loaded);
}

TEST_F(TrayManager, RefreshBeforeSignInKeepsTheOfflineIcon) {
  // Uin 0 in both the fixture and the status service means that nobody is signed in.
  selfUin = statuses->selfUin = 0;
  manager->RefreshStatusIcon(0, nullptr, 0, 0);
  EXPECT_EQ(manager->StatusIcon(), kIconOffline);
  EXPECT_EQ(iconFiles.back(), u"offline.ico"_s);
  EXPECT_EQ(manager->MenuMode(), kMenuBeforeLogin);
}

TEST_F(TrayManager, RefreshReadsTheOwnStatus) {
  selfUin = statuses->selfUin = 8001;
  statuses->selfStatus = 2;
  manager->RefreshStatusIcon(0, nullptr, 0, 0);
  EXPECT_EQ(manager->StatusIcon(), kIconBusy);
  EXPECT_EQ(manager->MenuMode(), kMenuAfterLogin);
  statuses->selfStatus = 4;  // not a status of the icon: only a refresh
  manager->RefreshStatusIcon(0, nullptr, 0, 0);
  EXPECT_EQ(manager->StatusIcon(), kIconBusy);
  EXPECT_EQ(iconFiles.back(), u"busy.ico"_s);
}

TEST_F(TrayManager, MenusAndTheirCheckMarks) {
  manager->OnTrayNotify(1, kRightUp);
  EXPECT_TRUE(menus.empty());  // no receiver window: no menu
  // Any handle that is not null will do, since the fixture only records the menus.
  icon->recver = reinterpret_cast<HWND>(1);
  manager->OnTrayNotify(1, kRightUp);
  selfUin = 8001;
  ownStatus(1);
  manager->OnTrayNotify(1, kRightUp);
  ASSERT_EQ(menus.size(), 2u);
  EXPECT_EQ(menus[0].first, kMenuBeforeLogin);
  EXPECT_EQ(menus[1].first, kMenuAfterLogin);

  // Entries with command 0 have no text; they come out as an empty string and match {0, {}}.
  auto commands = [](UINT mode) {
    std::vector<std::pair<UINT, QString>> items;
    for (const TrayMenuEntry& e : TrayMenuEntries(mode))
      items.emplace_back(e.command, e.text ? QString::fromUtf16(e.text) : QString());
    return items;
  };
  using Items = std::vector<std::pair<UINT, QString>>;
  EXPECT_EQ(commands(kMenuBeforeLogin), (Items{{kCmdShowMain, u"TrayShowLoginWnd"_s}, {kCmdExit, u"Exit"_s}}));
  EXPECT_EQ(commands(kMenuAfterLogin), (Items{{kCmdOnline, u"OnLine"_s},
                                              {kCmdBusy, u"Busy"_s},
                                              {kCmdAway, u"Away"_s},
                                              {0, {}},
                                              {kCmdShowMain, u"ShowMain"_s},
                                              {0, {}},
                                              {kCmdExit, u"Exit"_s}}));
  // Invisible (5) and offline (0) have no menu item of their own, so the check mark goes to
  // Online.
  const std::pair<WORD, UINT> checks[] = {
      {1, kCmdOnline}, {2, kCmdBusy}, {3, kCmdAway}, {5, kCmdOnline}, {0, kCmdOnline}};
  for (const auto& [status, item] : checks) EXPECT_EQ(CheckedStatusItem(status), item) << status;
}

// Global because a window procedure is a plain function and cannot capture the test's state.
std::vector<UINT> g_commands;
LRESULT recordCommands(HWND, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_COMMAND) g_commands.push_back(UINT(wParam));
  return 0;
}

TEST_F(TrayManager, ClicksOpenTheFirstPendingMessageOnce) {
  // The chain holds the message to be opened, while add() below only lists the item; a click needs
  // both.
  chains->add(u"buddy"_s, u"ccmsg"_s, u"7"_s, 1);
  add(u"buddy"_s, u"ccmsg"_s, u"7"_s);
  // A single click acts only after a delay, so nothing is opened until the clock moves. Another
  // 100 on the clock opens nothing more: the click fires once.
  manager->OnTrayNotify(1, kLeftUp);
  EXPECT_TRUE(chains->takenFirst.empty());
  clock->advance(10);
  EXPECT_EQ(chains->takenFirst, std::vector<QString>{u"buddy/ccmsg/7"_s});
  clock->advance(100);
  EXPECT_EQ(chains->takenFirst.size(), 1u);

  // A double click opens the message without waiting for the clock.
  manager->OnTrayNotify(1, kLeftDouble);
  EXPECT_EQ(chains->takenFirst.size(), 2u);
}

TEST_F(TrayManager, AClickWithNothingPendingShowsTheMainWindow) {
  // The list outlives single tests, so old commands are dropped first.
  g_commands.clear();
  // A real window is needed here, because the command arrives as a message.
  HWND window = CreateMessageWindow(u"trayrecvtest", recordCommands);
  icon->recver = window;
  manager->OnTrayNotify(1, kLeftUp);
  clock->advance(10);
  EXPECT_EQ(g_commands, std::vector<UINT>{kCmdShowMain});
  DestroyWindow(window);
}

TEST_F(TrayManager, BuddyMessagesOpenAtOnceWithAutomaticShowing) {
  chains->add(u"buddy"_s, u"ccmsg"_s, u"7"_s, 1);
  chains->add(u"group"_s, u"groupmsg"_s, u"9"_s, 1);
  // With automatic showing on, the group item still waits for a click, while the buddy item is
  // opened inside the add itself.
  setting->autoShow = 1;
  add(u"group"_s, u"groupmsg"_s, u"9"_s);
  EXPECT_TRUE(chains->takenFirst.empty());
  add(u"buddy"_s, u"ccmsg"_s, u"7"_s);
  EXPECT_EQ(chains->takenFirst, std::vector<QString>{u"buddy/ccmsg/7"_s});
}

TEST_F(TrayManager, AfterLoginTheReconnectTipStandsInForTheTooltip) {
  manager->OnTrayNotify(1, kMouseMove);
  EXPECT_TRUE(reconnect->calls.empty());  // not before a login succeeded
  manager->OnLoginSucc();
  manager->OnTrayNotify(1, kMouseMove);
  manager->OnTrayNotify(1, kMouseLeave);
  EXPECT_EQ(reconnect->calls, (std::vector<QString>{u"show 0"_s, u"hide"_s}));
  EXPECT_EQ(icon->tooltipShows, std::vector<BOOL>{0});
  // The answer 1 from the tip means it will not appear, so the manager turns the icon's own
  // tooltip back on. The answer 0 before had turned it off.
  reconnect->showAnswer = 1;  // no reconnection under way: the tooltip stays
  manager->OnTrayNotify(1, kMouseMove);
  EXPECT_EQ(icon->tooltipShows, (std::vector<BOOL>{0, 1}));
}

TEST_F(TrayManager, TheReceiverWindowGoingRemovesTheIcon) {
  // The end of the receiver window arrives through the same call as mouse events, with WM_DESTROY
  // as the notification.
  manager->OnTrayNotify(0, WM_DESTROY);
  EXPECT_TRUE(icon->removed);
}

}  // namespace
