// The file page: rows, centring, the scroll bar, and the owner told when the list empties.
#include "../items/file_item_fixture.h"
#include "items/file_item_owner.h"
#include "items/file_item_wnd.h"
#include "panel/send_file_dlg.h"
#include "port/ui/commctrl.h"
#include "testing/manual_clock.h"

using namespace Qt::StringLiterals;
using namespace talkpane;

namespace {

// Puts the panel in a 400 by 300 popup host. Each uin the owner is told about lands in emptied, so
// a test can check both that the call came and that it did not.
class SendFileDlgTest : public FileItemFixture {
 protected:
  void SetUp() override {
    FileItemFixture::SetUp();
    ASSERT_TRUE(host.CreateEx(0, QString(), u"side"_s, WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 300}, nullptr, 0));
    ASSERT_TRUE(panel.CreatePanel(&host, 628));
    panel.SetTarget(kPeer, 0);
    owner->onEmpty = [this](DWORD uin) { emptied.push_back(uin); };
    panel.SetOwner(owner.get());
  }
  void TearDown() override {
    owner->Clear();
    // The panel goes before the host window it was created in.
    panel.DestroyWindow();
    host.DestroyWindow();
  }
  void resize(int width, int height) { panel.MoveWindow(0, 0, width, height); }
  void offer(DWORD cookie) { panel.AddReceiveItem(kPeer, cookie, u"f%1.txt"_s.arg(cookie), 100, 0, nullptr); }
  // Gives the item's place in the panel's client coordinates, so a negative top means the item is
  // scrolled out above.
  CRect itemRect(int index) const {
    CRect rect;
    panel.Item(index)->GetWindowRect(&rect);
    panel.ScreenToClient(&rect);
    return rect;
  }

  testing_support::ScopedManualClock clock;
  CWnd host;
  CSendFileDlg panel;
  ComPtr<FileItemOwnerSink> owner = FileItemOwnerSink::Make();
  std::vector<DWORD> emptied;
};

TEST_F(SendFileDlgTest, ScrollBarFollowsTheRowsThatDoNotFit) {
  resize(300, 300);
  for (DWORD cookie : {1u, 2u, 3u, 4u}) offer(cookie);
  EXPECT_TRUE(panel.ScrollBarShown());  // 436 > 300
  (void)panel.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
  // One line step is a single pixel, which puts the first row at -1.
  EXPECT_EQ(itemRect(0).top, -1);
  (void)panel.SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
  // The last position is 436 - 300 = 136, where the fourth row ends at the panel's bottom.
  EXPECT_EQ(panel.ScrollPos(), 136);  // kept within the range
  // Each removal moves the next item to index 0, so this cancels the first two offers.
  for (int removed = 0; removed < 2; ++removed) panel.Item(0)->SendMessage(WM_COMMAND, kItemCancelId, 0);
  EXPECT_EQ(panel.ItemCount(), 2);
  EXPECT_FALSE(panel.ScrollBarShown());  // 218 <= 300
  // With no bar left to scroll back with, the position has to return from 136 to 0 by itself.
  EXPECT_EQ(itemRect(0).top, 0);
  EXPECT_EQ(itemRect(1).top, kFileRowHeight);
}

TEST_F(SendFileDlgTest, ItemsAreCentredInAWidePanelAndNarrowedBesideTheScrollBar) {
  resize(400, 300);
  offer(1);
  EXPECT_EQ(itemRect(0).left, 84);
  EXPECT_EQ(itemRect(0).Width(), kItemWidth);
  // Two rows need 218 pixels and get 150, so the second offer brings up the bar, which takes its
  // width from the 200 pixels.
  resize(200, 150);
  offer(2);
  ASSERT_TRUE(panel.ScrollBarShown());
  EXPECT_EQ(itemRect(0).left, 1);
  EXPECT_LT(itemRect(0).Width(), kItemWidth);
}

TEST_F(SendFileDlgTest, OwnerHearsWhenTheLastItemGoesAndItemsAreFreedAfterwards) {
  offer(5);
  panel.Item(0)->SendMessage(WM_COMMAND, kItemCancelId, 0);  // refused: the item asks to go
  EXPECT_EQ(panel.ItemCount(), 0);
  EXPECT_EQ(emptied, std::vector<DWORD>{kPeer});
  EXPECT_EQ(calls(), std::vector<QString>{u"Refuse 20001 5"_s});
  clock->advance(0);  // the retired item is freed from the loop, not from its own call
}

TEST_F(SendFileDlgTest, CancelAllStopsEveryTransferWithoutTellingTheOwner) {
  offer(1);
  offer(2);
  // Both offers still wait for an answer, so stopping them shows as one refusal each, in the order
  // they were added.
  panel.CancelAll();
  EXPECT_EQ(calls(), (std::vector<QString>{u"Refuse 20001 1"_s, u"Refuse 20001 2"_s}));
  EXPECT_TRUE(emptied.empty());
}

}  // namespace
