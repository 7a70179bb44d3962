// Server bytes into the group reply and notice decoders: the first byte picks the decoder,
// the rest is the body.
#include <cstddef>
#include <cstdint>

#include "kernel/groups/group_packets.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/field_coder.h"

namespace {

constexpr WORD kNotices[] = {0xFF06, 0xFF07, 0xFF08, 0xFF09, 0xFF0A, 0xFF0B, 0xFF0D, 0xFF0E, 0xFF16, 0xFF28,
                             0xFF34, 0xFF35, 0xFF36, 0xFF37, 0xFF38, 0xFF39, 0xFF3A, 0xFF3B, 0xFF3C, 0xFF3D,
                             0xFF3F, 0xFF40, 0xFF42, 0xFF44, 0xFF45, 0xFF46, 0xFF47, 0xFF48, 0xFF49, 0xFF4A};
// QuestionType is taken as the last kind, so the count is its value plus one; a kind added after
// it would not be picked.
constexpr int kKinds = int(GroupPacket::QuestionType) + 1;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // Picks below kKinds are reply kinds and the rest index the 30 notices, so pick == kKinds
  // selects 0xFF06. The modulo keeps every first byte in range.
  const int pick = data[0] % (kKinds + int(std::size(kNotices)));
  ComPtr<IProtocolParseBase> packet;
  const HRESULT made = pick < kKinds ? GroupPackets::Create(GroupPacket(pick), packet.Put())
                                     : GroupPackets::CreateNoticeDecoder(kNotices[pick - kKinds], packet.Put());
  if (FAILED(made) || !packet) return 0;
  ComPtr<IBuffer> body;
  if (!BaseData::CreateBuffer(body.Put())) return 0;
  // A one-byte input sets a zero-length body, so the decoders also meet empty input.
  if (FAILED(body->SetData(data + 1, DWORD(size - 1)))) return 0;
  ComPtr<IBaseData> reply;
  (void)packet->Decode(body.get(), reply.Put(), nullptr);
  return 0;
}
