// The numbers of the media-server protocol: commands, sub-commands and content types.
#pragma once

#include "port/types.h"

namespace MediaProtocol {

inline constexpr WORD kMediaCommand = 0x3300;
inline constexpr WORD kLoginSubCommand = 1;
inline constexpr WORD kSendSubCommand = 2;
inline constexpr WORD kPushSubCommand = 3;
// The video server's sub-commands of the same command.
inline constexpr WORD kVideoLoginSubCommand = 0xA001;
inline constexpr WORD kVideoSendSubCommand = 0xA002;
inline constexpr WORD kVideoPushSubCommand = 0xA003;
inline constexpr WORD kKeepAliveCommand = 5;
inline constexpr WORD kKeepAliveSubCommand = 0;

// The application type of a room login.
inline constexpr WORD kRoomAppType = 1;
// The ticket length of a room login is one byte.
inline constexpr int kMaxTicketBytes = 255;
// "Send_Contentlen" is one word.
inline constexpr DWORD kMaxContentLength = 0xFFFF;

// "Send_ContetType" / "Recv_ContetType".
inline constexpr BYTE kVoiceContent = 1;
inline constexpr BYTE kMusicStart = 250;
inline constexpr BYTE kMusicStop = 251;
inline constexpr BYTE kMusicChunk = 255;

}  // namespace MediaProtocol
