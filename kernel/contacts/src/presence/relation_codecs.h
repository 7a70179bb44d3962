// Packet bodies of the buddy relation requests (command 11, sub-commands 0 to 2) and of the
// buddy and relation notices (pushes 0xFF05 and 0xFF18).
#pragma once

#include "port/visibility.h"
#include "shared/field_coder.h"

namespace presence {

class ZV_TEST_API CRelationCodec final : public CPacketFieldCoder {
 public:
  explicit CRelationCodec(WORD subCommand) : m_subCommand(subCommand) {}

 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;

 private:
  WORD m_subCommand;
};

// 0xFF05; `withName` reads the trailing "strBuddyName" that only some notices carry.
class ZV_TEST_API CBuddyNoticeCodec final : public CPacketFieldCoder {
 public:
  explicit CBuddyNoticeCodec(bool withName) : m_withName(withName) {}

 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;

 private:
  bool m_withName;
};

class ZV_TEST_API CRelationNoticeCodec final : public CPacketFieldCoder {
 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;
};

}  // namespace presence
