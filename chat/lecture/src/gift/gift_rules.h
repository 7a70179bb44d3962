// The gift dialog's rules without a screen: what a navigation of the gift page means (a
// pick, a pick that sends at once, or an ordinary page), the count box's filter, the checks
// before a gift is sent, and the chat line of a sent gift.
#pragma once

#include <optional>

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

struct IBaseData;

namespace talkpane::gift {

inline constexpr DWORD kNoGift = DWORD(-1);
// The count travels as a 16-bit value: 1 to 65535 gifts at a time.
inline constexpr DWORD kMaxGiftCount = 0xFFFF;

// What a navigation of the gift page asks for.
struct GiftNavigation {
  bool cancel = false;  // the page stays where it is
  bool send = false;    // send the picked gift at once
  // The picked gift, set together when the address names both.
  std::optional<DWORD> giftId;
  std::optional<DWORD> price;
};

// The gift page reports a click on a gift as "<page>/gift#id=<id>&pri=<price>" and a double
// click with "&type=double" appended. Only addresses of the gift page's own origin pick or
// send; any other address is an ordinary navigation.
ZV_TEST_API GiftNavigation ReadGiftNavigation(const QString& address, const QString& giftPage);

// The count box keeps the leading run of digits of what was typed (at most 126 characters);
// a leading "0" empties it.
ZV_TEST_API QString KeepCountDigits(const QString& typed);

// The first failing check's tip, or an empty tip and the count to send.
struct GiftSendCheck {
  QString tip;
  WORD count = 0;
};
ZV_TEST_API GiftSendCheck CheckGiftSend(bool receiverChosen, const QString& countText, DWORD giftId, DWORD price,
                                        DWORD balance);

// The line the group window shows for a sent gift, from the present-gift reply.
ZV_TEST_API QString SentGiftLine(IBaseData* reply);

}  // namespace talkpane::gift
