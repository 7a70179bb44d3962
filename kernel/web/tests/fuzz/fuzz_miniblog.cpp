// Server bytes into the miniblog replies and pushes (one decoder per command), and the block
// list of the current-items reply: the first byte picks the decoder, the rest is the body.
#include "miniblog/current_mb_codec.h"
#include "miniblog/miniblog_codecs.h"
#include "testing/fuzz/codec_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace miniblog;
  using fuzz_support::MakeDecoder;
  static const std::vector<fuzz_support::Decoder> decoders = {
      MakeDecoder<CMiniBlogCodec>(kPostCommand, WORD(0)),
      MakeDecoder<CMiniBlogCodec>(kForwardCommand, WORD(0)),
      MakeDecoder<CMiniBlogCodec>(kMyFollowPageCommand, WORD(0)),
      MakeDecoder<CMiniBlogCodec>(kFollowMePageCommand, WORD(0)),
      MakeDecoder<CMiniBlogCodec>(kMyMBPageCommand, WORD(0)),
      MakeDecoder<CMiniBlogCodec>(kFollowCommand, WORD(0)),
      MakeDecoder<CMiniBlogCodec>(kUnfollowCommand, WORD(0)),
      MakeDecoder<CMiniBlogCodec>(kFellowMBPageCommand, WORD(0)),
      MakeDecoder<CMiniBlogCodec>(kDeleteCommand, WORD(0)),
      MakeDecoder<CMiniBlogCodec>(kFellowUpdateCommand, WORD(0)),
      MakeDecoder<CMiniBlogCodec>(kReportCommand, kLastItemSubCommand),
      MakeDecoder<CMiniBlogCodec>(kReportCommand, kIntervalSubCommand),
      MakeDecoder<CMiniBlogPushCodec>(kNewItemPush),
      MakeDecoder<CMiniBlogPushCodec>(kFellowPush),
      MakeDecoder<CCurrentMBCodec>(),
  };
  const ComPtr<IBaseData> reply = fuzz_support::DecodePicked(decoders, data, size);
  CBuffer blocks;
  std::vector<CurrentBlock> decoded;
  if (reply && BaseData::GetMem(reply.get(), kBlockBytesName, blocks))
    (void)DecodeBlockList(blocks.GetData(), blocks.GetSize(), decoded);
  return 0;
}
