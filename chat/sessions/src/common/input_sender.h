// The checks and records of sending the input box: the picture limits of one message, the
// send data handed to the session kind with the pack, and the notice-strip tip.
#pragma once

#include <QString>

#include "port/com.h"
#include "port/visibility.h"

struct IBaseData;
struct IIMMsgPack;

namespace talkpane {

// Pictures of one message: each and all together below 1 MiB; at most 5 in a one-to-one
// chat, 1 in the other kinds.
inline constexpr UINT64 kPictureSizeLimit = 1048576;
inline constexpr int kBuddyPictureLimit = 5;
inline constexpr int kOtherPictureLimit = 1;

enum class PictureCheck {
  kFine,
  kSomeMissing,       // a picture's file went away; the rest may go
  kStatusUnreadable,  // a picture's size cannot be read
  kOneTooLarge,
  kTotalTooLarge,
  kTooMany,
  kUnknownPart,  // a part of a kind that is not sent
};
// Walks the parts in order; the first part that stops the send decides.
ZV_TEST_API PictureCheck CheckPictures(IIMMsgPack* pack, LONG sessionType);

// "maintype", "subtype", "key", for groups and discussions "iMsgData"."dwSendUin", and the
// pack under "iMsgPack".
ZV_TEST_API ComPtr<IBaseData> BuildSendData(LONG sessionType, DWORD key, DWORD selfUin, IIMMsgPack* pack);

// A tip for the notice strip: "nIconIndex" 1000, "bsText", "nLifetime" 5000.
ComPtr<IBaseData> BuildNoticeTip(const QString& text);

}  // namespace talkpane
