// Stored message packs from arbitrary bytes: the reader refuses bad input cleanly, a pack it
// accepts saves a form that reads back, and from then on loading and saving again changes
// nothing, so a stored message survives being loaded and saved. Two things are by design:
// parts of size 0 or of unknown types are passed over when read (so a part that writes
// nothing, such as an empty text, is gone after the first save), and a pack left with no part
// saves a form that does not read.
#include <cstdlib>

#include "shared/buffer.h"
#include "testing/fuzz/msg_pack.h"

namespace {

CBuffer Saved(IIMMsgPack* pack) {
  ComPtr<IBuffer> out;
  if (FAILED(pack->Encode(out.Put())) || !out) std::abort();
  CBuffer bytes;
  bytes = out.get();
  return bytes;
}

LONG PartsOf(IIMMsgPack* pack) {
  LONG parts = 0;
  return SUCCEEDED(pack->GetElemCount(&parts)) ? parts : 0;
}

// The pack read back from `bytes`; aborts when they do not read.
ComPtr<IIMMsgPack> Loaded(CBuffer& bytes) {
  const ComPtr<IIMMsgPack> pack = fuzz_support::NewMsgPack();
  if (!pack || FAILED(pack->Decode(bytes.GetBuffer()))) std::abort();
  return pack;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ComPtr<IIMMsgPack> pack = fuzz_support::NewMsgPack();
  if (!pack) std::abort();
  CBuffer stored(data, DWORD(size));
  if (FAILED(pack->Decode(stored.GetBuffer())) || PartsOf(pack.get()) == 0) return 0;
  CBuffer first = Saved(pack.get());
  const ComPtr<IIMMsgPack> reloaded = Loaded(first);
  if (PartsOf(reloaded.get()) == 0) return 0;
  CBuffer second = Saved(reloaded.get());
  if (!(Saved(Loaded(second).get()) == second)) std::abort();
  return 0;
}
