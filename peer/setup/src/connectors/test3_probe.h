// The probes the synchronised UDP connectors fire at each other's outside address, 27 bytes:
// 0x56, wTest3Cmd (1 = Test31, 2 = Test32), the application GUID, the session id and the
// receiver's Uin (numbers big-endian). They travel in clear.
#pragma once

#include <QByteArray>

#include "port/com.h"
#include "port/visibility.h"

namespace test3_probe {

inline constexpr BYTE kHead = 0x56;
inline constexpr WORD kTest31 = 1;
inline constexpr WORD kTest32 = 2;
inline constexpr int kSize = 27;

[[nodiscard]] ZV_TEST_API QByteArray Build(WORD test3Cmd, const GUID& appGuid, DWORD sessionId, DWORD receiverUin);

// What is wrong with a received probe.
enum class Fault { kNone, kShort, kHead, kGuid, kSession, kUin };

struct Read {
  Fault fault = Fault::kNone;
  WORD test3Cmd = 0;
  DWORD sessionId = 0;
  DWORD receiverUin = 0;
};

// Reads a probe meant for this session and the own Uin.
[[nodiscard]] ZV_TEST_API Read Parse(const BYTE* data, int length, const GUID& appGuid, DWORD sessionId, DWORD ownUin);

}  // namespace test3_probe
