// The bodies the set-up reads from peers and servers: the first byte picks the decoder, the
// rest is the body.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "codec/long_cnn_bodies.h"
#include "codec/room_bodies.h"
#include "shared/base_data.h"
#include "testing/fuzz/codec_fuzz.h"

namespace {

using namespace peerway;

// The captures are by value because the lambda is kept in the static table of Decoders() and runs
// long after this call has returned; each run of it makes a new coder.
fuzz_support::Decoder LongCnn(LongCnnBody kind, BodyRole role) {
  return {[=](IProtocolParseBase** out) { return CreateLongCnnBodyCoder(kind, role, out); }, {}};
}

fuzz_support::Decoder Room(RoomBody kind) {
  return {[=](IProtocolParseBase** out) { return CreateRoomBodyCoder(kind, out); }, {}};
}

// A push header, for the version word of decoded handshakes.
void Header(IBaseData* header) {
  // Fixed values, so the same input decodes the same way in every run.
  header->SetByte(u"cMainVer", 3);
  header->SetByte(u"cSubVer", 7);
}

const std::vector<fuzz_support::Decoder>& Decoders() {
  // Built once, on the first input. An entry's position decides which first byte reaches it, so
  // moving or inserting entries changes what saved inputs exercise. Only the two handshake bodies
  // that carry a version word are wrapped with a header.
  static const std::vector<fuzz_support::Decoder> decoders = {
      fuzz_support::WithRequest(LongCnn(LongCnnBody::HandshakeRequest, BodyRole::Receiving), Header),
      fuzz_support::WithRequest(LongCnn(LongCnnBody::HandshakeReply, BodyRole::Receiving), Header),
      LongCnn(LongCnnBody::HandshakeCancel, BodyRole::Receiving),
      LongCnn(LongCnnBody::ConnectorInfo, BodyRole::Receiving),
      LongCnn(LongCnnBody::SyncRequest, BodyRole::Receiving),
      LongCnn(LongCnnBody::UseRelayServer, BodyRole::Receiving),
      LongCnn(LongCnnBody::ConnectorContext, BodyRole::Receiving),
      LongCnn(LongCnnBody::HandshakeRequest, BodyRole::Sending),  // the acknowledgement
      Room(RoomBody::ApplyRoom),
      Room(RoomBody::OpenRoom),
      Room(RoomBody::Content),
      Room(RoomBody::ServerPush),
      Room(RoomBody::PingAnswer),
  };
  return decoders;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)fuzz_support::DecodePicked(Decoders(), data, size);
  // A refused body is an ordinary outcome, so the result is dropped and libFuzzer gets the 0 it
  // expects.
  return 0;
}
