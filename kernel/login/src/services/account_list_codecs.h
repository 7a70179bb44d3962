// The account list commands: 11/5 buddy list page, 18/30 channel list, 18/31 group list and
// 19/6 discussion list. Replies stop after the return code and message when it is not 0.
#pragma once

#include "port/visibility.h"
#include "shared/field_coder.h"

namespace kernel {

inline constexpr WORD kBuddyListCommand = 11;
inline constexpr WORD kBuddyListSubCommand = 5;
inline constexpr WORD kRoomCommand = 18;
inline constexpr WORD kChannelListSubCommand = 30;
inline constexpr WORD kGroupListSubCommand = 31;
inline constexpr WORD kDiscussCommand = 19;
inline constexpr WORD kDiscussListSubCommand = 6;

class ZV_TEST_API CBuddyListCodec final : public CPacketFieldCoder {
 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;
};

class ZV_TEST_API CChannelListCodec final : public CPacketFieldCoder {
 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;
};

class ZV_TEST_API CGroupListCodec final : public CPacketFieldCoder {
 protected:
  void DescribeReply(IBaseData* context) override;
};

class ZV_TEST_API CDiscussListCodec final : public CPacketFieldCoder {
 protected:
  void DescribeReply(IBaseData* context) override;
};

}  // namespace kernel
