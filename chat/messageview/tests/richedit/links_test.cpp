// What hovering and clicking the links of a view do, and the member menu.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QUrl>

#include "interfaces/chat_session.h"
#include "interfaces/msg_pack.h"
#include "kernel/messages/msg_util.h"
#include "kernel/web/web_entry.h"
#include "lookkit/menu_xp.h"
#include "module/talkpane_service.h"
#include "port/ui/menu.h"
#include "shared/base_data.h"
#include "talkpane/messageview/chat_rich_edit.h"
#include "talkpane/messageview/rich_edit_ops.h"
#include "testing/login/login_fakes.h"
#include "testing/ui/recording_opener.h"
#include "testing/ui/recording_window.h"
#include "testing/ui/ui_core.h"
#include "testing/ui/ui_state.h"

namespace messageview_test {
namespace {

using namespace Qt::StringLiterals;
using testing_ui::RecordingOpener;
using testing_ui::State;

// Checks where hovering, clicking and right-clicking the links of a read-only view lead: to a
// chat, a dialog, the browser, a file opener, a menu or a message to the owner window. The fixture
// puts recorders in place of those targets, so that the tests read back what was asked for. Most
// tests append a link, take its range from the view's list of links and send a notification for
// that range; one uses real mouse clicks. Recorded calls pile up within a test, so loops over
// cases clear them or start a new recorder.
constexpr DWORD kSelf = 10000;
constexpr DWORD kBuddy = 10002;
// A member of the group that is never added as a buddy, so chats with it are temporary ones.
constexpr DWORD kStranger = 10009;
constexpr DWORD kGroup = 50001;

// Answers every pop-up menu with `choice`; keeps the commands and states of the last one.
class MenuAnswers final : public port::ui::PopupMenuRunner {
 public:
  // Installs itself for its lifetime and hands back the previous runner at the end, so two of
  // these must be destroyed in the reverse order of their creation.
  MenuAnswers() : m_previous(port::ui::SetPopupMenuRunner(this)) {}
  ~MenuAnswers() override { port::ui::SetPopupMenuRunner(m_previous); }

  // Copies the identifiers and states out while the menu is open, because the tests look at them
  // only after it has closed. An entry without item data is recorded with identifier 0.
  UINT Run(CMenu& menu, POINT, CWnd*) override {
    ++shown;
    items.clear();
    for (UINT i = 0; i < menu.GetMenuItemCount(); ++i) {
      const auto* item = reinterpret_cast<const CMenuXPItem*>(menu.GetMenuItemData(i, MF_BYPOSITION));
      items.emplace_back(item ? item->m_dwID : 0, menu.GetMenuState(i, MF_BYPOSITION));
    }
    return choice;
  }
  std::vector<DWORD> ids() const {
    std::vector<DWORD> result;
    for (const auto& [id, state] : items) result.push_back(id);
    return result;
  }
  // An absent item gives a value with all bits set, so a test for MF_GRAYED alone would take it
  // for a grayed one; check ids() as well.
  UINT stateOf(DWORD id) const {
    for (const auto& [item, state] : items)
      if (item == id) return state;
    return UINT(-1);
  }

  // The command returned as the user's pick; 0 picks nothing. Set it before the click, since the
  // menu is answered while the click is handled.
  UINT choice = 0;
  // Counts up over the whole test and is not reset, so compare it with an earlier value.
  int shown = 0;
  std::vector<std::pair<DWORD, UINT>> items;

 private:
  port::ui::PopupMenuRunner* m_previous;
};

// The opener captures nothing and reaches the list through this function. The list outlives each
// test, which is why the fixture's constructor empties it.
std::vector<QString>& OpenedUrls() {
  static std::vector<QString> urls;
  return urls;
}

class LinkTest : public ::testing::Test {
 protected:
  LinkTest() : owner({kRichEditOwnerNotify}) {
    core.addBuddy(kBuddy);
    // A status of 0 grays command 100 in the member menu, so the tests start from one that leaves
    // it enabled.
    testing_login::StatusState().status->selfStatus = 10;
    State().groups[kGroup].members = {kSelf, kBuddy, kStranger};
    EXPECT_TRUE(view.Create(WS_CHILD | WS_VISIBLE | ES_READONLY, RECT{0, 0, 300, 200}, &owner, 533));
    // The owner receives the view's notifications, which the hover and menu tests read from its
    // recorded messages.
    view.SetOwnerWindow(owner.GetSafeHwnd());
    OpenedUrls().clear();
    Util::Web::SetUrlOpener([](const QUrl& url) {
      OpenedUrls().push_back(url.toString());
      return true;
    });
  }
  // The opener is global to the program, so it must not stay set after the test.
  ~LinkTest() override { Util::Web::SetUrlOpener(nullptr); }

  // Presses the mouse on the link's range as the view reports it.
  void Notify(const tagRichLink& link, UINT message) {
    ENLINK notify{};
    notify.msg = message;
    // The range tells apart two links with equal text and number, as the stock test needs.
    notify.chrg = {link.start, link.end};
    view.OnLinkNotify(notify);
  }

  // The declaration order matters: the core exists before the windows and outlives them, and the
  // view, a child of the owner, is destroyed before it.
  testing_ui::UiCore core{kSelf, {.objects = {{uuidof<IIMMsgPack>(), CLSID_MsgPack, u"libCommon.so"_s}}}};
  testing_ui::RecordingWindow owner;
  CChatRichEdit view;
  MenuAnswers menus;
};

TEST_F(LinkTest, ClickOnAMemberOpensTheRightKindOfChat) {
  RichEditAppendLink(view, u"Bob"_s, LONG(kBuddy), 0, kRichLinkMember);
  RichEditAppendLink(view, u"Eve"_s, LONG(kStranger), LONG(kGroup), kRichLinkMember);
  RichEditAppendLink(view, u"me"_s, LONG(kSelf), 0, kRichLinkMember);
  for (const tagRichLink& link : view.Links()) Notify(link, WM_LBUTTONDOWN);
  // Three clicks open two chats: the link to the own number opens none.
  ASSERT_EQ(State().chatSessions->opened.size(), 2u);
  EXPECT_EQ(State().chatSessions->opened[0].first, kBuddy);
  EXPECT_EQ(State().chatSessions->opened[0].second, kChatSessionBuddy);
  EXPECT_EQ(State().chatSessions->opened[1].first, kStranger);
  EXPECT_EQ(State().chatSessions->opened[1].second, kChatSessionTemp);
  // A view's temporary chat names the member only: no group or discussion it came from.
  EXPECT_FALSE(State().chatSessions->openContexts[0]);
  IBaseData* context = State().chatSessions->openContexts[1].get();
  ASSERT_TRUE(context);
  DWORD to = 0, root = 0;
  BYTE kind = 0;
  EXPECT_EQ(context->GetDword(u"dwToUin", &to), S_OK);
  EXPECT_EQ(to, kStranger);
  // Reading an absent field fails, which shows that the link's group was not passed on with the
  // chat.
  EXPECT_NE(context->GetByte(u"cSessionType", &kind), S_OK);
  EXPECT_NE(context->GetDword(u"dwRootUin", &root), S_OK);
}

TEST_F(LinkTest, ClickWithTheMouseFindsTheLinkUnderIt) {
  owner.ShowWindow(SW_SHOW);
  RichEditAppendNoticeText(u"from "_s, view);
  RichEditAppendLink(view, u"Bobby"_s, LONG(kBuddy), 0, kRichLinkMember);
  // The window must be shown and laid out before the cursor's rectangle can be used as a place to
  // click.
  QCoreApplication::processEvents();
  QTextCursor cursor(view.GetTextEdit()->document());
  // Two characters into "Bobby", well inside the link. Position 1 further down lies in the plain
  // text "from ", where a click must leave the count at one.
  cursor.setPosition(view.Links()[0].start + 2);
  const QPoint inside = view.GetTextEdit()->cursorRect(cursor).center();
  QTest::mouseClick(view.GetTextEdit()->viewport(), Qt::LeftButton, {}, inside);
  ASSERT_EQ(State().chatSessions->opened.size(), 1u);
  EXPECT_EQ(State().chatSessions->opened[0].first, kBuddy);
  cursor.setPosition(1);
  QTest::mouseClick(view.GetTextEdit()->viewport(), Qt::LeftButton, {},
                    view.GetTextEdit()->cursorRect(cursor).center());
  EXPECT_EQ(State().chatSessions->opened.size(), 1u);
}

TEST_F(LinkTest, WebAddressesOpenOnlyAsHttp) {
  struct Case {
    QString address;
    QString opened;  // empty: nothing opens
  };
  const Case cases[] = {
      {u"www.example.com"_s, u"http://www.example.com"_s},
      {u"https://a.cn/x?y=1"_s, u"https://a.cn/x?y=1"_s},
      {u"ftp://files.cn/a"_s, {}},
      {u"file:///etc/passwd"_s, {}},
      {u"javascript:alert(1)"_s, {}},
  };
  for (const Case& c : cases) {
    OpenedUrls().clear();
    view.SetWindowText({});
    RichEditAppendLinkText(view, c.address, c.address, 0, kRichLinkWeb);
    Notify(view.Links().back(), WM_LBUTTONDOWN);
    EXPECT_EQ(OpenedUrls(), c.opened.isEmpty() ? std::vector<QString>{} : std::vector<QString>{c.opened})
        << c.address.toStdString();
  }
}

TEST_F(LinkTest, GroupLinkShowsTheGroupsDialog) {
  RichEditAppendLink(view, u"Morning Market"_s, LONG(kGroup), 0, kRichLinkGroup);
  Notify(view.Links()[0], WM_LBUTTONDOWN);
  const auto calls = State().homedeck->argsOf(u"ShowGroupOption"_s);
  ASSERT_EQ(calls.size(), 1u);
  // The recorder keeps arguments as text, so the group's number is compared as a string.
  EXPECT_EQ(calls[0].value(1), QString::number(kGroup));
}

TEST_F(LinkTest, HoveredStockLinkIsReportedAndPlacesTheTip) {
  RECT rect{1, 2, 3, 4};
  // Before any hover there is no tip, and the caller's rectangle keeps its values.
  EXPECT_FALSE(view.GetStockTipRect(&rect));
  EXPECT_EQ(rect.left, 1);
  RichEditAppendLink(view, u"600000"_s, 42, 0, kRichLinkStock);
  RichEditAppendLink(view, u"600000"_s, 42, 0, kRichLinkStock);
  // The cursor notification stands for hovering. The view remembers this link, and GetStockTipRect
  // then works from it.
  Notify(view.Links()[1], WM_SETCURSOR);
  ASSERT_EQ(owner.messages.size(), 1u);
  EXPECT_EQ(owner.messages[0].wParam, kRichEditStockHover);
  EXPECT_EQ(owner.messages[0].lParam, 42);
  ASSERT_TRUE(view.GetStockTipRect(&rect));
  EXPECT_EQ(rect.right - rect.left, 230);
  EXPECT_EQ(rect.bottom - rect.top, 20);
  // The tip sits under the second link, not the first.
  QTextCursor second(view.GetTextEdit()->document());
  second.setPosition(view.Links()[1].start);
  EXPECT_EQ(rect.left, view.GetTextEdit()->cursorRect(second).left());
  // A right click on a stock link opens no menu.
  Notify(view.Links()[0], WM_RBUTTONDOWN);
  EXPECT_EQ(menus.shown, 0);
}

TEST_F(LinkTest, MemberMenuOffersWhatFitsTheMember) {
  struct Case {
    DWORD uin;
    DWORD group;
    WORD ownStatus;
    bool manager;
    std::vector<DWORD> items;
    bool sendGreyed;
  };
  // Commands 100 and 101 appear in each case, 102 when a group is given, 103 for the member who is
  // no buddy, and 104 where the own number is an admin of the group. An own status of 0 grays 100
  // but does not remove it.
  const Case cases[] = {
      {kBuddy, 0, 10, false, {100, 101}, false},
      {kStranger, 0, 10, false, {100, 101, 103}, false},
      {kBuddy, kGroup, 0, false, {100, 101, 102}, true},
      {kStranger, kGroup, 10, true, {100, 101, 102, 103, 104}, false},
  };
  for (const Case& c : cases) {
    testing_login::StatusState().status->selfStatus = c.ownStatus;
    State().groups[kGroup].admins = c.manager ? std::set<DWORD>{kSelf} : std::set<DWORD>{};
    menus.choice = 0;
    view.ShowMemberMenu(c.uin, c.group);
    EXPECT_EQ(menus.ids(), c.items) << c.uin << " in " << c.group;
    EXPECT_EQ((menus.stateOf(100) & MF_GRAYED) != 0, c.sendGreyed) << c.uin << " in " << c.group;
  }
  // No menu opens for the own number, so the count stays as it was.
  const int shown = menus.shown;
  view.ShowMemberMenu(kSelf, kGroup);
  EXPECT_EQ(menus.shown, shown);
}

TEST_F(LinkTest, MemberMenuCommands) {
  RichEditAppendLink(view, u"Eve"_s, LONG(kStranger), LONG(kGroup), kRichLinkMember);
  // The same link is right-clicked three times: 102 sends the owner a message with the member's
  // number, 101 shows the contact's information and 100 opens a chat, a temporary one for a
  // stranger.
  menus.choice = 102;
  Notify(view.Links()[0], WM_RBUTTONDOWN);
  ASSERT_EQ(owner.messages.size(), 1u);
  EXPECT_EQ(owner.messages[0].wParam, kRichEditPutOutMember);
  EXPECT_EQ(DWORD(owner.messages[0].lParam), kStranger);

  menus.choice = 101;
  Notify(view.Links()[0], WM_RBUTTONDOWN);
  const auto infos = State().homedeck->argsOf(u"ShowContactInfo"_s);
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(infos[0].value(0), QString::number(kStranger));

  menus.choice = 100;
  Notify(view.Links()[0], WM_RBUTTONDOWN);
  ASSERT_EQ(State().chatSessions->opened.size(), 1u);
  EXPECT_EQ(State().chatSessions->opened[0].second, kChatSessionTemp);
}

TEST_F(LinkTest, FileLinksOpenOnlyWhatTheProgramWrote) {
  QTemporaryDir dir;
  const QString existing = dir.filePath(u"a.txt"_s);
  QFile(existing).open(QIODevice::WriteOnly);
  struct Case {
    bool local;
    QString folder;
    QString select;
    bool showAnswer;
    std::vector<QString> calls;
    bool box;
  };
  // Without the local mark nothing happens. With it, a file is shown in its folder, and a path
  // ending in a slash opens as a folder. If showing fails, an existing file is opened instead. In
  // the last case the missing file's name is looked for in the record's folder, giving "b.txt"
  // there, and when showing that fails as well a box appears.
  const Case cases[] = {
      {false, dir.path(), u"OSRoot:"_s + existing, true, {}, false},
      {true, dir.path(), u"OSRoot:"_s + existing, true, {u"show "_s + existing}, false},
      {true, dir.path(), u"OSRoot:"_s + dir.path() + u"/"_s, true, {u"folder "_s + dir.path() + u"/"_s}, false},
      {true, dir.path(), u"OSRoot:"_s + existing, false, {u"show "_s + existing, u"open "_s + existing}, false},
      {true, dir.path(), u"OSRoot:/nowhere/b.txt"_s, false, {u"show "_s + dir.path() + u"/b.txt"_s}, true},
  };
  for (const Case& c : cases) {
    RecordingOpener opener;
    opener.showAnswer = c.showAnswer;
    State().homedeck->boxes.clear();
    view.SetWindowText({});
    ComPtr<IBaseData> record = testing_ui::NewData();
    (void)record->SetStr(u"strFileFolder", BaseData::Wide(c.folder));
    (void)record->SetStr(u"strFileSelect", BaseData::Wide(c.select));
    // The first case leaves the mark out altogether instead of setting it to false.
    if (c.local) (void)record->SetBool(kRichLinkLocalFile, TRUE);
    RichEditAppendFileLink(view, u"a.txt"_s, 0, kRichLinkFile, record.get());
    Notify(view.Links()[0], WM_LBUTTONDOWN);
    EXPECT_EQ(opener.calls, c.calls) << c.select.toStdString();
    EXPECT_EQ(State().homedeck->boxes.size(), c.box ? 1u : 0u) << c.select.toStdString();
  }
}

TEST_F(LinkTest, FileObjectsOfMessagesDoNotOpen) {
  QTemporaryDir dir;
  const QString file = dir.filePath(u"report.txt"_s);
  QFile(file).open(QIODevice::WriteOnly);
  RecordingOpener opener;
  ComPtr<IIMMsgPack> pack;
  ASSERT_TRUE(MsgUtil::CreateMsgPack(pack.Put()));
  ComPtr<IIMMsgFile> part;
  ASSERT_EQ(pack->AddElem(MSG_ELEM_FILE, part.Put()), S_OK);
  (void)part->SetName(reinterpret_cast<LPCWSTR>(file.utf16()));
  ComPtr<IBaseData> data = testing_ui::NewData();
  (void)data->SetUnknown(u"iMsgPack", uuidof<IIMMsgPack>(), pack.get());
  ASSERT_EQ(RichEditAppendMsgPack(view, data.get()), S_OK);
  ASSERT_EQ(RichEditInsertFileLink(view, file), S_OK);
  // Position 0 holds the object from the message and position 1 the one inserted directly. Both
  // name the same existing file, so a double click that opened the message's object would show up
  // as a second call below.
  ASSERT_EQ(view.ObjectPositions(), (std::vector<LONG>{0, 1}));
  for (const LONG position : {0, 1}) {
    view.SetSel(position, position + 1);
    view.SendMessage(WM_LBUTTONDBLCLK);
  }
  EXPECT_EQ(opener.calls, (std::vector<QString>{u"open "_s + file}));
}

TEST_F(LinkTest, StockKeysComeFromTheStockReferenceOnly) {
  // Filled in beforehand to show that a failed lookup leaves the caller's record untouched.
  StockKeyRecord record{7, u"keep"_s};
  EXPECT_EQ(LookupStockByKey(talkpane::PlatformService, 42, &record), E_FAIL);
  EXPECT_EQ(record.marketType, 7u);
  EXPECT_EQ(record.code, u"keep"_s);
}

}  // namespace
}  // namespace messageview_test
