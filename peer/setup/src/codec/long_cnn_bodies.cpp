/*
 * Codes and decodes the set-up bodies from constant field tables, one table per body and
 * direction-independent. A kind selects its table and a role selects the direction; one coder
 * class combines the two. When asked to encode, it walks the table or logs an assertion; when
 * asked to decode, it walks the table or reads the server's acknowledgement. Decoded handshakes
 * then get extra keys derived from the context buffer and the push header.
 */
#include "codec/long_cnn_bodies.h"

#include <array>
#include <span>

#include "codec/context_extensions.h"
#include "codec/peer_body_coder.h"
#include "helpers/peer_identity.h"
#include "shared/base_data.h"
#include "shared/buffer.h"

namespace peerway {
namespace {

using enum BodyField::Kind;

// The handshake request and reply differ only in the length prefix of the temporary key.
constexpr std::array<BodyField, 14> HandshakeFields(BodyField::Kind tempKey) {
  // Fields are coded in the order listed, so moving, adding or removing an entry changes the wire
  // layout for sender and receiver alike.
  return {{
      {u"buf16AppGuid", Mem2},
      {u"wLongCnnVer", Word},
      {u"wRestrictedNetProtocol", Word},
      {u"dwSessionId", Dword},
      {u"bufCLTempKey", tempKey},
      {u"dwInetWANIP", StoredAddress},
      {u"wWANPort", Word},
      {u"dwInetLANIP", StoredAddress},
      {u"wLANPort", Word},
      {u"cRestrictedChannelType", Byte},
      {u"wNetworkType", Word},
      {u"wSubCmd", Word},
      {u"bufwContextData", Mem2},
      {u"bufwReservedField", Mem2},
  }};
}

// The key's length takes one byte here and two in the reply. Reading a body with the other table
// would misplace the fields after the key.
constexpr std::array<BodyField, 14> kHandshakeRequest = HandshakeFields(Mem1);
constexpr std::array<BodyField, 14> kHandshakeReply = HandshakeFields(Mem2);

constexpr BodyField kHandshakeCancel[] = {
    {u"buf16AppGuid", Mem2}, {u"wLongCnnVer", Word},      {u"dwSessionId", Dword}, {u"wCharacterType", Word},
    {u"wCancelType", Word},  {u"bufwCancelReason", Mem2}, {u"wSubCmd", Word},      {u"bufwContextData", Mem2},
};

constexpr BodyField kConnectorInfo[] = {
    {u"buf16AppGuid", Mem2}, {u"wLongCnnVer", Word}, {u"wRestrictedNetProtocol", Word}, {u"dwSessionId", Dword},
    {u"bufCLTempKey", Mem2}, {u"wSubCmd", Word},     {u"bufwContextData", Mem2},        {u"bufwReservedField", Mem2},
};

// The reserved buffer leads here, while in the handshake and connector info bodies it comes last.
constexpr BodyField kSyncRequest[] = {
    {u"bufwReservedField", Mem2}, {u"buf16AppGuid", Mem2}, {u"wLongCnnVer", Word},
    {u"dwSessionId", Dword},      {u"dwSyncId", Dword},
};

// "dwRelayServerIP" is a big-endian number here, not an address as stored.
constexpr BodyField kUseRelayServer[] = {
    {u"buf16AppGuid", Mem2},
    {u"cRelayServerType", Byte},
    {u"dwSessionId", Dword},
    {u"bActive", Byte},
    {u"dwRelayServerIP", Dword},
    {u"wRelayServerPort", Word},
    {u"dwRelayServerRoomNumber", Dword},
    {u"buf16byteRoomKey", Mem1},
    {u"cOrdered", Byte},
};

constexpr BodyField kConnectorContext[] = {
    {u"buf16AppGuid", Mem2}, {u"wLongCnnVer", Word},     {u"dwSessionId", Dword},
    {u"wSubCmd", Word},      {u"bufwContextData", Mem2},
};

// `fields` only points at a table. The tables above are constants with static lifetime, so a coder
// may keep its copy of this struct.
struct KindInfo {
  std::span<const BodyField> fields;
  const char16_t* wrongDirection;  // what the receiving kind logs when asked to code
  bool carriesContext;             // decoded with "dataContextData" and "wVer"
  bool twoWay = false;             // one list for both directions
};

// Without a default label the switch names every kind, and the connector context leaves it by the
// break.
KindInfo InfoOf(LongCnnBody kind) {
  switch (kind) {
    case LongCnnBody::HandshakeRequest:
      return {kHandshakeRequest, u"不应该的调用！", true};
    case LongCnnBody::HandshakeReply:
      return {kHandshakeReply, u"你一早就不该来！", true};
    case LongCnnBody::HandshakeCancel:
      return {kHandshakeCancel, u"不应该的调用！", false};
    case LongCnnBody::ConnectorInfo:
      return {kConnectorInfo, u"IMPOSSIBLE!", false};
    case LongCnnBody::SyncRequest:
      return {kSyncRequest, u"不会来这里吧？！", false};
    case LongCnnBody::UseRelayServer:
      return {kUseRelayServer, u"SetCodeStruct?!", false};
    case LongCnnBody::ConnectorContext:
      break;
  }
  // The null text is never logged: `twoWay` makes CodesBody true in either role, so the assertion
  // branch is not reached.
  return {kConnectorContext, nullptr, false, true};
}

class CLongCnnBodyCoder final : public CPeerBodyCoder {
 public:
  CLongCnnBodyCoder(LongCnnBody kind, BodyRole role) : m_info(InfoOf(kind)), m_role(role) {}

  HRESULT Decode(IBuffer* body, IBaseData** result, IBaseData* header) override {
    const HRESULT hr = CPeerBodyCoder::Decode(body, result, header);
    // A sending kind has decoded an acknowledgement, which has no context buffer, so it is left
    // out even when its kind carries context.
    if (SUCCEEDED(hr) && m_info.carriesContext && DecodesBody()) AttachContext(*result, header);
    return hr;
  }

 protected:
  void DescribeRequest() override {
    if (CodesBody())
      (void)EncodeFields(m_info.fields);
    else
      AssertWrongDirection(m_info.wrongDirection);
  }

  void DescribeReply(IBaseData*) override {
    if (DecodesBody())
      (void)DecodeFields(m_info.fields);
    else
      (void)DecodeAcknowledgement();
  }

 private:
  // A sending handshake request codes its body and reads an acknowledgement, and a receiving one
  // does the reverse. The connector context codes and reads its body in both roles.
  bool CodesBody() const { return m_role == BodyRole::Sending || m_info.twoWay; }
  bool DecodesBody() const { return m_role == BodyRole::Receiving || m_info.twoWay; }

  // The extension records as a data object, and the sender's version word from the push
  // header when one is given.
  static void AttachContext(IBaseData* handshake, IBaseData* header) {
    // A buffer without one complete record still yields an object, only an empty one. If the
    // object cannot be made, "dataContextData" is not set and the decode result stays a success.
    CBuffer records;
    if (BaseData::GetMem(handshake, u"bufwContextData", records)) {
      ComPtr<IBaseData> extensions;
      if (SUCCEEDED(ReadContextExtensions(records.GetData(), records.GetSize(), extensions.Put())))
        (void)handshake->SetData(u"dataContextData", extensions.get());
    }
    if (header) (void)handshake->SetWord(u"wVer", VersionWord(header));
  }

  // Both are set at construction, and the choice between body, acknowledgement and assertion rests
  // on them alone.
  KindInfo m_info;
  BodyRole m_role;
};

}  // namespace

HRESULT CreateLongCnnBodyCoder(LongCnnBody kind, BodyRole role, IProtocolParseBase** coder) {
  return CPacketFieldCoder::Create<CLongCnnBodyCoder>(coder, kind, role);
}

}  // namespace peerway
