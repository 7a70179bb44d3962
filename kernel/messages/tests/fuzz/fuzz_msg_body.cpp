// Feeds arbitrary bytes to the message body's decoders (plain and with picture descriptors)
// and to the splitter.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "common/msg_pack.h"
#include "kernel/messages/msg_util.h"
#include "port/module.h"
#include "shared/base_data.h"
#include "shared/buffer.h"

namespace {

IIMMsgPack* NewPack() {
  static const std::unique_ptr<port::Module> common = port::Module::load(port::programFolder() + QStringLiteral("/libCommon.so"));
  IIMMsgPack* pack = nullptr;
  if (!common || FAILED(common->createInstance(CLSID_MsgPack, uuidof<IIMMsgPack>(), reinterpret_cast<void**>(&pack))))
    return nullptr;
  return pack;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const CBuffer body(data, DWORD(size));
  const ComPtr<IIMMsgPack> pack = ComPtr<IIMMsgPack>::adopt(NewPack());
  if (!pack) return 0;
  (void)MsgUtil::DecodeMsgBody(body, pack.get());
  ComPtr<IBaseArray> descriptors;
  if (BaseData::CreateArray(descriptors.put())) (void)MsgUtil::DecodeMsgBodyEx(body, pack.get(), descriptors.get());
  std::vector<CBuffer> pieces;
  (void)MsgUtil::SplitMsgBody(body, pieces);
  (void)MsgUtil::SplitMsgBodyShort(body, pieces);
  return 0;
}
