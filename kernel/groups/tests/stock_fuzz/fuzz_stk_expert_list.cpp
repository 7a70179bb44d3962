// Server bytes into the stock-expert list decoder.
#include <cstddef>
#include <cstdint>

#include "shared/base_data.h"
#include "shared/buffer.h"
#include "stock/stk_expert_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ComPtr<IProtocolParseBase> packet;
  ComPtr<IBuffer> body;
  if (FAILED(CreateStkExpertListPacket(packet.put())) || !BaseData::CreateBuffer(body.put())) return 0;
  if (FAILED(body->SetData(data, DWORD(size)))) return 0;
  ComPtr<IBaseData> reply;
  (void)packet->Decode(body.get(), reply.put(), nullptr);
  return 0;
}
