// Feeds arbitrary bytes to the message body's decoders (plain and with picture descriptors)
// and to the splitter.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kernel/messages/msg_util.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "testing/fuzz/msg_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const CBuffer body(data, DWORD(size));
  const ComPtr<IIMMsgPack> pack = fuzz_support::NewMsgPack();
  if (!pack) return 0;
  (void)MsgUtil::DecodeMsgBody(body, pack.get());
  ComPtr<IBaseArray> descriptors;
  if (BaseData::CreateArray(descriptors.Put())) (void)MsgUtil::DecodeMsgBodyEx(body, pack.get(), descriptors.get());
  std::vector<CBuffer> pieces;
  (void)MsgUtil::SplitMsgBody(body, pieces);
  (void)MsgUtil::SplitMsgBodyShort(body, pieces);
  return 0;
}
