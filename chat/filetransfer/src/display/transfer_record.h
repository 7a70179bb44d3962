// The line a transfer leaves in the chat when it ends, and the timed notices of the chat
// window's notice bar.
#pragma once

#include <QString>

#include "port/types.h"
#include "port/visibility.h"
#include "shared/service_source.h"

struct IBaseData;
struct IIMMsgPack;

namespace talkpane {

// Record event codes besides the transfer result codes.
inline constexpr int kRecordSelfCancelRunning = 24;  // the user stopped a running transfer here
inline constexpr int kRecordSecurityFlagged = 51;    // an incoming request the security check flagged

// The record of a transfer as a message pack: a picture, a text chosen by the event code and
// side (FileItemState kItemSending or kItemReceiving), and for a received file a file part and
// a link to its folder. 1 and a pack with one reference; 0 when the pack takes no text part.
// data (optional): "strDeniedOfServerReason", "strSecurityPrompt". The own Uin the record
// attributes compare with is looked up through `services`.
ZV_TEST_API int BuildTransferRecord(const ServiceSource& services, DWORD transferred, DWORD uin,
                                    const QString& filePath, DWORD fileSize, int side, int eventCode, IIMMsgPack** pack,
                                    IBaseData* data);
// Shows the text in the contact's chat window's notice bar for the lifetime; always 1.
ZV_TEST_API int ShowTransferNotice(DWORD uin, const QString& text, int lifetimeMs);

}  // namespace talkpane
