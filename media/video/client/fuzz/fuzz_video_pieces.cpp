// What the video server pushes: a run of picture pieces, each one length byte and that many
// body bytes, handed to the video client as pushes of sub-command 0xA003 and put together.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "client/video_center.h"
#include "media/media_commands.h"
#include "shared/base_data.h"
#include "shared/buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ComPtr<fauxcam::CVideoCenter> center = fauxcam::CVideoCenter::Make(ServiceSource());
  while (size > 0) {
    const std::size_t length = std::min<std::size_t>(size - 1, data[0]);
    ComPtr<IBaseData> push;
    if (!BaseData::CreateData(push.Put())) return 0;
    push->SetWord(u"wSubCmdNo:", MediaProtocol::kVideoPushSubCommand);
    CBuffer body(data + 1, DWORD(length));
    push->SetMem(u"bufBodyBuf", body.GetBuffer());
    (void)center->OnRecvPacket(MediaProtocol::kMediaCommand, push.get(), 0, 0);
    data += length + 1;
    size -= length + 1;
  }
  return 0;
}
