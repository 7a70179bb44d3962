// Stored message packs from arbitrary bytes: the reader refuses bad input cleanly, and a pack
// it accepts writes bytes that read back into a pack writing the very same bytes, so a stored
// message survives being loaded and saved again.
#include <cstdlib>

#include <QByteArray>

#include "shared/buffer.h"
#include "testing/fuzz/msg_pack.h"

namespace {

QByteArray Encoded(IIMMsgPack* pack) {
  ComPtr<IBuffer> out;
  if (FAILED(pack->Encode(out.put())) || !out) std::abort();
  BYTE* bytes = nullptr;
  DWORD size = 0;
  (void)out->GetData(&bytes);
  (void)out->GetSize(&size);
  return QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ComPtr<IIMMsgPack> pack = fuzz_support::NewMsgPack();
  const ComPtr<IIMMsgPack> again = fuzz_support::NewMsgPack();
  if (!pack || !again) std::abort();
  CBuffer stored(data, DWORD(size));
  if (FAILED(pack->Decode(stored.GetBuffer()))) return 0;
  const QByteArray saved = Encoded(pack.get());
  CBuffer reloaded(reinterpret_cast<const BYTE*>(saved.constData()), DWORD(saved.size()));
  if (FAILED(again->Decode(reloaded.GetBuffer())) || Encoded(again.get()) != saved) std::abort();
  return 0;
}
