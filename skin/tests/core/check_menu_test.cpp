/*
 * Exercises two kinds of check button and an owner-drawn menu. The check buttons are driven by
 * sent messages or mouse clicks and then asked for their state, their layout or the command their
 * parent received. The menu tests call measuring, drawing and mnemonic lookup directly with
 * hand-filled structures, and one test shows the real menu to read its geometry and pixels. Menu
 * items travel as integers holding their address, so recognising its own items and knowing who
 * owns them matter throughout.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include "lookkit/check_box.h"
#include "lookkit/menu_xp.h"

namespace {

class CheckFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        parent.CreateEx(0, QStringLiteral("Host"), {}, WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 100}, nullptr, 0));
  }
  CWnd parent;
};

// Raises the button's mouse events as its messages.
BYTE after(CCheckButton& button, std::initializer_list<UINT> messages) {
  // SendMessage returns after the handler has run, so the state read below reflects the whole
  // sequence. The point (2, 2) lies inside the button.
  for (UINT m : messages) button.SendMessage(m, 0, MAKELPARAM(2, 2));
  // 0xFF is no state of the button, so a get_state that succeeds without writing would show up in
  // the comparison.
  BYTE state = 0xFF;
  EXPECT_EQ(button.get_state(&state), S_OK);
  return state;
}

TEST_F(CheckFixture, CheckButtonStatesFollowTheMouse) {
  struct Case {
    int radio;
    BYTE start;
    std::initializer_list<UINT> messages;
    BYTE end;
  };
  // As the rows show, 0 is unchecked, 1 unchecked under the mouse, 2 pushed, 3 checked and 4
  // checked under the mouse. A full click from 0 passes 1 and 2 and ends at 4; from 3 it ends at
  // 1, except for a radio button, which stays checked at 4.
  const Case cases[] = {
      {0, 0, {WM_MOUSEHOVER}, 1},
      {0, 0, {WM_MOUSEHOVER, WM_LBUTTONDOWN}, 2},
      {0, 0, {WM_MOUSEHOVER, WM_LBUTTONDOWN, WM_LBUTTONUP}, 4},
      {0, 0, {WM_MOUSEHOVER, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSELEAVE}, 3},
      {0, 3, {WM_MOUSEHOVER, WM_LBUTTONDOWN, WM_LBUTTONUP}, 1},
      {1, 3, {WM_MOUSEHOVER, WM_LBUTTONDOWN, WM_LBUTTONUP}, 4},
      {0, 0, {WM_MOUSEHOVER, WM_LBUTTONDOWN, WM_MOUSELEAVE}, 2},  // pushed stays pushed
  };
  for (const Case& c : cases) {
    // A new button for each row keeps one sequence from leaking into the next. The start state can
    // be put only after Create.
    CCheckButton button;
    ASSERT_TRUE(button.Create(CRect(0, 0, 100, 30), &parent, 1001));
    ASSERT_EQ(button.put_radio(c.radio), S_OK);
    ASSERT_EQ(button.put_state(c.start), S_OK);
    EXPECT_EQ(after(button, c.messages), c.end) << "start " << int(c.start) << " radio " << c.radio;
  }
}

TEST_F(CheckFixture, CheckButtonStateAndLayout) {
  QTemporaryDir dir;
  QImage box(16, 16, QImage::Format_RGB32);
  box.fill(qRgb(0, 0, 128));
  const QString path = dir.filePath(QStringLiteral("box.bmp"));
  ASSERT_TRUE(box.save(path, "BMP"));

  CCheckButton button;
  EXPECT_EQ(button.put_state(1), E_FAIL);  // no machine before Create
  ASSERT_TRUE(button.Create(CRect(0, 0, 100, 30), &parent, 1001));
  // A value outside the states is refused with a different code than a call made too early, so
  // callers can tell the two apart.
  EXPECT_EQ(button.put_state(6), E_INVALIDARG);
  ASSERT_EQ(button.put_checkedNormalTexture(path), S_OK);
  ASSERT_EQ(button.put_uncheckedNormalTexture(path), S_OK);
  EXPECT_EQ(button.put_check(TRUE), S_OK);
  int check = 0;
  button.get_check(&check);
  EXPECT_EQ(check, 1);
  ASSERT_NE(button.GetCurrentTexture(), nullptr);
  // The 16-pixel box is centred in the height of 30: (30 - 16) / 2 = 7, and 7 + 16 = 23.
  EXPECT_EQ(button.GetBoxRect(), CRect(0, 7, 16, 23));
  // Without a text the text rectangle sits after the box and the gap.
  EXPECT_EQ(button.GetTextRect().left, 19);
  EXPECT_EQ(button.Widget()->grab().toImage().pixel(8, 15), qRgb(0, 0, 128));
}

class CommandRecorder : public CWnd {
 public:
  std::vector<WPARAM> commands;
  // Keeps the whole wParam, so a notification code in the high word would make the comparison with
  // 1001 fail. TRUE marks the command as handled.
  BOOL OnCommand(WPARAM wParam, LPARAM) override {
    commands.push_back(wParam);
    return TRUE;
  }
};

TEST(CheckSkTest, ClickTogglesAndSendsItsCommand) {
  CommandRecorder parent;
  ASSERT_TRUE(parent.CreateEx(0, QStringLiteral("Host"), {}, WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 50}, nullptr, 0));
  CCheckSK box;
  ASSERT_TRUE(box.Create(QStringLiteral("remember"), WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 20}, &parent, 7));
  QTest::mouseClick(box.Widget(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(box.GetCheck(), 1);
  EXPECT_TRUE(parent.commands.empty());  // button id 0: no command
  // The command carries this id and not the 7 passed to Create, which is why the first click
  // toggled the box silently.
  box.SetButtonID(1001);
  QTest::mouseClick(box.Widget(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(box.GetCheck(), 0);
  EXPECT_EQ(parent.commands, std::vector<WPARAM>{1001});
  // The box knows two states: the indeterminate value 2 is stored as checked and reads back as 1.
  box.SendMessage(BM_SETCHECK, BST_INDETERMINATE);
  EXPECT_EQ(box.SendMessage(BM_GETCHECK), 1);
}

// Item data of another owner, shaped like nothing of ours.
struct ForeignItem {
  void* vtable = nullptr;
  DWORD marker = 0x12345678;
};

TEST(MenuXPTest, ForeignItemsAreNeitherMeasuredNorDrawn) {
  CMenuXP menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  ForeignItem foreign;
  ASSERT_TRUE(menu.AppendMenu(MF_OWNERDRAW, 5, reinterpret_cast<std::uintptr_t>(&foreign)));

  MEASUREITEMSTRUCT measure;
  measure.CtlType = ODT_MENU;
  measure.itemData = reinterpret_cast<std::uintptr_t>(&foreign);
  // 7 is a marker: it survives only if MeasureItem leaves the structure alone.
  measure.itemWidth = 7;
  menu.MeasureItem(&measure);
  EXPECT_EQ(measure.itemWidth, 7u);
  measure.itemData = 5;  // a plain number as item data is not read as memory
  menu.MeasureItem(&measure);
  EXPECT_EQ(measure.itemWidth, 7u);

  QImage target(100, 20, QImage::Format_ARGB32_Premultiplied);
  target.fill(Qt::green);
  CDC dc(&target);
  DRAWITEMSTRUCT draw;
  draw.CtlType = ODT_MENU;
  // Selected, so that an item of the menu's own would paint a bar over the green; unchanged green
  // means nothing was drawn.
  draw.itemState = ODS_SELECTED;
  draw.hDC = &dc;
  draw.rcItem = RECT{0, 0, 100, 20};
  draw.itemData = reinterpret_cast<std::uintptr_t>(&foreign);
  menu.DrawItem(&draw);
  EXPECT_EQ(target.pixel(50, 10), QColor(Qt::green).rgb());

  // An item of ours is drawn: the selection bar.
  auto* item = new CMenuXPText(6, QStringLiteral("&Open"));
  ASSERT_TRUE(menu.AppendODMenu(0, item));
  draw.itemData = reinterpret_cast<std::uintptr_t>(item);
  menu.DrawItem(&draw);
  EXPECT_EQ(target.pixel(50, 18), qRgb(0x31, 0x95, 0xC4));
}

TEST(MenuXPTest, MeasuringMnemonicsAndAccelerators) {
  CMenuXP menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  menu.SetMenuItemSize(150, 24);
  auto* item = new CMenuXPText(1, QStringLiteral("&Alpha"));
  ACCEL accel{FCONTROL | FSHIFT | FVIRTKEY, WORD(VK_F5), 1};
  ASSERT_TRUE(menu.AppendODMenu(0, item, &accel));
  // The shortcut follows a tab, with the modifiers spelled out before the key.
  EXPECT_EQ(item->m_strText, QStringLiteral("&Alpha\tCtrl+Shift+F5"));
  ASSERT_TRUE(menu.AppendODMenu(0, new CMenuXPText(2, QStringLiteral("&Again"))));
  ASSERT_TRUE(menu.AppendSeparator());

  MEASUREITEMSTRUCT measure;
  measure.CtlType = ODT_MENU;
  measure.itemData = menu.GetMenuItemData(0, MF_BYPOSITION);
  menu.MeasureItem(&measure);
  // Windows adds the check-mark width to what an owner-drawn item reports, so it is taken off
  // here: with a check mark 15 wide, 150 + 1 - 15 = 136.
  EXPECT_EQ(measure.itemWidth, UINT(150 + 1 - GetSystemMetrics(SM_CXMENUCHECK)));
  EXPECT_EQ(measure.itemHeight, 24u);

  // Two items answer 'a': the first after the highlighted one is selected; one item executes.
  EXPECT_EQ(CMenuXP::OnMenuChar('a', 0, &menu), 0x30000);
  EXPECT_EQ(CMenuXP::OnMenuChar('z', 0, &menu), 0);
  // Fetched before the removal, since the position no longer leads to this item afterwards.
  const std::uintptr_t removed = menu.GetMenuItemData(1, MF_BYPOSITION);
  menu.RemoveMenu(1, MF_BYPOSITION);
  delete reinterpret_cast<CMenuXPItem*>(removed);  // a removed item is the caller's again
  // Only "&Alpha" is left, so it executes; the capital letter shows that case is ignored.
  EXPECT_EQ(CMenuXP::OnMenuChar('A', 0, &menu), 0x20000);
}

// A shown menu has a frame, and a separator takes its height with its line across.
TEST(MenuXPTest, TheShownMenuHasAFrameAndSeparatorsTakeRoom) {
  CMenuXP menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  ASSERT_TRUE(menu.AppendODMenu(0, new CMenuXPText(1, QStringLiteral("打开"))));
  ASSERT_TRUE(menu.AppendSeparator());
  ASSERT_TRUE(menu.AppendODMenu(0, new CMenuXPText(2, QStringLiteral("退出"))));
  QMenu* shown = menu.QtMenu();
  shown->popup(QPoint(10, 10));
  // The geometry and the grab below need a menu that has been laid out and shown.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
  const QList<QAction*> actions = shown->actions();
  ASSERT_EQ(actions.size(), 3);
  const QRect separator = shown->actionGeometry(actions[1]);
  // Half the check-mark height, rounded down: 15 would give 7.
  EXPECT_EQ(separator.height(), GetSystemMetrics(SM_CYMENUCHECK) >> 1);
  const QImage picture = shown->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(picture.pixel(separator.center().x(), separator.top() + separator.height() / 2), qRgb(146, 179, 232));
  const QRgb frame = picture.pixel(0, picture.height() / 2);
  // Column 0 must differ from column 2 and be fairly dark, which proves a frame without fixing its
  // exact colour.
  EXPECT_NE(frame, picture.pixel(2, picture.height() / 2));
  EXPECT_LT(qGray(frame), 200);
  shown->close();
}

}  // namespace
