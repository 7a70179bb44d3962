// The body of a group or discussion message request (command 18 sub-command 6, command 19
// sub-command 5): one piece with its 10-byte header behind a 16-bit length; the reply holds
// "dwRetCode" and "strRetMsg".
#pragma once

#include "port/visibility.h"
#include "shared/field_coder.h"

namespace groupsession {

// The largest piece (header included) that the 16-bit length can carry.
inline constexpr int kMaxPieceBytes = 0xFFFF;
inline constexpr int kPieceHeaderBytes = 10;

class ZV_TEST_API GroupMsgSendCodec final : public CPacketFieldCoder {
 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;
};

}  // namespace groupsession
