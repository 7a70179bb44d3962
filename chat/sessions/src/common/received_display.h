// One received item shown in a chat or group window's message view: a header line with the
// sender and the time, the message's parts in its own font, a line break; then the view
// scrolls to the end and the window's taskbar entry flashes when the window is not active.
#pragma once

#include <functional>

#include <QString>

#include "port/com.h"
#include "port/visibility.h"
#include "shared/service_source.h"

class CChatRichEdit;
class QWidget;
struct CHARFORMATW;
struct IBaseData;

namespace talkpane {

// The header's colour (blue).
inline constexpr COLORREF kReceivedHeaderColour = 0xF62900;

// The time of the header line (both times in seconds since 1970, shown in local time):
// " hh:mm:ss\r\n" when `now` falls on the same day of the month, else
// " yyyy-mm-dd hh:mm:ss\r\n".
ZV_TEST_API QString FormatHeaderTime(INT64 messageTime, INT64 now);

// Where a received item goes.
struct ReceivedItemTarget {
  LONG sessionType = 0;
  DWORD sessionKey = 0;
  CChatRichEdit* view = nullptr;
  // The window's text append, which turns stock codes into links.
  std::function<void(const QString& text, const CHARFORMATW& format)> appendText;
  QWidget* window = nullptr;
  // Where the remarks of buddies are found.
  ServiceSource services;
};

// Shows the item ("iMsgPack"; for groups and discussions "iMsgData"."dwSendUin", the sender).
ZV_TEST_API void ShowReceivedItem(const ReceivedItemTarget& target, IBaseData* item);

}  // namespace talkpane
