// The packet of the current-item fetch (command 0x2565): the request's Uin list, and the
// reply's block list, which nests an item list in every block and is read apart.
#pragma once

#include <vector>

#include "port/com.h"
#include "port/visibility.h"
#include "shared/field_coder.h"

struct IBaseData;

namespace miniblog {

inline constexpr WORD kFetchCurrentCommand = 0x2565;
// The reply's block list, kept whole in the reply under this local name.
inline constexpr const char16_t* kBlockBytesName = u"bufMBBlockList";

class ZV_TEST_API CCurrentMBCodec final : public CPacketFieldCoder {
 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;
};

// One block of the reply: a contact and the first of its items (null when it has none).
struct CurrentBlock {
  DWORD uin = 0;
  ComPtr<IBaseData> firstItem;
};

// Reads the block list (a 4-byte count of blocks, each a Uin and a counted item list); false
// when the bytes end early or an object cannot be made. Never reads past `size`.
[[nodiscard]] ZV_TEST_API bool DecodeBlockList(const BYTE* bytes, std::size_t size, std::vector<CurrentBlock>& blocks);

}  // namespace miniblog
