// Packet bodies of the rights requests (command 17): authentication query (5), own
// authentication (11), black list update (13) and black list page (14).
#pragma once

#include "port/visibility.h"
#include "shared/field_coder.h"

namespace presence {

class ZV_TEST_API CRightCodec final : public CPacketFieldCoder {
 public:
  explicit CRightCodec(WORD subCommand) : m_subCommand(subCommand) {}

 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;

 private:
  WORD m_subCommand;
};

}  // namespace presence
