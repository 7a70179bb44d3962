// Whole packets the set-up receives: the first byte picks the reader (server datagrams of the
// UDP connectors, TEA cipher text, relay-room packets, sync-server ping answers, the first
// packet on a direct TCP connection), the rest is the packet.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "codec/long_cnn_bodies.h"
#include "codec/ping_svr_codec.h"
#include "codec/relay_room_codec.h"
#include "codec/tea_cipher.h"
#include "connectors/auth_packet.h"
#include "helpers/server_datagram_codec.h"
#include "shared/base_data.h"
#include "shared/field_coder.h"
#include "testing/stubs/fake_im_center.h"

namespace {

using namespace peerway;

// Used both by the fake centre and by the datagram codec's options, so the two agree on who is
// signed in.
constexpr DWORD kOwnUin = 10001;

// The centre is made once and shared by all inputs; the returned source needs no capture because
// the centre is static. Any interface other than IIMCenter is answered with E_NOINTERFACE.
ServiceSource SignedIn() {
  static const ComPtr<testing_stubs::FakeImCenter> center = [] {
    auto made = testing_stubs::FakeImCenter::Make();
    made->uin = kOwnUin;
    return made;
  }();
  return [](REFIID riid, void** service) -> HRESULT {
    return riid == uuidof<IIMCenter>() ? center->QueryInterface(riid, service) : E_NOINTERFACE;
  };
}

// The options go in before Decode. The body is tried only when the header was accepted, and
// DecodeBody gets no bytes of its own: it works on what Decode left in the codec.
void Datagram(const BYTE* data, DWORD size) {
  CServerDatagramCodec codec;
  ComPtr<IBaseData> options;
  if (!BaseData::CreateData(options.Put())) return;
  options->SetDword(u"dwUin", kOwnUin);
  (void)codec.SetOption(options.get());
  DWORD from = 0;
  WORD cmd = 0;
  WORD seq = 0;
  if (!codec.Decode(data, size, from, cmd, seq)) return;
  ComPtr<IProtocolParseBase> coder;
  ComPtr<IBaseData> body;
  if (SUCCEEDED(CreateLongCnnBodyCoder(LongCnnBody::ConnectorContext, BodyRole::Receiving, coder.Put())))
    (void)codec.DecodeBody(coder.get(), body.Put());
}

void Cipher(const BYTE* data, DWORD size) {
  static const BYTE key[Tea::kKeySize] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  std::vector<BYTE> out(size);
  // Goes in as the room in the output, which is as large as the cipher text.
  DWORD length = size;
  (void)Tea::Decrypt(data, size, key, out.data(), &length);
}

// SplitPacket must succeed first, since the readers take no packet and work on what it kept. All
// five then run whatever the sub-command says, so one input reaches each of them.
void RelayRoom(const BYTE* data, DWORD size) {
  CRelayRoomCodec codec;
  WORD sub = 0;
  WORD seq = 0;
  if (!codec.Init(SignedIn()) || !codec.SplitPacket(data, size, sub, seq)) return;
  DWORD code = 0;
  DWORD room = 0;
  WORD type = 0;
  CBuffer content;
  (void)codec.ReadApplyAnswer(code, room);
  (void)codec.ReadOpenAnswer(code);
  (void)codec.ReadContentAnswer(code, room);
  (void)codec.ReadNotice(type, room);
  (void)codec.ReadContent(content);
}

void PingAnswer(const BYTE* data, DWORD size) {
  CPingSvrCodec codec;
  WORD sub = 0;
  WORD seq = 0;
  ComPtr<IBaseData> answer;
  if (codec.Init(SignedIn())) (void)codec.ReadAnswer(data, size, sub, seq, answer.Put());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Without a first byte there is nothing to pick a reader with. A single byte is enough: the
  // reader then gets length 0.
  if (size < 1) return 0;
  const BYTE* packet = data + 1;
  const DWORD length = DWORD(size - 1);
  // The remainder lets every byte value pick a reader: 7 gives 2, the relay room, and 9 gives 4,
  // which falls to the default branch.
  switch (data[0] % 5) {
    case 0:
      Datagram(packet, length);
      break;
    case 1:
      Cipher(packet, length);
      break;
    case 2:
      RelayRoom(packet, length);
      break;
    case 3:
      PingAnswer(packet, length);
      break;
    default:
      (void)auth_packet::IsFrom(packet, int(length), 20002);
      break;
  }
  return 0;
}
