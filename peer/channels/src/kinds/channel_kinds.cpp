/*
 * Creates a channel for a transport kind, fits it with its socket, codec and service source, and
 * starts it. StartChannel runs the whole sequence; each step is taken only while the result is
 * still a success, so Start comes last and finds the channel fully equipped. The attach functions
 * test the concrete class with dynamic_cast and refuse a channel that does not fit.
 */
#include "kinds/channel_kinds.h"

#include "codec/relay_room_codec.h"
#include "interfaces/peer_channel.h"
#include "kinds/tcp_relay_channel.h"
#include "kinds/udp_relay_channel.h"

namespace peerway {

namespace {

template <typename Kind>
HRESULT Made(HRESULT result, const ComPtr<Kind>& made, ComPtr<CLongCnnChannelBase>& channel) {
  // After a failure the caller's pointer stays null, since CreateChannel has reset it.
  if (SUCCEEDED(result)) channel = made;
  return result;
}

}  // namespace

HRESULT CreateChannel(ChannelKind kind, ComPtr<CLongCnnChannelBase>& channel) {
  channel.reset();
  switch (kind) {
    case ChannelKind::kTcpDirect: {
      ComPtr<CLongCnnTcpDirChannel> made;
      return Made(CLongCnnTcpDirChannel::CreateInstance(made), made, channel);
    }
    case ChannelKind::kTcpRelay: {
      ComPtr<CLongCnnTcpSvrRelayChannel> made;
      return Made(CLongCnnTcpSvrRelayChannel::CreateInstance(made), made, channel);
    }
    case ChannelKind::kUdp: {
      ComPtr<CLongCnnUdpChannel> made;
      return Made(CLongCnnUdpChannel::CreateInstance(made), made, channel);
    }
    case ChannelKind::kUdpRelay: {
      ComPtr<CLongCnnUdpSvrRelayChannel> made;
      return Made(CLongCnnUdpSvrRelayChannel::CreateInstance(made), made, channel);
    }
  }
  // Reached only by a value outside the four enumerators.
  return E_INVALIDARG;
}

HRESULT AttachTcpSocket(CLongCnnChannelBase& channel, VTCPSocket* socket) {
  auto* tcp = dynamic_cast<CLongCnnTcpDirChannel*>(&channel);
  if (!tcp || !socket) return E_INVALIDARG;
  tcp->SetSocket(socket);
  return S_OK;
}

HRESULT AttachUdpSocket(CLongCnnChannelBase& channel, VUDPObject* socket) {
  auto* udp = dynamic_cast<CLongCnnUdpChannel*>(&channel);
  if (!udp || !socket) return E_INVALIDARG;
  udp->SetSocket(socket);
  return S_OK;
}

HRESULT AttachRelayCodec(CLongCnnChannelBase& channel, std::unique_ptr<CRelayRoomCodec> codec) {
  if (auto* tcp = dynamic_cast<CLongCnnTcpSvrRelayChannel*>(&channel))
    return tcp->SetRelayCodec(std::move(codec)) ? S_OK : E_INVALIDARG;
  if (auto* udp = dynamic_cast<CLongCnnUdpSvrRelayChannel*>(&channel))
    return udp->SetRelayCodec(std::move(codec)) ? S_OK : E_INVALIDARG;
  return E_INVALIDARG;
}

HRESULT StartChannel(ChannelKind kind, const ConnectionInfo& info, ChannelTransport transport,
                     ComPtr<ILongCnnChannelSetup>& started) {
  started.reset();
  ComPtr<CLongCnnChannelBase> channel;
  if (const HRESULT hr = CreateChannel(kind, channel); FAILED(hr)) return hr;
  // Must precede Start: the direct TCP channel, for one, reads connectionKind there to decide
  // whether to send a hello.
  channel->SetConnectionInfo(info);
  const bool tcp = kind == ChannelKind::kTcpDirect || kind == ChannelKind::kTcpRelay;
  HRESULT hr = tcp ? AttachTcpSocket(*channel, transport.tcp) : AttachUdpSocket(*channel, transport.udp);
  if (SUCCEEDED(hr) && (kind == ChannelKind::kTcpRelay || kind == ChannelKind::kUdpRelay))
    hr = AttachRelayCodec(*channel, std::move(transport.codec));
  // The static_cast rests on AttachUdpSocket, which can only have succeeded if the channel is a
  // CLongCnnUdpChannel.
  if (SUCCEEDED(hr) && !tcp && transport.services)
    static_cast<CLongCnnUdpChannel&>(*channel).SetServices(std::move(transport.services));
  if (SUCCEEDED(hr)) hr = channel->Start();
  if (FAILED(hr)) return hr;
  started = ComPtr<ILongCnnChannelSetup>(channel.get());
  return S_OK;
}

}  // namespace peerway
