// Server bytes into the stock-expert list decoder.
#include <cstddef>
#include <cstdint>

#include "shared/base_data.h"
#include "shared/buffer.h"
#include "stock/stk_expert_codec.h"

// Wraps the fuzzer's bytes in a buffer and runs the stock-expert list decoder on them, ignoring
// its result because malformed input may be refused; a crash is the finding.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ComPtr<IProtocolParseBase> packet;
  ComPtr<IBuffer> body;
  if (FAILED(CreateStkExpertListPacket(packet.Put())) || !BaseData::CreateBuffer(body.Put())) return 0;
  if (FAILED(body->SetData(data, DWORD(size)))) return 0;
  ComPtr<IBaseData> reply;
  (void)packet->Decode(body.get(), reply.Put(), nullptr);
  return 0;
}
