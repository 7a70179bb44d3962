// The packet bodies of the CFA code request (command 0x5001, sub-command 1): the request
// lists Uins ("arrdwUinList"), the reply gives "arrDataList" of {"dwUin", "bsCFACode"}.
#pragma once

#include "port/visibility.h"
#include "shared/field_coder.h"

inline constexpr WORD kCfaCommand = 0x5001;
inline constexpr WORD kCfaSubCommand = 1;

class ZV_TEST_API CCFAInfoCodec final : public CPacketFieldCoder {
 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;
};
