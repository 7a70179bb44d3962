// Received group file server packets: the header check and every reply decoder.
#include <cstddef>
#include <cstdint>

#include "pictures/group_pic_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  grouppic::GroupPicCodec codec{ServiceSource()};  // no services: no own Uin, no ticket
  if (!codec.Init(1000, 1, 7001)) return 0;
  grouppic::RelayHeader header;
  if (!codec.DecodeRelayServerPacket(data, DWORD(size), header)) return 0;
  DWORD code = 0;
  DWORD fileId = 0;
  DWORD value = 0;
  QString message;
  CBuffer bytes;
  (void)codec.DecodeRePostFile(code, fileId, value, message);
  (void)codec.DecodeReSendData(code, message);
  (void)codec.DecodeReGetFile(code, message, fileId, value, bytes);
  (void)codec.DecodeReGetFilePacket(code, message, fileId, bytes);
  return 0;
}
