// The bodies of the long-connection set-up that the login server relays between two users
// (command 22), and the connector context body of the UDP connectors' test datagrams.
//
// A sending kind codes its body and reads the server's acknowledgement ("dwRetCode",
// "strRetMsg"); a receiving kind reads the body of the push and, asked to code, logs its
// assertion and codes nothing. The connector context body travels both ways with one list.
// The decoded handshake request and reply carry "dataContextData" (the context extensions,
// whenever the body held "bufwContextData") and, when the push header is handed to Decode
// as its context, "wVer" (the sender's version word).
#pragma once

#include "port/types.h"
#include "port/visibility.h"

struct IProtocolParseBase;

namespace peerway {

namespace LongCnnCmd {

inline constexpr WORD kCommand = 22;

inline constexpr WORD kHandshakeRequest = 1;
inline constexpr WORD kHandshakeReply = 2;
inline constexpr WORD kHandshakeCancel = 3;
inline constexpr WORD kConnectorInfo = 10;
inline constexpr WORD kSyncRequest = 11;
inline constexpr WORD kUseRelayServer = 12;

// What the peer receives for each.
inline constexpr DWORD kHandshakeRequestPush = 0xff11;
inline constexpr DWORD kHandshakeReplyPush = 0xff12;
inline constexpr DWORD kHandshakeCancelPush = 0xff13;
inline constexpr DWORD kConnectorInfoPush = 0xff14;
inline constexpr DWORD kSyncPush = 0xff15;
inline constexpr DWORD kUseRelayServerPush = 0xff22;

// "wCharacterType" and "wCancelType" of 22/3.
inline constexpr WORD kRequesterCancels = 0;
inline constexpr WORD kResponderRefuses = 1;
inline constexpr WORD kCancelByCaller = 1;
inline constexpr WORD kCancelConnectFailed = 3;
inline constexpr WORD kCancelRefusal = 2;

}  // namespace LongCnnCmd

enum class LongCnnBody {
  HandshakeRequest,
  HandshakeReply,
  HandshakeCancel,
  ConnectorInfo,
  SyncRequest,
  UseRelayServer,
  ConnectorContext,
};

enum class BodyRole { Sending, Receiving };

// A new body coder with one reference; E_FAIL when it cannot be made.
[[nodiscard]] ZV_TEST_API HRESULT CreateLongCnnBodyCoder(LongCnnBody kind, BodyRole role, IProtocolParseBase** coder);

}  // namespace peerway
