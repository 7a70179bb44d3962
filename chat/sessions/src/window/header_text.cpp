/*
 * Computes the header's texts, line positions, hit rectangles and mouse codes from its arguments
 * alone. The results build on each other: the texts are measured, LineTops gives the name's top
 * for NameRect, and HeaderMouseCode takes the name and topic rectangles. Positions are client
 * pixels.
 */
#include "window/header_text.h"

#include <algorithm>

#include <QFontMetrics>

#include "interfaces/chat_session.h"
#include "port/ui/winuser.h"

using namespace Qt::StringLiterals;

namespace talkpane {

namespace {
constexpr LONG kNameLeft = 52;
constexpr LONG kNameTop = 10;
constexpr LONG kTopicTop = 26;
constexpr LONG kTopicBackOverName = 30;
constexpr LONG kRightEdgeKeepOff = 150;
constexpr LONG kBuddyTopicShift = 22;
constexpr int kSecondLineTop = 28;
constexpr int kToolBarTop = 42;
// Rows kept free below each line's letters: smoothing can ink one row past the measured ones.
constexpr int kLineGap = 2;
}  // namespace

HeaderTexts MakeHeaderTexts(LONG kind, const QString& name, const QString& secondText) {
  HeaderTexts texts;
  texts.caption = name;
  texts.name = name;
  if (!secondText.isEmpty()) {
    texts.secondLine = u" - "_s + secondText;
    texts.topicTip = secondText;
  }
  if (kind != kChatSessionDiscussion) return texts;
  // Without a topic the line invites the user to enter one, and topicTip stays empty so that no
  // tooltip is registered.
  if (secondText.isEmpty()) {
    texts.secondLine = u" - 点击编辑主题"_s;
    texts.caption = u"讨论组"_s;
    return texts;
  }
  // Caption, line and tip share the cut text: of a topic of 20 UTF-16 units, the first 16 appear
  // in each.
  const QString topic = secondText.left(kTopicMaxLength);
  texts.secondLine = u" - 主题-"_s + topic;
  texts.caption = topic;
  texts.topicTip = topic;
  return texts;
}

HeaderLineTops LineTops(const QFont& nameFont, const QString& name, const QFont& secondFont, const QString& second) {
  // Lines are drawn from their top: the baseline lies the font's ascent below it.
  const QFontMetrics nameMetrics(nameFont);
  const QFontMetrics secondMetrics(secondFont);
  const QRect nameInk = nameMetrics.tightBoundingRect(name);
  const QRect secondInk = secondMetrics.tightBoundingRect(second);
  int secondBaseline = kSecondLineTop + secondMetrics.ascent();
  // The second line is placed first because the name must clear it. With ascent 12 and ink down to
  // 3 below the baseline, the baseline 40 would ink row 43; the limit is 42 - 2 = 40, so the
  // baseline moves up 3 to 37 and the top to 25.
  secondBaseline -= std::max(0, secondBaseline + secondInk.bottom() - (kToolBarTop - kLineGap));
  // An empty line has no ink to measure, so its baseline stands in as the limit for the name.
  const int secondInkTop = second.isEmpty() ? secondBaseline : secondBaseline + secondInk.top();
  int nameBaseline = kNameTop + nameMetrics.ascent();
  nameBaseline -= std::max(0, nameBaseline + nameInk.bottom() - (secondInkTop - kLineGap));
  return {nameBaseline - nameMetrics.ascent(), secondBaseline - secondMetrics.ascent()};
}

CRect NameRect(SIZE nameSize, int top) { return {kNameLeft, top, kNameLeft + nameSize.cx, top + nameSize.cy}; }

CRect TopicRect(LONG kind, SIZE nameSize, int secondWidth, int clientWidth) {
  CRect rect(kNameLeft + nameSize.cx - kTopicBackOverName, kTopicTop,
             std::min<LONG>(kNameLeft + nameSize.cx + secondWidth, clientWidth - kRightEdgeKeepOff),
             kTopicTop + nameSize.cy);
  if (kind == kChatSessionBuddy) rect.OffsetRect(kBuddyTopicShift, 0);
  return rect;
}

BYTE HeaderMouseCode(UINT message, POINT point, const RECT& nameRect, const RECT& topicRect) {
  // The topic starts 30 pixels before the name's end, so the two can overlap; the name wins there.
  const bool onName = CRect(nameRect).PtInRect(point);
  const bool onTopic = CRect(topicRect).PtInRect(point);
  switch (message) {
    case WM_MOUSEMOVE:
      return onName ? kHeaderMouseOverName : onTopic ? kHeaderMouseOverTopic : kHeaderMouseNone;
    case WM_NCLBUTTONDOWN:
      return onName ? kHeaderMousePressName : onTopic ? kHeaderMousePressTopic : kHeaderMouseElsewhere;
    case WM_NCRBUTTONUP:
      return onName ? kHeaderMouseRightUpName : kHeaderMouseNone;
    default:
      return kHeaderMouseNone;
  }
}

}  // namespace talkpane
