/*
 * Builds ping packets and reads their answers through one protocol object that carries the user's
 * own identity. Init has to succeed first; until then both operations return false.
 */
#include "codec/ping_svr_codec.h"

#include "codec/room_bodies.h"
#include "network/cs_protocol.h"
#include "network/seq_manager.h"
#include "shared/base_data.h"
#include "shared/field_coder.h"

namespace peerway {

// Defaulted here, where the included headers make the owned types complete.
CPingSvrCodec::CPingSvrCodec() = default;
CPingSvrCodec::~CPingSvrCodec() = default;

bool CPingSvrCodec::Init(const ServiceSource& services) {
  ComPtr<IBaseData> identity;
  DWORD uin = 0;
  // A zero uin counts as no identity. Failing here leaves the objects of an earlier successful
  // call untouched.
  if (!MakeOwnIdentityOptions(identity.Put(), services) || FAILED(identity->GetDword(u"dwUin", &uin)) || uin == 0)
    return false;
  // A repeated call keeps both objects, and with them the running sequence, and only sets the
  // identity again.
  if (!m_packets) m_packets = std::make_unique<CIMCSProtocol>();
  if (!m_sequences) m_sequences = std::make_unique<CCcSeqManager>();
  m_packets->SetOption(identity.get());
  return true;
}

bool CPingSvrCodec::BuildPing(CBuffer& packet) {
  ComPtr<IProtocolParseBase> coder;
  ComPtr<IBaseData> empty;
  if (!m_packets || FAILED(CreateRoomBodyCoder(RoomBody::PingAnswer, coder.Put())) ||
      !BaseData::CreateData(empty.Put()) || !m_packets->EncodeBody(0, empty.get(), coder.get()))
    return false;
  // Drawn after the body is coded, so a failed body uses up no number.
  const WORD seq = m_sequences->GetNextSendSeq(0, PingCmd::kPing);
  return m_packets->EncodePacket(0, PingCmd::kCommand, PingCmd::kPing, seq, 0) && m_packets->GetPacketBuffer(packet);
}

bool CPingSvrCodec::ReadAnswer(const BYTE* bytes, DWORD length, WORD& subCmd, WORD& seq, IBaseData** answer) {
  if (!answer) return false;
  *answer = nullptr;
  WORD cmd = 0;
  DWORD fromUin = 0;
  DWORD toUin = 0;
  ComPtr<IProtocolParseBase> coder;
  if (!m_packets || !bytes || !m_packets->DecodePacket(bytes, length, cmd, subCmd, seq, fromUin, toUin) ||
      FAILED(CreateRoomBodyCoder(RoomBody::PingAnswer, coder.Put())))
    return false;
  // Success without an object counts as failure. `subCmd` and `seq` may already be written by
  // then.
  return m_packets->DecodeBody(0, coder.get(), nullptr, nullptr, answer) && *answer;
}

}  // namespace peerway
