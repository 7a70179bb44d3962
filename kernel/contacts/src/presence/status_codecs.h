// Packet bodies of the contact status requests (command 6) and pushes.
#pragma once

#include "port/visibility.h"
#include "shared/field_coder.h"

namespace presence {

// The replies of sub-commands 0 to 4 begin with "dwRetCode" and "strRetMsg"; the rest only
// follows a return code of 0.
class ZV_TEST_API CStatusCodec final : public CPacketFieldCoder {
 public:
  explicit CStatusCodec(WORD subCommand) : m_subCommand(subCommand) {}

 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;

 private:
  WORD m_subCommand;
};

// Push 0xFF01: "dwUin", "cStatus", "dwClientVer", "cSourceType".
class ZV_TEST_API CStatusPushCodec final : public CPacketFieldCoder {
 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;
};

// Push 0xFF02: "dwUin", "cOpType", "cRichStatusType", "strRichStatusInfo".
class ZV_TEST_API CRichStatusPushCodec final : public CPacketFieldCoder {
 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;
};

}  // namespace presence
