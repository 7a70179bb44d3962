// Feeds arbitrary bytes to the decoders of group and discussion pushes (the first byte picks
// the sub-command) and to the one-to-one picture file list that peers send.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QString>

#include "c2cpic/c2c_tasks.h"
#include "groupsession/group_push_codec.h"
#include "shared/base_data.h"
#include "shared/buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<QString> names;
  (void)c2cpic::DecodeFileList(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), names);
  if (size == 0) return 0;
  const WORD subCommand = WORD(0xFF00 | data[0]);
  if (!groupsession::IsGroupPush(subCommand)) return 0;
  ComPtr<IProtocolParseBase> codec;
  if (FAILED(CPacketFieldCoder::Create<groupsession::GroupPushCodec>(codec.Put(), subCommand))) return 0;
  CBuffer body(data + 1, DWORD(size - 1));
  ComPtr<IBaseData> decoded;
  (void)codec->Decode(body.GetBuffer(), decoded.Put(), nullptr);
  return 0;
}
