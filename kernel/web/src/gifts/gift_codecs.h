// Packet bodies of the gift requests (command 0x5100) and of the two gift pushes.
#pragma once

#include "shared/field_coder.h"

namespace gifts {

// Reply of every gift request: "dwRetCode", "strRetMsg", then the sub-command's fields when
// the code is 0.
class CGiftReplyCodec : public CPacketFieldCoder {
 protected:
  void DescribeReply(IBaseData* context) override;
  virtual void DescribeSuccess() {}
};

class CCSPresentGiftsCodec final : public CGiftReplyCodec {
 protected:
  void DescribeRequest() override;
  void DescribeSuccess() override;
};

class CCSUpdateZVMoneyCodec final : public CGiftReplyCodec {
 protected:
  void DescribeSuccess() override;
};

class CCSGiftConfigUrlCodec final : public CGiftReplyCodec {
 protected:
  void DescribeRequest() override;
  void DescribeSuccess() override;
};

class CCSGiftNetUrlCodec final : public CGiftReplyCodec {
 protected:
  void DescribeRequest() override;
  void DescribeSuccess() override;
};

class CCSPresentGiftMsgCodec final : public CPacketFieldCoder {
 protected:
  void DescribeReply(IBaseData* context) override;
};

class CCSDepositMsgCodec final : public CPacketFieldCoder {
 protected:
  void DescribeReply(IBaseData* context) override;
};

}  // namespace gifts
