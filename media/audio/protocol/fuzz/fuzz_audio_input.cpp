// What the audio server pushes: the first byte picks the reader, the rest is its input. 0 reads
// a pushed chunk's body; 1 feeds the record reader in chunks whose lengths come from the input.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "media/media_commands.h"
#include "packets/audio_requests.h"
#include "records/voice_record.h"
#include "shared/base_data.h"
#include "shared/buffer.h"

namespace {

void ReadPush(const std::uint8_t* data, std::size_t size) {
  ComPtr<IBaseData> push;
  if (!BaseData::CreateData(push.Put())) return;
  push->SetWord(u"wSubCmdNo:", MediaProtocol::kPushSubCommand);
  CBuffer body(data, DWORD(size));
  push->SetMem(u"bufBodyBuf", body.GetBuffer());
  (void)audio::ReadAudioPush(MediaProtocol::kMediaCommand, push.get());
}

void ReadRecords(const std::uint8_t* data, std::size_t size) {
  audio::CRecordReader reader;
  std::size_t delivered = 0;
  while (size > 1) {
    // Chunks of up to 4,080 bytes, so that the buffer fills and overflows.
    const std::size_t chunk = std::min<std::size_t>(size - 1, std::size_t(data[0]) * 16 + 1);
    reader.Feed(data + 1, DWORD(chunk), [&](const BYTE*, DWORD length) { delivered += length; });
    data += chunk + 1;
    size -= chunk + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  if (data[0] % 2 == 0)
    ReadPush(data + 1, size - 1);
  else
    ReadRecords(data + 1, size - 1);
  return 0;
}
