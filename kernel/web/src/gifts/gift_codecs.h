// Packet bodies of the gift requests (command 0x5100) and of the two gift pushes.
#pragma once

#include "port/visibility.h"
#include "shared/field_coder.h"

namespace gifts {

// Reply of every gift request: "dwRetCode", "strRetMsg", then the sub-command's fields when
// the code is 0.
class ZV_TEST_API CGiftReplyCodec : public CPacketFieldCoder {
 protected:
  void DescribeReply(IBaseData* context) override;
  virtual void DescribeSuccess() {}
};

class ZV_TEST_API CCSPresentGiftsCodec final : public CGiftReplyCodec {
 protected:
  void DescribeRequest() override;
  void DescribeSuccess() override;
};

class ZV_TEST_API CCSUpdateZVMoneyCodec final : public CGiftReplyCodec {
 protected:
  void DescribeSuccess() override;
};

class ZV_TEST_API CCSGiftConfigUrlCodec final : public CGiftReplyCodec {
 protected:
  void DescribeRequest() override;
  void DescribeSuccess() override;
};

class ZV_TEST_API CCSGiftNetUrlCodec final : public CGiftReplyCodec {
 protected:
  void DescribeRequest() override;
  void DescribeSuccess() override;
};

class ZV_TEST_API CCSPresentGiftMsgCodec final : public CPacketFieldCoder {
 protected:
  void DescribeReply(IBaseData* context) override;
};

class ZV_TEST_API CCSDepositMsgCodec final : public CPacketFieldCoder {
 protected:
  void DescribeReply(IBaseData* context) override;
};

}  // namespace gifts
