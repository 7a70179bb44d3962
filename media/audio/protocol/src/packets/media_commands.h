// The numbers of the media-server protocol: commands, sub-commands and content types.
#pragma once

#include "port/types.h"

namespace MediaProtocol {

inline constexpr WORD kMediaCommand = 0x3300;
inline constexpr WORD kLoginSubCommand = 1;
inline constexpr WORD kSendSubCommand = 2;
inline constexpr WORD kPushSubCommand = 3;
inline constexpr WORD kKeepAliveCommand = 5;
inline constexpr WORD kKeepAliveSubCommand = 0;

// "Audio_AppType" of the audio client's login.
inline constexpr WORD kAudioAppType = 1;
// "Audio_TicketLen" is one byte.
inline constexpr int kMaxTicketBytes = 255;
// "Send_Contentlen" is one word.
inline constexpr DWORD kMaxContentLength = 0xFFFF;

// "Send_ContetType" / "Recv_ContetType".
inline constexpr BYTE kVoiceContent = 1;
inline constexpr BYTE kMusicStart = 250;
inline constexpr BYTE kMusicStop = 251;
inline constexpr BYTE kMusicChunk = 255;

}  // namespace MediaProtocol
