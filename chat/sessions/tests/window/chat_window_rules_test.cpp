// The chat window's pure rules: header texts and rectangles, header mouse codes, the input
// splitter, the face picker's place, the capture tip and the history button's arrow.
#include <gtest/gtest.h>

#include "interfaces/chat_session.h"
#include "port/ui/winuser.h"
#include "window/chat_dlg.h"
#include "window/header_text.h"
#include "window/splitter.h"

using namespace Qt::StringLiterals;
using talkpane::InputSplitter;

namespace {

TEST(ChatHeaderTexts, FollowTheKindAndTheSecondText) {
  const QString twenty = u"ABCDEFGHIJKLMNOPQRST"_s;
  struct Case {
    LONG kind;
    QString second;
    QString caption, line, tip;
  } cases[] = {
      {kChatSessionBuddy, u"在忙"_s, u"Bob"_s, u" - 在忙"_s, u"在忙"_s},
      {kChatSessionBuddy, QString(), u"Bob"_s, QString(), QString()},
      {kChatSessionTemp, u"x"_s, u"Bob"_s, u" - x"_s, u"x"_s},
      {kChatSessionDiscussion, QString(), u"讨论组"_s, u" - 点击编辑主题"_s, QString()},
      {kChatSessionDiscussion, twenty, twenty.left(16), u" - 主题-"_s + twenty.left(16), twenty.left(16)},
  };
  for (const Case& c : cases) {
    const auto texts = talkpane::MakeHeaderTexts(c.kind, u"Bob"_s, c.second);
    EXPECT_EQ(texts.caption, c.caption) << c.kind << ' ' << c.second.toStdString();
    EXPECT_EQ(texts.name, u"Bob"_s);
    EXPECT_EQ(texts.secondLine, c.line) << c.kind << ' ' << c.second.toStdString();
    EXPECT_EQ(texts.topicTip, c.tip) << c.kind << ' ' << c.second.toStdString();
  }
}

TEST(ChatHeaderTexts, TopicRectangleKeepsOffTheRightEdgeAndShiftsInBuddyChats) {
  const SIZE name{60, 16};
  // A short second line: from 30 before the name's end to the line's end.
  EXPECT_EQ(talkpane::TopicRect(kChatSessionDiscussion, name, 100, 640), CRect(82, 26, 212, 42));
  EXPECT_EQ(talkpane::TopicRect(kChatSessionTemp, name, 100, 640), CRect(82, 26, 212, 42));
  EXPECT_EQ(talkpane::TopicRect(kChatSessionBuddy, name, 100, 640), CRect(104, 26, 234, 42));
  // A long one stops 150 pixels before the right edge, at any width.
  for (int width : {584, 640, 900})
    EXPECT_EQ(talkpane::TopicRect(kChatSessionDiscussion, name, 2000, width).right, width - 150) << width;
  EXPECT_EQ(talkpane::NameRect(name, 10), CRect(52, 10, 112, 26));
}

TEST(ChatHeaderTexts, MouseCodesByMessageAndPlace) {
  const RECT name{52, 10, 112, 26};
  const RECT topic{82, 26, 212, 42};
  const POINT onName{60, 12}, onTopic{150, 30}, elsewhere{300, 60};
  struct Case {
    UINT message;
    POINT point;
    BYTE code;
  } cases[] = {
      {WM_MOUSEMOVE, onName, talkpane::kHeaderMouseOverName},
      {WM_MOUSEMOVE, onTopic, talkpane::kHeaderMouseOverTopic},
      {WM_MOUSEMOVE, elsewhere, talkpane::kHeaderMouseNone},
      {WM_NCLBUTTONDOWN, onName, talkpane::kHeaderMousePressName},
      {WM_NCLBUTTONDOWN, onTopic, talkpane::kHeaderMousePressTopic},
      {WM_NCLBUTTONDOWN, elsewhere, talkpane::kHeaderMouseElsewhere},
      {WM_NCRBUTTONUP, onName, talkpane::kHeaderMouseRightUpName},
      {WM_NCRBUTTONUP, onTopic, talkpane::kHeaderMouseNone},
  };
  for (const Case& c : cases)
    EXPECT_EQ(talkpane::HeaderMouseCode(c.message, c.point, name, topic), c.code)
        << c.message << " at " << c.point.x << ',' << c.point.y;
}

TEST(ChatInputSplitter, StripIsTheQuickbarRowsTopEdge) {
  const RECT row{0, 300, 400, 330};
  for (auto [y, inside] : {std::pair{298, false}, {299, true}, {303, true}, {304, false}})
    EXPECT_EQ(InputSplitter::InStrip({200, y}, row), inside) << y;
  EXPECT_FALSE(InputSplitter::InStrip({0, 300}, row));
  EXPECT_FALSE(InputSplitter::InStrip({400, 300}, row));
}

TEST(ChatInputSplitter, DragKeepsBothPanesAtFortyPixels) {
  InputSplitter splitter;
  EXPECT_FALSE(splitter.Move(250, 90, 200)) << "no drag without a press";
  EXPECT_FALSE(splitter.Press(false, 300));
  ASSERT_TRUE(splitter.Press(true, 300));
  // Up by 50: the input grows by 50.
  EXPECT_EQ(splitter.Move(250, 90, 200), 140);
  // Far up: the view keeps 40 of its 150.
  EXPECT_EQ(splitter.Move(0, 140, 150), 250);
  // At the view's limit nothing more moves up.
  EXPECT_FALSE(splitter.Move(-50, 250, 40));
  // Far down: the input keeps 40.
  EXPECT_EQ(splitter.Move(900, 250, 40), 40);
  EXPECT_FALSE(splitter.Move(950, 40, 250));
  splitter.Release();
  EXPECT_FALSE(splitter.Dragging());
  EXPECT_FALSE(splitter.Move(100, 40, 250));
}

TEST(ChatInputSplitter, CollapsedViewGivesTheInputEightyPixels) {
  EXPECT_EQ(InputSplitter::RestoreInput(19), 80);
  EXPECT_FALSE(InputSplitter::RestoreInput(20));
}

TEST(ChatWindowCommands, FacePickerStaysOnTheScreen) {
  const SIZE screen{1280, 1024};
  struct Case {
    POINT cursor, origin;
  } cases[] = {
      {{600, 500}, {388, 200}},   // centred above the cursor
      {{5, 5}, {0, 5}},           // near the top-left: at the left edge, below the cursor
      {{1270, 500}, {856, 200}},  // at the right edge of the screen
      {{600, 900}, {388, 600}},   // fits above
      {{600, 299}, {388, 299}},   // would start at -1: below the cursor
      {{600, 800}, {388, 500}},
  };
  for (const Case& c : cases) {
    const POINT origin = talkpane::FacePickerOrigin(c.cursor, screen);
    EXPECT_EQ(origin.x, c.origin.x) << c.cursor.x << ',' << c.cursor.y;
    EXPECT_EQ(origin.y, c.origin.y) << c.cursor.x << ',' << c.cursor.y;
  }
  // A picker that would pass the bottom is moved up to end there.
  EXPECT_EQ(talkpane::FacePickerOrigin({600, 200}, {1280, 400}).y, 100);
}

TEST(ChatWindowCommands, CaptureTipNamesTheHotKey) {
  EXPECT_EQ(talkpane::CaptureTip(FALSE, 2, 'A'), u"Ctrl+A"_s);
  EXPECT_EQ(talkpane::CaptureTip(FALSE, 4, 'B'), u"ALT+B"_s);
  EXPECT_EQ(talkpane::CaptureTip(FALSE, 1, 'C'), u"Shift+C"_s);
  EXPECT_EQ(talkpane::CaptureTip(FALSE, 6, 'A'), u"Ctrl+Alt+A"_s);
  // The default Ctrl+Shift is named as such, not as Ctrl+Alt.
  EXPECT_EQ(talkpane::CaptureTip(FALSE, 3, 'A'), u"Ctrl+Shift+A"_s);
}

TEST(ChatWindowCommands, HistoryArrowIsSeventyFourToEightyFour) {
  for (auto [x, arrow] : {std::pair{73, false}, {74, true}, {79, true}, {84, true}, {85, false}})
    EXPECT_EQ(talkpane::IsHistoryArrow(x), arrow) << x;
}

}  // namespace
