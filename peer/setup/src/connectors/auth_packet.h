// CMD_AUTH_DATA: the first and only packet each end sends on a new direct TCP connection,
// and how the first packet received there is read.
#pragma once

#include <QByteArray>

#include "port/types.h"
#include "port/visibility.h"

namespace auth_packet {

inline constexpr WORD kCmdAuthData = 20;
inline constexpr int kSize = 39;

// The 39 bytes: total length (little-endian), command 20, `seq` and `ownUin` (big-endian).
[[nodiscard]] ZV_TEST_API QByteArray Build(WORD seq, DWORD ownUin);

// True only for a CMD_AUTH_DATA from `peerUin`: a packet long enough to carry the Uin, with
// command 20 and that Uin.
[[nodiscard]] ZV_TEST_API bool IsFrom(const BYTE* data, int length, DWORD peerUin);

}  // namespace auth_packet
