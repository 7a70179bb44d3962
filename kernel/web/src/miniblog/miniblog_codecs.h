// Packet bodies of the miniblog manager's requests and replies, one codec per command.
#pragma once

#include "port/visibility.h"
#include "shared/field_coder.h"

namespace miniblog {

inline constexpr WORD kPostCommand = 0x2500;
inline constexpr WORD kForwardCommand = 0x2501;
inline constexpr WORD kMyFollowPageCommand = 0x2507;
inline constexpr WORD kFollowMePageCommand = 0x2509;
inline constexpr WORD kMyMBPageCommand = 0x250A;
inline constexpr WORD kFollowCommand = 0x250C;
inline constexpr WORD kUnfollowCommand = 0x250D;
inline constexpr WORD kFellowMBPageCommand = 0x2510;
inline constexpr WORD kDeleteCommand = 0x2517;
inline constexpr WORD kFellowUpdateCommand = 0x2519;
inline constexpr WORD kReportCommand = 17;
inline constexpr WORD kLastItemSubCommand = 20;
inline constexpr WORD kIntervalSubCommand = 21;
inline constexpr WORD kNewItemPush = 0xFF26;
inline constexpr WORD kFellowPush = 0xFF27;

class ZV_TEST_API CMiniBlogCodec final : public CPacketFieldCoder {
 public:
  CMiniBlogCodec(WORD command, WORD subCommand) : m_command(command), m_subCommand(subCommand) {}

 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;

 private:
  WORD m_command;
  WORD m_subCommand;
};

// The bodies of the pushes 0xFF26 (a fellow's new item) and 0xFF27 (a change of fellows);
// they are only decoded.
class ZV_TEST_API CMiniBlogPushCodec final : public CPacketFieldCoder {
 public:
  explicit CMiniBlogPushCodec(WORD command) : m_command(command) {}

 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;

 private:
  WORD m_command;
};

}  // namespace miniblog
