// Packet bodies of the discussion requests (command 19): create (0), member change (1),
// information and member list (2), rename (3) and leave (4).
#pragma once

#include "port/visibility.h"
#include "shared/field_coder.h"

namespace discuss {

inline constexpr WORD kDiscussCommand = 19;

namespace DiscussSub {
inline constexpr WORD kCreate = 0;
inline constexpr WORD kMembers = 1;
inline constexpr WORD kInfo = 2;
inline constexpr WORD kRename = 3;
inline constexpr WORD kQuit = 4;
inline constexpr WORD kMessage = 5;
}  // namespace DiscussSub

class ZV_TEST_API DiscussCodec final : public CPacketFieldCoder {
 public:
  explicit DiscussCodec(WORD subCommand) : m_subCommand(subCommand) {}

 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;

 private:
  WORD m_subCommand;
};

}  // namespace discuss
