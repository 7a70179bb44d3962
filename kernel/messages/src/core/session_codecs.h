// Packet bodies of the one-to-one (command 9) and temporary-session (command 10) messages
// and of their pushes.
#pragma once

#include "port/visibility.h"
#include "shared/field_coder.h"

namespace sessions {

// Command 9: "cMsgType", "bufMsg"; reply "dwRet_code", "strRet_message" (rest of the body).
class ZV_TEST_API CBuddyMsgCodec final : public CPacketFieldCoder {
 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;
};

// Push 9: "cMsgType", "bufMsg".
class ZV_TEST_API CBuddyMsgPushCodec final : public CPacketFieldCoder {
 protected:
  void DescribeReply(IBaseData* context) override;
};

// Command 10: "cRelationType", "dwRootUin", "cMsgType", "bufMsgWordLen",
// "bufReserveWordLen"; reply "dwRetCode", "strRetMsg".
class ZV_TEST_API CTempMsgCodec final : public CPacketFieldCoder {
 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;
};

// The temporary-message push; it only reads.
class ZV_TEST_API CTempMsgPushCodec final : public CPacketFieldCoder {
 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;
};

}  // namespace sessions
