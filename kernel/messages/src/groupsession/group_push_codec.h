// The bodies of the group and discussion pushes (the group and room notices of command 7):
// one field list per taken sub-command.
#pragma once

#include "port/visibility.h"
#include "shared/field_coder.h"

namespace groupsession {

// True for the sub-commands the group message router takes.
ZV_TEST_API bool IsGroupPush(WORD subCommand);

class ZV_TEST_API GroupPushCodec final : public CPacketFieldCoder {
 public:
  explicit GroupPushCodec(WORD subCommand) : m_subCommand(subCommand) {}

 protected:
  void DescribeReply(IBaseData* context) override;

 private:
  void OptionalText(LPCWSTR name);
  void Room();
  void OperatorRoom();
  void PreviousRoom();
  void MicOrder();
  void VideoWindow();

  WORD m_subCommand;
};

}  // namespace groupsession
