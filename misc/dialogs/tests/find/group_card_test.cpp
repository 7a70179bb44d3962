// The card of the most-active grid: resting on a picture shows the group's card over it,
// leaving hides it unless the mouse is on the card, and the card opens the group's information
// or one join dialog per group.
#include <gtest/gtest.h>

#include "find/group_grid_page.h"
#include "find/hot_info_dlg.h"
#include "joingroup/add_group_dlg.h"
#include "shared/base_data.h"
#include "testing/stubs/fake_group_mgr.h"
#include "testing/stubs/fake_homedeck.h"
#include "testing/ui/recording_window.h"

using namespace Qt::StringLiterals;
using namespace sundrix::dialogs;
using Box = testing_stubs::FakeHomedeck::Box;

namespace {

constexpr DWORD kMember = 202;
constexpr DWORD kClosed = 303;

// Builds the record that the fake group manager hands out, with the same name, introduction and
// owner that Grid gives for the same id, so both routes to a card use matching data. The creation
// check is an EXPECT because gtest's ASSERT macros need a function returning void.
ComPtr<IBaseData> NumberedGroup(DWORD id, DWORD option) {
  ComPtr<IBaseData> group;
  EXPECT_TRUE(BaseData::CreateData(group.Put()));
  (void)group->SetDword(u"dwGroupId", id);
  (void)group->SetStr(u"strGroupName", BaseData::Wide(u"群%1"_s.arg(id)));
  (void)group->SetStr(u"strGroupJianjie", u"简介");
  (void)group->SetDword(u"dwGroupOption", option);
  (void)group->SetDword(u"dwGroupOwnerUin", 77);
  return group;
}

// The option defaults to 0, which lets a join go ahead; the join test passes 3 to get the refusal
// box.
GridGroup Grid(DWORD id, DWORD option = 0) { return {id, u"群%1"_s.arg(id), u"简介"_s, option, 77}; }

// The point is in the window's client coordinates. SendMessage returns only after the handler has
// run, so a test can check the result on its next line.
void Move(CWnd& window, UINT message, CPoint point) {
  (void)window.SendMessage(message, 0, MAKELPARAM(point.x, point.y));
}

class HotGroupCardTest : public ::testing::Test {
 protected:
  // The card's pointer callback captures the fixture and reads the pointer member at each call, so
  // assigning that member moves the mouse for a card already built. The card must not outlive the
  // fixture.
  std::unique_ptr<CHotInfoDlg> makeCard() {
    FindRowActions actions;
    actions.isGroupMember = [](DWORD group) { return group == kMember; };
    actions.contactName = [](DWORD uin) { return u"群主%1"_s.arg(uin); };
    return std::make_unique<CHotInfoDlg>(lookUp, actions, [this] { return pointer; });
  }

  ComPtr<testing_stubs::FakeGroupMgr> groups = testing_stubs::FakeGroupMgr::Make();
  ComPtr<testing_stubs::FakeHomedeck> homedeck = testing_stubs::FakeHomedeck::Make();
  // Services are found by interface id through the two fakes above; any other id gets a null
  // pointer and E_NOINTERFACE.
  ServiceSource lookUp = [this](REFIID riid, void** service) -> HRESULT {
    if (riid == uuidof<IGroupMgr>()) return groups->QueryInterface(riid, service);
    if (riid == uuidof<IHomedeckMgr>()) return homedeck->QueryInterface(riid, service);
    *service = nullptr;
    return E_NOINTERFACE;
  };
  // Screen coordinates, far from the card until a test moves them.
  CPoint pointer{-1000, -1000};
};

TEST_F(HotGroupCardTest, RestingOnAPictureShowsTheCardOverItAndLeavingHidesIt) {
  // Declared before the grid so that the parent window is destroyed after its child.
  testing_ui::RecordingWindow window{{}};
  window.ShowWindow(SW_SHOW);
  CRecommendGroupDlg grid(lookUp, makeCard());
  ASSERT_TRUE(grid.Create(kRecommendGroupTemplate, &window));
  grid.ShowWindow(SW_SHOW);
  // The records are in place before the popular list arrives, so both of its ids can be looked up.
  for (const DWORD id : {DWORD(101), DWORD(102)}) groups->known[id] = NumberedGroup(id, 0);
  ComPtr<IBaseData> popular;
  ASSERT_TRUE(BaseData::CreateData(popular.Put()));
  (void)popular->SetArray(u"arrGroupIDs", BaseData::DwordArray({101, 102}).get());
  // Guards the call below: creating and showing the grid must already have asked for the popular
  // groups.
  ASSERT_TRUE(groups->popularCallback);
  (void)groups->popularCallback->OnResult(CallbackResult::Success, 0, popular.get());
  CHotInfoDlg& card = grid.Card();

  // Beside the picture, inside the cell, nothing is prepared.
  Move(grid, WM_MOUSEMOVE, GridHitRect(1).TopLeft() + CPoint(1, 1));
  EXPECT_FALSE(card.GetSafeHwnd());
  Move(grid, WM_MOUSEMOVE, GridPictureRect(1).CenterPoint());
  ASSERT_TRUE(card.GetSafeHwnd());
  // Cells count from zero, so cell 1 holds the second id of the list, 102.
  EXPECT_EQ(card.GroupId(), 102u);
  EXPECT_EQ(card.GetDlgItem(kIdHotGroupName)->GetWindowText(), u"群102"_s);
  EXPECT_FALSE(card.IsWindowVisible()) << "the card waits for the mouse to rest";
  (void)grid.SendMessage(WM_TIMER, kShowCardTimer, 0);
  ASSERT_TRUE(card.IsWindowVisible());
  CRect picture = GridPictureRect(1);
  // GridPictureRect is in the grid's client coordinates while GetWindowRect reports screen ones,
  // so the corner is converted before the two are compared.
  grid.ClientToScreen(&picture);
  CRect shown;
  card.GetWindowRect(&shown);
  EXPECT_EQ(shown.TopLeft(), picture.TopLeft());

  // Off the cells the card goes, unless the mouse went onto it.
  Move(grid, WM_MOUSEMOVE, CPoint(3, 3));
  // The hide timer is sent by hand twice: first with the pointer in the middle of the card, which
  // keeps it, then with the pointer far away, which hides it.
  pointer = shown.CenterPoint();
  (void)grid.SendMessage(WM_TIMER, kHideCardTimer, 0);
  EXPECT_TRUE(card.IsWindowVisible());
  pointer = CPoint(-1000, -1000);
  (void)grid.SendMessage(WM_TIMER, kHideCardTimer, 0);
  EXPECT_FALSE(card.IsWindowVisible());
}

TEST_F(HotGroupCardTest, TheCardAsksToJoinOncePerGroupOrSaysWhyNot) {
  std::unique_ptr<CHotInfoDlg> card = makeCard();
  ASSERT_TRUE(card->EnsureWindow());
  card->Fill(Grid(kClosed, 3), 0);
  card->Join();
  card->Fill(Grid(kMember), 1);
  card->Join();
  // Comparing the whole list also checks the order and that each refusal gave exactly one box.
  EXPECT_EQ(homedeck->boxes, (std::vector<Box>{{u"提示"_s, u"该群不允许任何人加入!"_s, homedeck::kBoxOk},
                                               {u"提示"_s, u"你已经是群成员了，不能重复添加!"_s, homedeck::kBoxOk}}));
  EXPECT_FALSE(card->JoinDialog(kClosed));
  EXPECT_FALSE(card->JoinDialog(kMember));

  card->Fill(Grid(404), 2);
  card->Join();
  CAddGroupDlg* first = card->JoinDialog(404);
  ASSERT_TRUE(first && first->GetSafeHwnd());
  EXPECT_EQ(first->m_groupId, 404u);
  EXPECT_EQ(first->m_ownerUin, 77u);
  // The name comes from the contactName callback, which turns owner 77 into this text.
  EXPECT_EQ(first->m_ownerName, u"群主77"_s);
  EXPECT_EQ(first->m_groupName, u"群404"_s);
  CRect cardPlace;
  CRect dialogPlace;
  card->GetWindowRect(&cardPlace);
  first->GetWindowRect(&dialogPlace);
  EXPECT_EQ(dialogPlace.TopLeft(), cardPlace.TopLeft());
  card->Join();
  EXPECT_EQ(card->JoinDialog(404), first) << "a second ask brings the open dialog up";

  // Another group gets its own; a closed dialog of another group is let go on the next join,
  // and a closed one of the same group opens again.
  card->Fill(Grid(505), 3);
  card->Join();
  ASSERT_TRUE(card->JoinDialog(505));
  EXPECT_NE(card->JoinDialog(505), first);
  // This destroys only the window; the card still holds the object until the next Join, after
  // which first dangles and must not be dereferenced.
  first->DestroyWindow();
  card->Join();
  EXPECT_FALSE(card->JoinDialog(404));
  card->JoinDialog(505)->DestroyWindow();
  card->Join();
  // The window handle is checked rather than the object's address, so the test accepts either a
  // reused or a new dialog object.
  EXPECT_TRUE(card->JoinDialog(505)->GetSafeHwnd());
}

TEST_F(HotGroupCardTest, PictureAndButtonActThenTheCardHides) {
  std::unique_ptr<CHotInfoDlg> card = makeCard();
  ASSERT_TRUE(card->EnsureWindow());
  card->Fill(Grid(606, 1), 4);
  card->ShowWindow(SW_SHOWNA);

  Move(*card, WM_LBUTTONDOWN, card->PictureRect().CenterPoint());
  // Asserting the count first keeps the index below in range.
  ASSERT_EQ(homedeck->argsOf(u"ShowGroupOption"_s).size(), 1u);
  EXPECT_EQ(homedeck->argsOf(u"ShowGroupOption"_s)[0],
            (QStringList{u"0"_s, u"606"_s, u"77"_s, u"群606"_s, u"简介"_s, u"1"_s}));
  (void)card->SendMessage(WM_TIMER, 1002, 0);
  EXPECT_FALSE(card->IsWindowVisible());

  // The button lights under the mouse; leaving the card hides it and puts the colour back.
  card->ShowWindow(SW_SHOWNA);
  Move(*card, WM_MOUSEMOVE, card->JoinRect().CenterPoint());
  // COLORREF is laid out as 0x00BBGGRR, so 0x0000FF is pure red, and 0xD0741C below is red 0x1C,
  // green 0x74, blue 0xD0, a blue.
  EXPECT_EQ(card->ButtonColour(), COLORREF(0x0000FF));
  (void)card->SendMessage(WM_MOUSELEAVE, 0, 0);
  (void)card->SendMessage(WM_TIMER, 1001, 0);
  EXPECT_FALSE(card->IsWindowVisible());
  EXPECT_EQ(card->ButtonColour(), COLORREF(0xD0741C));

  card->ShowWindow(SW_SHOWNA);
  // Clicking the button takes the same path as Join: group 606 with option 1 is not refused and
  // gets an open dialog.
  Move(*card, WM_LBUTTONDOWN, card->JoinRect().CenterPoint());
  ASSERT_TRUE(card->JoinDialog(606));
  EXPECT_TRUE(card->JoinDialog(606)->GetSafeHwnd());
}

}  // namespace
