// Packet bodies of the folder requests (command 14, sub-commands 0 to 4).
#pragma once

#include "port/visibility.h"
#include "shared/field_coder.h"

namespace presence {

// Command number of every folder request.
inline constexpr WORD kFolderCommand = 14;

class ZV_TEST_API CFolderCodec final : public CPacketFieldCoder {
 public:
  explicit CFolderCodec(WORD subCommand) : m_subCommand(subCommand) {}

 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;

 private:
  WORD m_subCommand;
};

}  // namespace presence
