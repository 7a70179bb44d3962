// Packet bodies of finding people: searches (command 11, sub-commands 3 and 4) and public
// information of listed users (command 17, sub-command 12).
#pragma once

#include "port/visibility.h"
#include "shared/field_coder.h"

namespace presence {

class ZV_TEST_API CFinderCodec final : public CPacketFieldCoder {
 public:
  CFinderCodec(WORD command, WORD subCommand) : m_command(command), m_subCommand(subCommand) {}

 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;

 private:
  WORD m_command;
  WORD m_subCommand;
};

}  // namespace presence
