// Stored message packs from arbitrary bytes: the reader refuses bad input cleanly, and a pack
// it accepts writes bytes that read back into a pack writing the very same bytes, so a stored
// message survives being loaded and saved again. The one exception is by design: parts of
// size 0 or of unknown types are passed over, and a pack left with no part writes a form
// that does not read.
#include <cstdlib>

#include "shared/buffer.h"
#include "testing/fuzz/msg_pack.h"

namespace {

CBuffer Encoded(IIMMsgPack* pack) {
  ComPtr<IBuffer> out;
  if (FAILED(pack->Encode(out.put())) || !out) std::abort();
  CBuffer bytes;
  bytes = out.get();
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ComPtr<IIMMsgPack> pack = fuzz_support::NewMsgPack();
  const ComPtr<IIMMsgPack> again = fuzz_support::NewMsgPack();
  if (!pack || !again) std::abort();
  CBuffer stored(data, DWORD(size));
  LONG parts = 0;
  if (FAILED(pack->Decode(stored.GetBuffer())) || FAILED(pack->GetElemCount(&parts)) || parts == 0) return 0;
  CBuffer saved = Encoded(pack.get());
  if (FAILED(again->Decode(saved.GetBuffer())) || !(Encoded(again.get()) == saved)) std::abort();
  return 0;
}
