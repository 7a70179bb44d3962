/*
 * Codes each room and ping body from a table of field names and widths instead of separate code
 * per packet. One coder class holds the RoomBody kind and picks the table: DescribeRequest for
 * what is sent, DescribeReply for what comes back. Replies start with the acknowledgement, whose
 * return code decides whether further fields are read; a server push has none and goes straight to
 * its table.
 */
#include "codec/room_bodies.h"

#include "codec/peer_body_coder.h"
#include "shared/base_data.h"

namespace peerway {
namespace {

using enum BodyField::Kind;

// Requests use the same field names that the packet builder sets in its bag, so a name changed
// here must change there too.
constexpr BodyField kApplyRoom[] = {
    {u"buf16SessionKey", Mem1}, {u"wAppType", Word}, {u"dwPeerIp", Dword}, {u"wFriendVer", Word}};
constexpr BodyField kOpenRoom[] = {{u"buf16SessionKey", Mem1}, {u"dwRoomId", Dword}};
constexpr BodyField kContent[] = {
    {u"buf16SessionKey", Mem1}, {u"dwRoomId", Dword}, {u"wContetType", Word}, {u"bufContent", Mem2}};
constexpr BodyField kServerPush[] = {{u"dwRoomId", Dword}, {u"wContetType", Word}, {u"bufContent", Mem2}};
constexpr BodyField kPingAddress[] = {{u"dwIP", StoredAddress}, {u"wPort", Word}};
constexpr BodyField kRoomId[] = {{u"dwRoomId", Dword}};

// Wire size of the single Dword in kRoomId.
constexpr DWORD kRoomIdSize = 4;

class CRoomBodyCoder final : public CPeerBodyCoder {
 public:
  explicit CRoomBodyCoder(RoomBody kind) : m_kind(kind) {}

 protected:
  void DescribeRequest() override {
    switch (m_kind) {
      case RoomBody::ApplyRoom:
        (void)EncodeFields(kApplyRoom);
        break;
      case RoomBody::OpenRoom:
        (void)EncodeFields(kOpenRoom);
        break;
      case RoomBody::Content:
        (void)EncodeFields(kContent);
        break;
      case RoomBody::ServerPush:
        // Pushes come from the server, so a request of this kind is a caller's error and no field
        // is encoded.
        AssertWrongDirection(u"bu ke neng!");
        break;
      case RoomBody::PingAnswer:
        break;  // the ping has no body
    }
  }

  void DescribeReply(IBaseData*) override {
    // This must come before the acknowledgement is decoded, or the first bytes of the push would
    // be taken for one.
    if (m_kind == RoomBody::ServerPush) {
      (void)DecodeFields(kServerPush);
      return;
    }
    if (!DecodeAcknowledgement()) return;
    const bool accepted = GetReplyNumber(u"dwRetCode") == 0;
    switch (m_kind) {
      case RoomBody::ApplyRoom:
      case RoomBody::OpenRoom:
        // After a refusal the room id is not looked for.
        if (accepted) (void)DecodeFields(kRoomId);
        break;
      case RoomBody::Content:
        // An answer without the room id is still an answer.
        if (DecodeRemaining() >= kRoomIdSize) (void)DecodeFields(kRoomId);
        break;
      case RoomBody::PingAnswer:
        if (accepted) (void)DecodeFields(kPingAddress);
        break;
      // Handled by the early return above; listed to keep the switch complete.
      case RoomBody::ServerPush:
        break;
    }
  }

 private:
  RoomBody m_kind;
};

}  // namespace

HRESULT CreateRoomBodyCoder(RoomBody kind, IProtocolParseBase** coder) {
  return CPacketFieldCoder::Create<CRoomBodyCoder>(coder, kind);
}

}  // namespace peerway
