/*
 * Drives a CDORToolBarCtrl with mouse messages and direct calls, then compares what its parent
 * received, the state of its buttons or the pixels it painted. ToolbarFixture builds the parent,
 * the toolbar and a row of equal buttons, while notify and command build the expected records from
 * the same id and command numbering. Tests that blink install a manual clock before the toolbar
 * exists, and the overflow test replaces the popup menu by a runner that answers at once.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "dialogs_support.h"
#include "lookkit/dib.h"
#include "lookkit/dor_toolbar_ctrl.h"
#include "port/ui/image_list.h"
#include "port/ui/menu.h"
#include "port/ui/tooltip.h"
#include "testing/event_loop.h"
#include "testing/manual_clock.h"

using namespace Qt::StringLiterals;
using dialogs_test::at;
using dialogs_test::RecordingParent;
using dialogs_test::Sent;

namespace {

// The parent records this id with each WM_NOTIFY, so the toolbar and notify() must use the same
// value.
constexpr UINT kToolbarId = 0xE814;

// A toolbar of `count` fixed 30 x 20 buttons with commands 100, 101, ….
struct ToolbarFixture {
  explicit ToolbarFixture(int width = 200, int count = 3, DWORD style = 0, DWORD flags = 0) : parent(400, 100) {
    toolbar.CreateEx(&parent, style, WS_VISIBLE, RECT{0, 0, width, 24}, kToolbarId);
    for (int i = 0; i < count; ++i) toolbar.AddButton(u"B%1"_s.arg(i), -1, 100 + i, flags, 0);
    // Index -1 means all buttons, so the sizes are set once the buttons have been added.
    toolbar.SetButtonWidth(30, -1);
    toolbar.SetButtonHeight(20, -1);
  }
  CPoint centre(int index) {
    CRect r;
    toolbar.GetButtonRect(index, &r);
    return r.CenterPoint();
  }
  // Presses and releases at one point without a mouse move before it. The release carries no
  // MK_LBUTTON, as the button is already up by then.
  void click(CPoint p) {
    toolbar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(p.x, p.y));
    toolbar.SendMessage(WM_LBUTTONUP, 0, at(p.x, p.y));
  }
  // Declared before the toolbar, so it is constructed first and destroyed last: the child never
  // outlives the window it reports to.
  RecordingParent parent;
  CDORToolBarCtrl toolbar;
};

// Holds only for buttons the fixture numbered, where the command is 100 + index; inserting a
// button in front breaks that relation.
Sent notify(UINT code, int index) { return {WM_NOTIFY, int(kToolbarId), code, index, 100 + index}; }
Sent command(int cmd) { return {WM_COMMAND, cmd, 0, 0, 0}; }

TEST(DorToolbar, ClickSendsEventsThenCommand) {
  ToolbarFixture f;
  f.click(f.centre(1));
  // The vectors are compared in order, so this also fixes the sequence: a drop-down notice comes
  // between press and release even for a plain button, and the command comes last.
  const std::vector<Sent> expected = {notify(DTBN_LBUTTONDOWN, 1), notify(DTBN_DROPDOWN, 1), notify(DTBN_LBUTTONUP, 1),
                                      command(101)};
  EXPECT_EQ(f.parent.sent, expected);
  // The pressed arrow state must not outlast the click.
  EXPECT_EQ(f.toolbar.GetButtonStyle(1) & DTBB_ARROWPRESSED, 0u);
}

TEST(DorToolbar, ReleaseElsewhereSendsNoCommand) {
  ToolbarFixture f;
  const CPoint first = f.centre(0);
  const CPoint second = f.centre(2);
  f.toolbar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(first.x, first.y));
  // The release is reported for the button under the mouse, 2, and not for the pressed one. As the
  // two differ, no command follows.
  f.toolbar.SendMessage(WM_LBUTTONUP, 0, at(second.x, second.y));
  f.toolbar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(first.x, first.y));
  // Three buttons of 30 starting at x 2 end at 92, so x 190 hits none of them.
  f.toolbar.SendMessage(WM_LBUTTONUP, 0, at(190, 10));  // empty space: nothing at all
  const std::vector<Sent> expected = {notify(DTBN_LBUTTONDOWN, 0), notify(DTBN_DROPDOWN, 0), notify(DTBN_LBUTTONUP, 2),
                                      notify(DTBN_LBUTTONDOWN, 0), notify(DTBN_DROPDOWN, 0)};
  EXPECT_EQ(f.parent.sent, expected);
}

TEST(DorToolbar, DisabledButtonSendsOnlyDownAndUp) {
  ToolbarFixture f;
  f.toolbar.EnableButton(1, FALSE);
  f.click(f.centre(1));
  // A disabled button still reports the raw press and release, but neither the drop-down notice
  // nor the command.
  const std::vector<Sent> expected = {notify(DTBN_LBUTTONDOWN, 1), notify(DTBN_LBUTTONUP, 1)};
  EXPECT_EQ(f.parent.sent, expected);
}

TEST(DorToolbar, CheckAndGroupButtons) {
  ToolbarFixture f(200, 3, 0, DTBB_CHECK | DTBB_GROUP);
  f.toolbar.SetButtonStyle(2, DTBB_CHECK);  // a plain check button
  f.click(f.centre(0));
  EXPECT_TRUE(f.toolbar.IsButtonChecked(0));
  f.click(f.centre(1));
  EXPECT_FALSE(f.toolbar.IsButtonChecked(0));
  EXPECT_TRUE(f.toolbar.IsButtonChecked(1));
  // The selected button is the group's checked one.
  EXPECT_EQ(f.toolbar.GetSelectedButton(), 1);

  // Drops the messages of the earlier clicks; otherwise the search below could find the change
  // reported when button 1 was first checked.
  f.parent.sent.clear();
  f.click(f.centre(1));  // already checked: stays checked and still reports
  EXPECT_TRUE(f.toolbar.IsButtonChecked(1));
  const auto codes = f.parent.codes();
  EXPECT_NE(std::find(codes.begin(), codes.end(), notify(DTBN_CHECKCHANGED, 1)), codes.end());

  f.click(f.centre(2));
  EXPECT_TRUE(f.toolbar.IsButtonChecked(2));
  EXPECT_TRUE(f.toolbar.IsButtonChecked(1));  // not a group button: the group keeps its choice
  f.click(f.centre(2));
  EXPECT_FALSE(f.toolbar.IsButtonChecked(2));
}

TEST(DorToolbar, MouseLeavingAHotButtonNotifiesAndClearsIt) {
  ToolbarFixture f;
  const CPoint p = f.centre(0);
  f.toolbar.SendMessage(WM_MOUSEMOVE, 0, at(p.x, p.y));
  EXPECT_EQ(f.toolbar.HotIndex(), 0);
  EXPECT_TRUE(f.toolbar.GetButtonStyle(0) & DTBB_HOT);
  // Moving straight on to the next button, with no WM_MOUSELEAVE in between, already reports that
  // button 0 was left.
  f.toolbar.SendMessage(WM_MOUSEMOVE, 0, at(f.centre(1).x, p.y));
  f.toolbar.SendMessage(WM_MOUSELEAVE, 0, 0);
  // An exact comparison: becoming hot sends no notification, only leaving does.
  const std::vector<Sent> expected = {notify(DTBN_MOUSELEAVE, 0), notify(DTBN_MOUSELEAVE, 1)};
  EXPECT_EQ(f.parent.codes(), expected);
  // Not -1, which is the hit index of the extend button.
  EXPECT_EQ(f.toolbar.HotIndex(), kDorNoButton);
  EXPECT_EQ(f.toolbar.GetButtonStyle(1) & (DTBB_HOT | DTBB_PRESSED), 0u);
}

// Takes the place of the popup menu: it records the items, their gray state and the position, then
// returns a fixed choice at once, so no menu loop waits for a user.
class ChoosingRunner : public port::ui::PopupMenuRunner {
 public:
  explicit ChoosingRunner(UINT choice) : m_choice(choice) {}
  UINT Run(CMenu& menu, POINT screen, CWnd*) override {
    // Inside this class the name means the recorded position and hides the helper function at().
    at = screen;
    for (UINT i = 0; i < menu.GetMenuItemCount(); ++i) {
      QString text;
      menu.GetMenuString(i, text, MF_BYPOSITION);
      items.push_back(text);
      grayed.push_back((menu.GetMenuState(i, MF_BYPOSITION) & MF_GRAYED) != 0);
    }
    // Returned as it is, without checking that the menu holds such a command.
    return m_choice;
  }
  std::vector<QString> items;
  std::vector<bool> grayed;
  POINT at{};

 private:
  UINT m_choice;
};

TEST(DorToolbar, OverflowedButtonsGoToTheExtendMenu) {
  ToolbarFixture f(100, 5, DTBS_OVERFLOW);
  // Buttons at x 2, 32, 62, 92, 122: the extend strip (86..98) takes the room from x 86 on.
  CRect extend(f.toolbar.ExtendButton().rect);
  EXPECT_EQ(extend, CRect(86, 2, 98, 22));
  // Button 2 spans 62 to 92 and would run into the strip at 86, so it is hidden although it starts
  // before it; 0 and 1 end at 32 and 62.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(f.toolbar.IsButtonHided(i) != 0, i >= 2) << i;
  f.toolbar.EnableButton(3, FALSE);

  // The extend button has hit index -1 and lives in an array of its own. The two lookups below
  // turn that hit index into position 0 of this array; kDorNoButton has no array.
  EXPECT_EQ(f.toolbar.HitButtonTest(extend.CenterPoint()), -1);
  EXPECT_EQ(f.toolbar.GetButtonIndexFromeHitTestIndex(-1), 0);
  EXPECT_EQ(f.toolbar.GetButtonArrayFromHitTestIndex(-1)->front().get(), &f.toolbar.ExtendButton());
  EXPECT_EQ(f.toolbar.GetButtonArrayFromHitTestIndex(kDorNoButton), nullptr);

  ChoosingRunner runner(104);
  port::ui::PopupMenuRunner* previous = port::ui::SetPopupMenuRunner(&runner);
  f.click(extend.CenterPoint());
  // The runner is a local object, so the previous one is put back before an assertion can leave
  // the test. The menu has already run inside the click.
  port::ui::SetPopupMenuRunner(previous);
  EXPECT_EQ(runner.items, (std::vector<QString>{u"B2"_s, u"B3"_s, u"B4"_s}));
  // A disabled button still appears in the menu, but grayed.
  EXPECT_EQ(runner.grayed, (std::vector<bool>{false, true, false}));
  CPoint corner(extend.right, extend.top);
  f.toolbar.ClientToScreen(&corner);
  // The menu opens at the top right corner of the extend button, in screen coordinates.
  EXPECT_EQ(runner.at.x, corner.x);
  EXPECT_EQ(runner.at.y, corner.y);
  // The chosen command arrives through the event loop, not during the click. The lambda tests for
  // an empty list first because back() needs an element.
  ASSERT_TRUE(
      testing_support::runUntil([&f] { return !f.parent.sent.empty() && f.parent.sent.back().message == WM_COMMAND; }));
  EXPECT_EQ(f.parent.sent.back(), command(104));
}

TEST(DorToolbar, WideEnoughToolbarHidesTheExtendButton) {
  ToolbarFixture f(300, 5, DTBS_OVERFLOW);
  // Five buttons end at 2 + 5 * 30 = 152, well inside 300.
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(f.toolbar.IsButtonHided(i));
  EXPECT_TRUE(f.toolbar.IsButtonHided(&f.toolbar.ExtendButton()));
  // The strip would cover 286 to 298 at this width, so a hidden extend button must not answer
  // hits.
  EXPECT_EQ(f.toolbar.HitButtonTest(CPoint(290, 10)), kDorNoButton);
}

TEST(DorToolbar, StopsBlinkTimerOnlyWhenNoButtonBlinks) {
  // Comes before the toolbar, so that the blink timer runs on this clock and moves only with
  // advance().
  testing_support::ScopedManualClock timers;
  ToolbarFixture f;
  f.toolbar.AnimateButton(0, TRUE, FALSE);
  f.toolbar.AnimateButton(1, TRUE, TRUE);
  EXPECT_TRUE(timers->IsRunning(&f.toolbar, kDorBlinkTimer));
  timers->advance(500);
  // The phase switches between 0 and -1 with each 500 ms tick; a button that does not blink stays
  // at -1.
  EXPECT_EQ(f.toolbar.GetButton(0)->nBlinkPhase, 0);
  EXPECT_EQ(f.toolbar.GetButton(2)->nBlinkPhase, -1);

  f.toolbar.AnimateButton(0, FALSE, FALSE);
  // The buttons share one timer, which has to run on while button 1 still blinks.
  EXPECT_TRUE(timers->IsRunning(&f.toolbar, kDorBlinkTimer));
  timers->advance(500);
  EXPECT_EQ(f.toolbar.GetButton(1)->nBlinkPhase, -1);
  timers->advance(500);
  EXPECT_EQ(f.toolbar.GetButton(1)->nBlinkPhase, 0);
  EXPECT_EQ(f.toolbar.GetButton(0)->nBlinkPhase, 0);  // no longer blinking: left as it was

  f.toolbar.AnimateButton(7, FALSE, FALSE);  // a bad index changes nothing
  EXPECT_TRUE(timers->IsRunning(&f.toolbar, kDorBlinkTimer));
  f.toolbar.AnimateButton(1, FALSE, FALSE);
  EXPECT_FALSE(timers->IsRunning(&f.toolbar, kDorBlinkTimer));
}

TEST(DorToolbar, ButtonListKeepsIndicesAndTexts) {
  ToolbarFixture f;
  f.toolbar.InsertButton(0, u"first"_s, -1, 99, 0, 0);
  // Inserting at the front shifts the others, and their stored indices must be renumbered to
  // match.
  for (int i = 0; i < f.toolbar.GetButtonCount(); ++i) EXPECT_EQ(f.toolbar.GetButton(i)->nIndex, i);
  QString text;
  EXPECT_TRUE(f.toolbar.GetButtonText(0, text));
  EXPECT_EQ(text, u"first"_s);
  EXPECT_TRUE(f.toolbar.GetButtonText(1, text));
  EXPECT_EQ(text, u"B0"_s);
  EXPECT_EQ(f.toolbar.CommandToIndex(101), 2);
  EXPECT_EQ(f.toolbar.CommandToIndex(555), -1);
  f.toolbar.HideButton(1, TRUE);
  // Counts only visible buttons: with button 1 hidden, command 101 moves from index 2 to 1.
  EXPECT_EQ(f.toolbar.CommandToVisiableIndex(101), 1);
  EXPECT_FALSE(f.toolbar.DeleteButton(9));
  EXPECT_FALSE(f.toolbar.GetButtonText(9, text));
  // A failed lookup empties the string, which still held "B0" from the call above.
  EXPECT_TRUE(text.isEmpty());
  CRect bad(1, 1, 1, 1);
  EXPECT_FALSE(f.toolbar.GetButtonRect(9, &bad));
  EXPECT_TRUE(bad.IsRectEmpty());
}

TEST(DorToolbar, WidthByIndexRule) {
  ToolbarFixture f;
  // Index 7 is out of range for three buttons, and the width goes to button 0 instead of being
  // ignored.
  f.toolbar.SetButtonWidth(50, 7);
  EXPECT_EQ(f.toolbar.GetButton(0)->nWidth, 50);
  EXPECT_EQ(f.toolbar.GetButton(1)->nWidth, 30);
  CDORToolBarCtrl empty;
  // With no buttons there is no button 0 to fall back on, so the call must do nothing. This
  // toolbar has no window either.
  empty.SetButtonWidth(50, 7);
  EXPECT_EQ(empty.GetButtonCount(), 0);
}

TEST(DorToolbar, AutoHiddenTextsComeBackWhenTheToolbarGrows) {
  RecordingParent parent;
  CDORToolBarCtrl toolbar;
  toolbar.CreateEx(&parent, DTBS_AUTOHIDETEXT, WS_VISIBLE, RECT{0, 0, 40, 30}, kToolbarId);
  toolbar.AddButton(u"a long caption"_s, -1, 1, DTBB_AUTOWIDTH | DTBB_AUTOHEIGHT, 0);
  toolbar.AddButton(u"another caption"_s, -1, 2, DTBB_AUTOWIDTH | DTBB_AUTOHEIGHT, 0);
  // The toolbar sets this style bit itself when the captions do not fit in 40 pixels; it was not
  // passed to CreateEx. Without text or image a button shrinks to a width of 4.
  EXPECT_TRUE(toolbar.GetStyle() & DTBS_NOTEXT);
  EXPECT_EQ(toolbar.GetButton(0)->nWidth, 4);
  // The resize alone brings the texts back, with no call that clears the style.
  toolbar.MoveWindow(0, 0, 400, 30);
  EXPECT_FALSE(toolbar.GetStyle() & DTBS_NOTEXT);
  EXPECT_GT(toolbar.GetButton(0)->nWidth, 4);
}

TEST(DorToolbar, PaintsBackgroundEdgesAndSeparator) {
  RecordingParent parent;
  CDORToolBarCtrl toolbar;
  toolbar.CreateEx(&parent, 0, WS_VISIBLE, RECT{0, 0, 100, 24}, kToolbarId);
  toolbar.SetBackColor(RGB(200, 10, 10));
  toolbar.SetClientEdgeColor(RGB(0, 255, 0), RGB(0, 0, 255));
  toolbar.SetButtonColor(RGB(1, 2, 3), 0x400);
  toolbar.AddButton({}, -1, 1, DTBB_SEPARATOR | DTBB_AUTOWIDTH | DTBB_AUTOHEIGHT, 0);
  const QImage image = dialogs_test::grabOf(toolbar);
  EXPECT_EQ(dialogs_test::pixelAt(image, 50, 12), RGB(200, 10, 10));
  // The toolbar is 24 high, so its edge lines are rows 0 and 23.
  EXPECT_EQ(dialogs_test::pixelAt(image, 50, 0), RGB(0, 255, 0));
  EXPECT_EQ(dialogs_test::pixelAt(image, 50, 23), RGB(0, 0, 255));
  // A separator 6 wide at x 2: dark line at x 4, centred vertically.
  EXPECT_EQ(dialogs_test::pixelAt(image, 4, 12), RGB(1, 2, 3));
}

TEST(DorToolbar, MissingBackgroundFileFallsBackToButtonFace) {
  QTemporaryDir dir;
  RecordingParent parent;
  CDORToolBarCtrl toolbar;
  toolbar.CreateEx(&parent, DTBS_NOEDGE, WS_VISIBLE, RECT{0, 0, 60, 24}, kToolbarId);
  // The failure is reported, and painting afterwards still fills the background.
  EXPECT_FALSE(toolbar.SetBackImage(dir.path() + u"/missing.bmp"_s));
  const QImage image = dialogs_test::grabOf(toolbar);
  EXPECT_EQ(dialogs_test::pixelAt(image, 30, 12), GetSysColor(COLOR_BTNFACE));
}

TEST(DorToolbar, ExtendImageListOfTheLibrary) {
  CImageList* small = CDORToolBarCtrl::GetToolBarExtendImageList(0);
  CImageList* large = CDORToolBarCtrl::GetToolBarExtendImageList(1);
  ASSERT_NE(small, nullptr);
  ASSERT_NE(large, nullptr);
  EXPECT_EQ(small->GetImageCount(), 2);
  EXPECT_EQ(small->GetImageSize(), CSize(9, 9));
  EXPECT_EQ(large->GetImageCount(), 3);
  EXPECT_EQ(large->GetImageSize(), CSize(13, 13));
  // A second call returns the same list, so callers share it and must not delete it.
  EXPECT_EQ(CDORToolBarCtrl::GetToolBarExtendImageList(0), small);
}

TEST(DorToolbar, TooltipsForVisibleButtonsWithTips) {
  ToolbarFixture f(100, 5, DTBS_OVERFLOW);
  f.toolbar.SetButtonTip(0, u"first"_s);
  f.toolbar.SetButtonTip(3, u"overflowed"_s);
  // No such button: the tip is dropped without an error.
  f.toolbar.SetButtonTip(9, u"nobody"_s);
  CToolTipCtrl* tip = f.toolbar.ToolTip();
  ASSERT_NE(tip, nullptr);
  // The tool id is the button index + 1: button 0 is tool 1 and button 3 is tool 4. Tool 2 is
  // empty because no tip was set, tool 4 because its button is hidden at this width.
  EXPECT_EQ(tip->GetToolText(&f.toolbar, 1), u"first"_s);
  EXPECT_TRUE(tip->GetToolText(&f.toolbar, 2).isEmpty());
  EXPECT_TRUE(tip->GetToolText(&f.toolbar, 4).isEmpty());
  f.toolbar.MoveWindow(0, 0, 300, 24);  // wide enough: the overflowed button comes back
  EXPECT_EQ(tip->GetToolText(&f.toolbar, 4), u"overflowed"_s);
}

// A 20 x 20 skin picture of one colour, read from a file as windows load them.
void loadSolid(CDib& dib, const QTemporaryDir& dir, const QString& name, QColor colour) {
  ASSERT_TRUE(dib.ReadFromFile(dialogs_test::writePicture(dir.path(), name, 20, 20, colour)));
}

TEST(DorToolbar, SkinImagesShowStateAndBlinkingBackground) {
  testing_support::ScopedManualClock timers;
  ToolbarFixture f(200, 3, DTBS_SKINBUTTONS | DTBS_NOEDGE | DTBS_NOHOTBORDER | DTBS_FLAT, DTBB_CHECK);
  QTemporaryDir dir;
  CDib normal;
  CDib checked;
  CDib alternate;
  loadSolid(normal, dir, u"normal.bmp"_s, QColor(200, 0, 0));
  loadSolid(checked, dir, u"checked.bmp"_s, QColor(0, 200, 0));
  loadSolid(alternate, dir, u"alternate.bmp"_s, QColor(0, 0, 200));
  f.toolbar.SetSkinDib(&normal, 0x2);
  f.toolbar.SetSkinDib(&checked, 0x10);
  f.toolbar.SetSkinDib(&alternate, 0x20);
  f.toolbar.SetButtonChecked(0, TRUE);
  f.toolbar.SetButtonImageIndex(1, 0);
  f.toolbar.AnimateButton(1, TRUE, TRUE);
  const auto colourOf = [&f](int index) {
    const CPoint c = f.centre(index);
    // Sampled off the middle row, where a caption or image could supply the colour instead of the
    // background.
    return dialogs_test::pixelAt(dialogs_test::grabOf(f.toolbar), c.x, c.y - 5);
  };
  EXPECT_EQ(colourOf(0), RGB(0, 200, 0));
  EXPECT_EQ(colourOf(1), RGB(0, 0, 200));  // blinking, image hidden: the alternate background
  EXPECT_EQ(colourOf(2), RGB(200, 0, 0));
  timers->advance(500);  // image shown again: the normal background
  EXPECT_EQ(colourOf(1), RGB(200, 0, 0));
}

TEST(DorToolbar, DropArrowPicturesLeaveTheirMagentaTransparent) {
  QTemporaryDir dir;
  constexpr QRgb kArrow = qRgb(0, 128, 255);
  // One picture for each of five states. SetDropIconPath gets only the common start of the path,
  // so the files must be named drop0.bmp to drop4.bmp.
  for (int state = 0; state < 5; ++state) {
    // The format has no alpha channel, so transparency can come only from the magenta.
    QImage picture(10, 20, QImage::Format_RGB32);
    picture.fill(QColor(255, 0, 255));
    picture.setPixel(5, 10, kArrow);
    ASSERT_TRUE(picture.save(dir.path() + u"/drop%1.bmp"_s.arg(state)));
  }
  ToolbarFixture f(200, 2, DTBS_NOEDGE, DTBB_DROPDOWN);
  f.toolbar.SetBackColor(RGB(200, 10, 10));
  f.toolbar.SetDropIconPath(dir.path() + u"/drop"_s, SIZE{10, 20});
  const QImage image = dialogs_test::grabOf(f.toolbar);
  int arrows = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const COLORREF pixel = dialogs_test::pixelAt(image, x, y);
      ASSERT_NE(pixel, RGB(255, 0, 255)) << x << "," << y;
      // Adds 1 for each match. Every picture holds a single arrow pixel, so the sum counts the
      // arrows drawn.
      arrows += pixel == RGB(0, 128, 255);
    }
  }
  EXPECT_EQ(arrows, 2);  // one arrow a button
}

}  // namespace
