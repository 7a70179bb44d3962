// Feeds arbitrary bytes to the decoders of what peers send inside a long connection (file
// packets, stream payload and command packets), and, read as a run of packets (a length byte,
// then the bytes; length 0 lets a second pass), to a receiving stream's frame engine and
// size agreement on the hand-driven clock.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <QCoreApplication>

#include "chunk_bitmap.h"
#include "file_packets.h"
#include "frame_engine.h"
#include "shared/base_data.h"
#include "size_agreement.h"
#include "stream_host.h"
#include "testing/manual_clock.h"

namespace {

class QuietHost final : public peerway::StreamHost {
 public:
  HRESULT SendStreamPacket(IBaseData*, const BYTE*, DWORD) override { return S_OK; }
  void OnStreamEvent(DWORD, DWORD, DWORD, IBaseData*) override {}
  void OnStreamFrame(DWORD, IBaseData*) override {}
};

testing_support::ScopedManualClock* g_clock = nullptr;
volatile BYTE g_touched = 0;

// Reads every byte a decoder pointed at, so that a view past the input is caught.
void touch(const BYTE* bytes, DWORD length) {
  for (DWORD i = 0; i < length; ++i) g_touched = BYTE(g_touched ^ bytes[i]);
}

void decodeAll(const BYTE* bytes, DWORD size) {
  using namespace peerway;
  FilePacketHead head;
  (void)DecodeFilePacketHead(bytes, size, head);
  DWORD chunkSize = 0;
  (void)DecodeSizeConfirm(bytes, size, chunkSize);
  FileOffer offer;
  (void)DecodeOffer(bytes, size, offer);
  FileOfferReply reply;
  (void)DecodeOfferReply(bytes, size, reply);
  FileChunk chunk;
  if (DecodeChunk(bytes, size, chunk)) touch(chunk.bytes, chunk.length);
  FileChunkAck ack;
  if (DecodeChunkAck(bytes, size, ack)) {
    CChunkBitmap received(64);
    received.SetRange(ack.index, ack.runEnd);
    (void)RunEndBefore(received, ack.index);
  }
  FileTail tail;
  if (DecodeTail(bytes, size, tail)) touch(tail.bytes, tail.length);
  BYTE code = 0;
  (void)DecodeControl(bytes, size, code);
  StreamPayloadPacket payload;
  (void)DecodeStreamPayload(bytes, size, payload);
  StreamCommandPacket command;
  if (DecodeStreamCommand(bytes, size, command)) (void)StreamCommandData(command);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication app(*argc, *argv);
  g_clock = new testing_support::ScopedManualClock;  // kept for the run
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<BYTE> whole(data, data + size);
  decodeAll(whole.data(), DWORD(whole.size()));

  QuietHost host;
  peerway::CStreamFrameEngine engine(host, peerway::StreamEnd::kReceiver);
  engine.SetReady(1000, 1);
  peerway::CStreamSizeAgreement agreement(host, peerway::StreamEnd::kReceiver, 1);
  for (std::size_t at = 0; at < size;) {
    const std::size_t length = data[at++];
    if (length == 0) {
      (*g_clock)->advance(1000);
      continue;
    }
    const std::size_t end = at + length < size ? at + length : size;
    std::vector<BYTE> packet(data + at, data + end);  // exactly its size, for the sanitizer
    at = end;
    engine.OnPayloadPacket(packet.data(), DWORD(packet.size()));
    peerway::StreamCommandPacket command;
    if (peerway::DecodeStreamCommand(packet.data(), DWORD(packet.size()), command))
      (void)agreement.OnStreamCommand(command);
  }
  return 0;
}
