// The rules of the chat window's header as pure functions: which caption, name, second line
// and topic a SetTitle gives, where the topic's hit rectangle lies, and which header mouse
// event a point makes.
#pragma once

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

class QFont;

namespace talkpane {

// Header mouse events reported to the session ("cMouseEvent").
inline constexpr BYTE kHeaderMouseElsewhere = 0;
inline constexpr BYTE kHeaderMouseOverName = 1;
inline constexpr BYTE kHeaderMouseOverTopic = 2;
inline constexpr BYTE kHeaderMousePressName = 3;
inline constexpr BYTE kHeaderMousePressTopic = 4;
inline constexpr BYTE kHeaderMouseRightUpName = 5;
// No event for the message at that point.
inline constexpr BYTE kHeaderMouseNone = 0xFF;

// Discussion topics are cut to this many characters.
inline constexpr int kTopicMaxLength = 16;

struct HeaderTexts {
  QString caption;     // the window caption
  QString name;        // first header line
  QString secondLine;  // second header line as drawn
  QString topicTip;    // the topic tooltip's text; empty: no topic tool
};

// What SetTitle(name, secondText) shows for the session kind.
ZV_TEST_API HeaderTexts MakeHeaderTexts(LONG kind, const QString& name, const QString& secondText);

// Where the two header lines start: at 10 and 28 where their letters fit there; else moved up so
// that the second line's letters end above the session tool bars (from y 42) and the name's above
// the second line's. Fonts here can be taller than the skin's.
struct HeaderLineTops {
  int name;
  int second;
};
ZV_TEST_API HeaderLineTops LineTops(const QFont& nameFont, const QString& name, const QFont& secondFont,
                                    const QString& second);

// Where the name is drawn: its text size measured in the name font, its top from LineTops.
ZV_TEST_API CRect NameRect(SIZE nameSize, int top);
// The topic's hit rectangle: from 30 pixels before the name's end to the second line's end,
// never closer than 150 pixels to the right edge; 22 pixels further right in buddy chats.
ZV_TEST_API CRect TopicRect(LONG kind, SIZE nameSize, int secondWidth, int clientWidth);

// The header mouse event of a message (WM_MOUSEMOVE standing for the non-client move,
// WM_NCLBUTTONDOWN, WM_NCRBUTTONUP) at a client point.
ZV_TEST_API BYTE HeaderMouseCode(UINT message, POINT point, const RECT& nameRect, const RECT& topicRect);

}  // namespace talkpane
