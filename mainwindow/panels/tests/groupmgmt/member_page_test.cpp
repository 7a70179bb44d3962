// The member page over the fakes: loading on the hand-driven clock, the rows, the buttons
// for the selection, administrator requests, pending deletions and additions across
// reloads, sorting, group events and double-clicks.
#include <gtest/gtest.h>

#include <memory>

#include <QDateTime>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include "groupmgmt/group_member_page.h"
#include "groupmgmt/groupmgmt_ids.h"
#include "groupmgmt_fakes.h"
#include "interfaces/group_events.h"
#include "port/ui/commctrl.h"
#include "testing/manual_clock.h"
#include "testing/ui/recording_window.h"

using namespace groupmgmt_test;
using namespace homedeck::groupmgmt;

namespace {

// Fixture for a page whose own user, kSelf, is the group's owner. SetUp leaves the page waiting
// for its load delay with no records, so a test first calls load(), or moves the clock itself,
// before it looks at rows.
class MemberPageTest : public ::testing::Test {
 protected:
  // The members are in place before the page exists, because the page reads them from the fake
  // when the delay ends. Nothing is loaded here.
  void SetUp() override {
    group = services->group();
    // The fields run Uin, name, gender, administrator flag, owner flag. Member 30 has no name, so
    // its row falls back to the number; 40 has a name that looks like markup, so a row that
    // rendered it instead of showing it plainly would fail.
    group->members = {{kSelf, u"me"_s, 1, false, true},
                      {20, u"admin"_s, 0, true, false},
                      {30, QString(), 1, false, false},
                      {40, u"<i>dd</i>"_s, 0, false, false}};
    // A child window counts as visible only while its parent is, so the IsWindowVisible checks on
    // the buttons need the parent shown too.
    parent.ShowWindow(SW_SHOWNA);
    ASSERT_TRUE(page.Create(page.GetID(), &parent));
    page.SetGroupNumber(kGroup);
    // The painting test computes its pixel and list edge from this height of 364; change both
    // together.
    page.MoveWindow(0, 0, 402, 364);
    page.ShowWindow(SW_SHOW);
  }

  // Loads after the page's delay and answers the last-login request with `times`.
  void load(const std::vector<std::pair<DWORD, DWORD>>& times = {}) {
    // Reaching the delay makes the page read the members and send the last-login request, whose
    // call-back the fake keeps for the answer below.
    timers->advance(CDlgGroupMember::kLoadDelayMs);
    ComPtr<IBaseData> reply;
    ASSERT_TRUE(BaseData::CreateData(reply.Put()));
    ComPtr<IBaseArray> list;
    // With no times the reply still carries an empty array: a successful answer in which nobody
    // has a login time.
    ASSERT_EQ(reply->CreateArray(u"arrMemLastLoginTimeList", list.Put()), S_OK);
    for (const auto& [uin, seconds] : times) {
      ComPtr<IBaseData> entry;
      (void)list->CreateData(entry.Put());
      (void)entry->SetDword(u"dwGroupMemUin", uin);
      (void)entry->SetDword(u"dwMemLastLoginTime", seconds);
    }
    // Answer moves the call-back out of the fake, so lastLoginCallback is null afterwards. A
    // second load() fails unless the page has sent a new request.
    Answer(group->lastLoginCallback, GroupResult::Success, 0, reply.get());
  }
  // Reads the Uins from the item data, top to bottom, so a comparison checks the order as well as
  // the content.
  std::vector<DWORD> rows() {
    std::vector<DWORD> out;
    for (int i = 0; i < page.List().GetItemCount(); ++i) out.push_back(DWORD(page.List().GetItemData(i)));
    return out;
  }
  // Gives -1 for a Uin without a row. The administrator test also uses the result as an index into
  // Records(), which relies on the list and the records having the same order.
  int rowOf(DWORD uin) {
    for (int i = 0; i < page.List().GetItemCount(); ++i)
      if (page.List().GetItemData(i) == uin) return i;
    return -1;
  }
  // Replaces the whole selection, then calls UpdateButtons itself, so the button states are
  // current when it returns.
  void select(const std::vector<DWORD>& uins) {
    for (int i = 0; i < page.List().GetItemCount(); ++i) (void)page.List().SetItemState(i, 0, LVIS_SELECTED);
    for (const DWORD uin : uins) (void)page.List().SetItemState(rowOf(uin), LVIS_SELECTED, LVIS_SELECTED);
    page.UpdateButtons();
  }
  CWnd* button(int id) { return page.GetDlgItem(id); }
  bool enabled(int id) { return button(id)->IsWindowEnabled() != FALSE; }
  // The message carries only a pointer to the vector. SendMessage returns after the page has
  // handled it, so a temporary passed by the caller lives long enough.
  void choose(const std::vector<DWORD>& uins) { (void)page.SendMessage(UM_PICKED_CONTACTS, WPARAM(&uins)); }
  // Counts the change messages since the fixture was built, not since the last call, so expected
  // values add up through a test.
  size_t changes() const { return parent.messages.size(); }

  // Members are built in this order and destroyed in reverse: the manual clock is in place before
  // the page can start a timer, and the page goes before its parent window and the clock.
  testing_support::ScopedManualClock timers;
  std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
  // Not owned here: the fake services hold the reference in their group map.
  FakeGroup* group = nullptr;
  testing_ui::RecordingWindow parent{{UM_GROUP_PAGE_CHANGED}};
  CDlgGroupMember page{services};
};

// Follows the two stages of loading: the delay brings the records and the buttons for the own
// role, the last-login reply brings the rows.
TEST_F(MemberPageTest, LoadsAfterTheDelayAndFillsOnTheLastLoginReply) {
  timers->advance(CDlgGroupMember::kLoadDelayMs - 1);
  EXPECT_TRUE(page.Records().empty());
  EXPECT_FALSE(group->lastLoginCallback);
  timers->advance(1);
  ASSERT_EQ(page.Records().size(), 4u);
  EXPECT_EQ(page.List().GetItemCount(), 0);             // loading alone does not refill
  EXPECT_TRUE(button(kIdSetAdmin)->IsWindowVisible());  // the owner sees all three
  EXPECT_TRUE(button(kIdDeleteMembers)->IsWindowVisible());
  EXPECT_TRUE(button(kIdAddMembers)->IsWindowVisible());

  // Built as local time and expected back as local time, so the check does not depend on the
  // machine's time zone.
  const QDateTime when(QDate(2023, 11, 5), QTime(18, 4, 0));
  // A second reference to the same call-back. load() empties the fake's pointer, and this copy
  // lets the test answer the request once more with a time-out.
  ComPtr<IGroupRequestCallback> pending = group->lastLoginCallback;
  load({{40u, DWORD(when.toSecsSinceEpoch())}});
  // Owner, administrator, then members by name ("30" before "<i>dd</i>").
  EXPECT_EQ(rows(), (std::vector<DWORD>{kSelf, 20, 30, 40}));
  EXPECT_EQ(page.List().GetItemText(rowOf(30), 1), u"30"_s);
  EXPECT_EQ(page.List().GetItemText(rowOf(30), 2), u"男"_s);
  EXPECT_EQ(page.List().GetItemText(rowOf(40), 1), u"<i>dd</i>"_s);
  EXPECT_EQ(page.List().GetItemText(rowOf(40), 3), u"2023-11-05 18:04:00"_s);
  // Member 20 has no entry in the reply, so its time stays 0 and the row shows the text for no
  // login.
  EXPECT_EQ(page.List().GetItemText(rowOf(20), 3), u"未登陆"_s);

  // A failed request tells the user and keeps the rows.
  timers->advance(CDlgGroupMember::kLoadDelayMs);  // the timer ran once only
  // load() emptied this pointer, so finding it still null after another full delay shows that no
  // second request was sent.
  EXPECT_FALSE(group->lastLoginCallback);
  (void)pending->OnResult(GroupResult::TimeOut, kGroup, nullptr);
  EXPECT_EQ(services->boxTexts(), std::vector<QString>{u"拉取成员最近登录时间失败!"_s});
  EXPECT_EQ(rows().size(), 4u);
}

TEST_F(MemberPageTest, ButtonsFollowTheSelectionAndTheOwnRole) {
  load();
  struct Case {
    std::vector<DWORD> selected;
    bool setAdmin, remove, add;
  };
  // No selection or the own row leaves just the add button. One other member enables all three,
  // also for 20, who is an administrator already and can lose the role. Two members can be deleted
  // together, but the role is changed for one at a time.
  for (const Case& c : {Case{{}, false, false, true}, Case{{kSelf}, false, false, true}, Case{{20}, true, true, true},
                        Case{{30}, true, true, true}, Case{{30, 40}, false, true, true}}) {
    select(c.selected);
    EXPECT_EQ(enabled(kIdSetAdmin), c.setAdmin) << c.selected.size();
    EXPECT_EQ(enabled(kIdDeleteMembers), c.remove) << c.selected.size();
    EXPECT_EQ(enabled(kIdAddMembers), c.add) << c.selected.size();
  }

  // A contact added on the page is not a member yet: no administrator for it.
  services->contacts[50] = {u"new"_s, 1};
  // The contact record has to exist by now: a chosen Uin without one gets no row, and there would
  // be nothing to select.
  choose({50});
  select({50});
  EXPECT_FALSE(enabled(kIdSetAdmin));
  EXPECT_TRUE(enabled(kIdDeleteMembers));
}

// Builds its own page instead of using the fixture, because here kSelf must be an administrator
// and not the owner before the page loads.
TEST(MemberPageRoles, AnAdministratorCannotTouchOtherAdministrators) {
  testing_support::ScopedManualClock timers;
  auto services = std::make_shared<FakeServices>();
  FakeGroup* group = services->group();
  group->members = {{1, u"owner"_s, 1, false, true},
                    {kSelf, u"me"_s, 1, true, false},
                    {20, u"other"_s, 0, true, false},
                    {30, u"m"_s, 0, false, false}};
  testing_ui::RecordingWindow parent{{}};
  parent.ShowWindow(SW_SHOWNA);
  CDlgGroupMember page(services);
  ASSERT_TRUE(page.Create(page.GetID(), &parent));
  page.SetGroupNumber(kGroup);
  page.ShowWindow(SW_SHOW);
  timers->advance(CDlgGroupMember::kLoadDelayMs);
  // Loading alone leaves the list empty and no last-login reply is given here, so Render fills the
  // rows. Without them the loop below would select nothing, and the delete button would be off for
  // that reason instead.
  page.Render();
  EXPECT_FALSE(page.GetDlgItem(kIdSetAdmin)->IsWindowVisible());
  EXPECT_TRUE(page.GetDlgItem(kIdDeleteMembers)->IsWindowVisible());
  EXPECT_TRUE(page.List().GetExtendedStyle() & LVS_EX_INFOTIP);
  for (int i = 0; i < page.List().GetItemCount(); ++i)
    (void)page.List().SetItemState(i, page.List().GetItemData(i) == 20 ? LVIS_SELECTED : 0, LVIS_SELECTED);
  page.UpdateButtons();
  EXPECT_FALSE(page.GetDlgItem(kIdDeleteMembers)->IsWindowEnabled());
}

// The current role decides the direction of a request: member 30 is sent with 1 to gain the role,
// administrator 20 with 0 to lose it.
TEST_F(MemberPageTest, AdministratorRequestsAndTheirAnswers) {
  load();
  select({30});
  page.OnSetAdmin();
  select({20});
  page.OnSetAdmin();
  EXPECT_EQ(group->adminCalls, (std::vector<std::pair<DWORD, BYTE>>{{30, 1}, {20, 0}}));
  // Member 20 is still selected, which would normally enable both buttons; they are off after the
  // request has been sent.
  EXPECT_FALSE(enabled(kIdSetAdmin));
  EXPECT_FALSE(enabled(kIdDeleteMembers));

  struct Case {
    LONG code;
    DWORD retCode;
    std::vector<QString> boxes;
  };
  // Kept so that one request can be answered four times; Answer consumes the pointer it is given,
  // hence the fresh copy in each round.
  const ComPtr<IGroupRequestCallback> held = group->adminCallback;
  // Success stays silent, return code 0x1000C has a text of its own, and another code or a
  // time-out shares the general failure text.
  for (const Case& c :
       {Case{GroupResult::Success, 0, {}}, Case{GroupResult::Failed, 0x1000C, {u"管理员人数已经达到上限!"_s}},
        Case{GroupResult::Failed, 0x10001, {u"设置管理员失败!"_s}},
        Case{GroupResult::TimeOut, 0, {u"设置管理员失败!"_s}}}) {
    services->boxes.clear();
    ComPtr<IGroupRequestCallback> callback = held;
    Answer(callback, c.code, c.retCode);
    EXPECT_EQ(services->boxTexts(), c.boxes) << c.code;
  }

  // Event 11 takes the new role of the pending member; the rows follow.
  group->members[1].admin = false;
  // The event carries no role, so the fake's flag for 20 is changed first and the page reads the
  // new role from the group.
  EXPECT_EQ(page.OnGroupEvent(GroupEvent::kAdminChanged, kGroup, 0), S_OK);
  EXPECT_EQ(page.Records()[rowOf(20)].role, kRoleMember);
  EXPECT_EQ(page.List().GetItemCount(), 4);
}

TEST_F(MemberPageTest, PendingChangesSurviveAReload) {
  load();
  select({40, 30});
  page.OnDeleteMembers();
  EXPECT_EQ(rows(), (std::vector<DWORD>{kSelf, 20}));
  EXPECT_EQ(changes(), 2u);  // one change message per removed row

  services->contacts[50] = {u"picked"_s, 1};
  // Of the three only 50 gets a row, so the change count rises by one, from 2 to 3.
  choose({50, 20, 60});  // 20 is on the page, 60 has no information
  EXPECT_EQ(rows(), (std::vector<DWORD>{kSelf, 20, 50}));
  EXPECT_EQ(changes(), 3u);
  EXPECT_EQ(page.Edits().Added(), std::vector<DWORD>{50});
  // The deletions come out as 30, 40 although the test selected 40 before 30.
  EXPECT_EQ(page.Edits().Deleted(), (std::vector<DWORD>{30, 40}));

  // Kernel reports a change: 70 joined, 30 left on its own. Pending edits stay applied.
  group->members.push_back({70, u"late"_s, 0, false, false});
  // Index 2 is member 30; appending 70 at the end did not move it.
  group->members.erase(group->members.begin() + 2);
  EXPECT_EQ(page.OnGroupEvent(13, kGroup, 0), S_OK);
  // Fills the rows directly, without a new last-login reply.
  page.Render();
  EXPECT_EQ(rows(), (std::vector<DWORD>{kSelf, 20, 70, 50}));  // role order, then names
  EXPECT_EQ(page.Edits().Deleted(), std::vector<DWORD>{40});
  EXPECT_EQ(page.Edits().Added(), std::vector<DWORD>{50});

  // Picking the deleted member again keeps it a member.
  services->contacts[40] = {u"dd"_s, 0};
  // 40 has no row at this point, so it is handled like any picked contact and needs its record;
  // the choice then cancels the pending deletion.
  choose({40});
  EXPECT_TRUE(page.Edits().Deleted().empty());

  // A missing service refuses the whole choice with E_FAIL, unlike 60 above, which was merely
  // skipped for lack of a record.
  services->contactService = false;
  EXPECT_EQ(page.OnMembersChosen({80}), E_FAIL);
}

TEST_F(MemberPageTest, ColumnClicksAndGroupEvents) {
  load({{20, 5}, {30, 9}});
  page.OnColumnClick(0);  // column 0 starts descending: the first order again
  EXPECT_EQ(rows(), (std::vector<DWORD>{kSelf, 20, 30, 40}));
  page.OnColumnClick(0);
  EXPECT_EQ(rows(), (std::vector<DWORD>{40, 30, 20, kSelf}));
  // A newly clicked column 3 starts ascending: kSelf and 40 with time 0, then 20 with 5, and 30
  // with 9 at the end.
  page.OnColumnClick(3);
  EXPECT_EQ(rows().back(), 30u);
  // Repeated clicks on one column flip the direction. Comparing just the first and last names
  // keeps the test independent of how the locale orders the ones between.
  for (const bool descending : {false, true, false}) {
    page.OnColumnClick(1);
    const QString first = page.List().GetItemText(0, 1);
    const QString last = page.List().GetItemText(page.List().GetItemCount() - 1, 1);
    EXPECT_EQ(QString::localeAwareCompare(first, last) > 0, descending);
  }

  // Column widths cannot be dragged: the list refuses the header's change.
  NMHEADERW changing;
  // TRUE as the answer to this header notification forbids the change, by the rule of the Windows
  // header control.
  changing.hdr.code = HDN_ITEMCHANGINGW;
  changing.iItem = 1;
  EXPECT_EQ(page.List().SendMessage(WM_NOTIFY, 0, LPARAM(&changing)), TRUE);

  struct Case {
    LONG event;
    DWORD group;
    HRESULT result;
  };
  // The event number decides the result, not the group: 12, 23 and 11 give S_OK even for group 7,
  // while 25 and 3 give E_NOTFOUND.
  for (const Case c : {Case{2, kGroup, S_OK}, Case{9, kGroup, S_OK}, Case{12, 7, S_OK}, Case{23, 7, S_OK},
                       Case{11, 7, S_OK}, Case{25, kGroup, E_NOTFOUND}, Case{3, 7, E_NOTFOUND}})
    EXPECT_EQ(page.OnGroupEvent(c.event, c.group, 0), c.result) << c.event;
  // The events of another group left the records alone.
  EXPECT_EQ(page.Records().size(), 4u);
}

// The fake returns one path for every contact, so four members must share one image, index 0.
TEST_F(MemberPageTest, HeadPicturesAreLoadedOncePerFile) {
  QTemporaryDir dir;
  services->headFile = dir.filePath(u"head.png"_s);
  QImage picture(20, 20, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  // The picture has to be on disk before load(), which is when the page looks for it.
  ASSERT_TRUE(picture.save(services->headFile));
  load();
  CImageList* images = page.List().GetImageList(LVSIL_SMALL);
  ASSERT_TRUE(images);
  // The role icons are not in the fakes' skin: the one picture is the only image.
  const int before = images->GetImageCount();
  EXPECT_EQ(before, 1);
  for (const MemberRecord& record : page.Records()) EXPECT_EQ(record.headImage, 0) << record.uin;

  services->headFile = dir.filePath(u"missing.png"_s);
  services->contacts[50] = {u"new"_s, 1};
  choose({50});
  // A file that cannot be read gives index -1 and adds no image, so the indexes of the other
  // records stay valid.
  EXPECT_EQ(page.Records().back().headImage, -1);
  EXPECT_EQ(images->GetImageCount(), before);
}

// The list ends 26 pixels above the page's lower edge. QRect's bottom() is the last row inside, so
// 364 - 26 - 1 = 337, and the sampled pixel row 361 lies in the band below it.
TEST_F(MemberPageTest, BottomBandIsPainted) {
  const QImage image = page.Widget()->grab().toImage();
  EXPECT_EQ(QColor(image.pixel(200, 364 - 3)), QColor(240, 250, 252));
  EXPECT_EQ(page.List().Widget()->geometry().bottom(), 364 - 26 - 1);
}

// Relation 1 opens chat type 0 and relation 3 opens nothing. Member 40 is not in the map, so the
// fake reports relation 0, which gives type 2.
TEST_F(MemberPageTest, DoubleClickOpensTheChatByRelation) {
  load();
  services->relations = {{20, 1}, {30, 3}};
  for (const DWORD uin : {20u, 30u, 40u}) {
    select({uin});
    page.OnMemberDblClick();
  }
  EXPECT_EQ(services->chats, (std::vector<std::pair<DWORD, LONG>>{{20, 0}, {40, 2}}));
  // The page just passes its group number to the picker; chosen contacts come back separately,
  // through the message that choose() sends.
  page.OnAddMembers();
  EXPECT_EQ(services->picked, std::vector<DWORD>{kGroup});
}

}  // namespace
