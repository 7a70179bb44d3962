// The public ping servers that tell a WAN UDP listener the address under which the Internet
// sees it: which servers a round asks, the 13-byte request and the reply's address.
#pragma once

#include <array>

#include <QByteArray>
#include <QString>

#include "port/types.h"
#include "port/visibility.h"

namespace peerway {

inline constexpr WORD kPingCommand = 49;
inline constexpr WORD kDefaultPingPort = 8000;

// The three server indices of a round from one 15-bit random number: consecutive from a
// start between 2 and 7, a wrap past 7 continuing at 2 (index 1 is never used).
[[nodiscard]] ZV_TEST_API std::array<int, 3> PingServerIndices(int random15);

// The setting "LONGCONN_PING_HOST_PATTERN" with "%d" replaced by the index (a built-in
// pattern when the setting is empty).
[[nodiscard]] ZV_TEST_API QString PingServerHost(int index);
// The setting "LONGCONN_PING_PORT", 8000 when missing or 0.
[[nodiscard]] ZV_TEST_API WORD PingServerPort();

// 0x5A, the version bytes, command 49, the server's place in the round, the own Uin, 0x02,
// 0x56; numbers big-endian.
[[nodiscard]] ZV_TEST_API QByteArray BuildPingRequest(BYTE mainVer, BYTE subVer, WORD serverNumber, DWORD ownUin);

// The public address of a reply (16 bytes or more, 0x5A, command 49 at offset 3, 0x56 at
// offset 15): address as stored and port; false for anything else.
[[nodiscard]] ZV_TEST_API bool ReadPingReply(const BYTE* data, int length, DWORD& address, WORD& port);

}  // namespace peerway
