// The frames channels put on the wire, unenciphered (peers read them as they are): the TCP
// frame with its little-endian length, the UDP frame with its masked Uins, and the raw forms
// of both for commands 43 to 46, which carry no flags.
#pragma once

#include <QByteArray>

#include "channel/packet_header.h"
#include "port/visibility.h"

struct SendInfo;

namespace channel_frames {

// A decoded frame; the payload points into the frame's bytes.
struct DecodedFrame {
  PacketHeader header;
  const BYTE* payload = nullptr;
  DWORD payloadLength = 0;
};

// Who a UDP frame is from and for, and the client's version bytes it carries.
struct UdpIdentity {
  DWORD selfUin = 0;
  DWORD targetUin = 0;
  BYTE mainVersion = 0;
  BYTE subVersion = 0;
};

[[nodiscard]] constexpr bool IsRawCommand(WORD cmd) { return cmd >= 43 && cmd <= 46; }

// False for a raw command without payload. An empty normal payload travels as one zero byte.
[[nodiscard]] ZV_TEST_API bool EncodeTcpFrame(const SendInfo& info, const BYTE* payload, DWORD length,
                                              QByteArray& frame);
// `frame` is one whole frame as the framed stream delivers it; the payload length follows
// from its size. TCP frames carry no sender: dwFromUin is 0.
[[nodiscard]] ZV_TEST_API bool DecodeTcpFrame(const BYTE* frame, DWORD size, DecodedFrame& decoded);

// `mask` masks the two Uins; a new random byte for each frame.
[[nodiscard]] ZV_TEST_API bool EncodeUdpFrame(const SendInfo& info, const BYTE* payload, DWORD length,
                                              const UdpIdentity& identity, BYTE mask, QByteArray& frame);
// Accepts only frames from the target to this client (raw frames carry no Uins).
[[nodiscard]] ZV_TEST_API bool DecodeUdpFrame(const BYTE* frame, DWORD size, const UdpIdentity& identity,
                                              DecodedFrame& decoded);

}  // namespace channel_frames
