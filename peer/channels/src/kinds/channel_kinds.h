// How the creators of channels (the connectors and the relay rooms) turn a working socket into
// a started channel: make the channel of the path's transport kind, describe the path, hand
// it the socket (and, for a relayed path, the room's codec) and start it.
//
// A TCP socket must be a framed stream of NetWork with the peer framing (4-byte little-endian
// total length at offset 0) for the direct kind, or the relay server's framing (4-byte
// big-endian length at offset 3) for the relayed kind: a framed stream takes a whole frame
// or nothing.
#pragma once

#include <memory>

#include "port/com.h"
#include "port/visibility.h"
#include "shared/service_source.h"

class CLongCnnChannelBase;
class VTCPSocket;
class VUDPObject;
struct ConnectionInfo;
struct ILongCnnChannelSetup;

namespace peerway {

class CRelayRoomCodec;

enum class ChannelKind {
  kTcpDirect,  // CLongCnnTcpDirChannel: the TCP connectors
  kTcpRelay,   // CLongCnnTcpSvrRelayChannel: relay rooms over TCP
  kUdp,        // CLongCnnUdpChannel: the UDP and synchronised UDP connectors
  kUdpRelay,   // CLongCnnUdpSvrRelayChannel: relay rooms over UDP
};

// What a channel is given before it starts. The channel takes its own reference on the
// socket and registers its call-back with it; the creator unregisters its own call-back first.
struct ChannelTransport {
  VTCPSocket* tcp = nullptr;  // the TCP kinds
  VUDPObject* udp = nullptr;  // the UDP kinds
  // The relayed kinds: the room's codec, owned by the channel from now on.
  std::unique_ptr<CRelayRoomCodec> codec;
  // Where the UDP kinds look up the own Uin at start; empty: the platform core.
  ServiceSource services;
};

// A new channel of `kind`, Initial, with one reference for the caller; E_OUTOFMEMORY.
[[nodiscard]] ZV_TEST_API HRESULT CreateChannel(ChannelKind kind, ComPtr<CLongCnnChannelBase>& channel);

// The channel holds `socket` from now on (letting go of an earlier one). E_INVALIDARG for a
// null socket or a channel of the other transport.
[[nodiscard]] ZV_TEST_API HRESULT AttachTcpSocket(CLongCnnChannelBase& channel, VTCPSocket* socket);
[[nodiscard]] ZV_TEST_API HRESULT AttachUdpSocket(CLongCnnChannelBase& channel, VUDPObject* socket);
// E_INVALIDARG for a null codec or a direct channel (the codec is then dropped).
[[nodiscard]] ZV_TEST_API HRESULT AttachRelayCodec(CLongCnnChannelBase& channel,
                                                   std::unique_ptr<CRelayRoomCodec> codec);

// The creators' last step in one: creates the channel of `kind`, gives it `info` and
// `transport`, and starts it. S_OK with the started channel's setup interface; any failure
// (the channel could not be made, given its socket or started) releases the channel with
// what it had received and answers the failure.
[[nodiscard]] ZV_TEST_API HRESULT StartChannel(ChannelKind kind, const ConnectionInfo& info, ChannelTransport transport,
                                               ComPtr<ILongCnnChannelSetup>& started);

}  // namespace peerway
