// The packet object of the stock-expert list (command 11, sub-command 6): request "bType",
// "wNum"; the reply stops after the return code and message when the code is not 0.
#pragma once

#include "port/visibility.h"
#include "shared/field_coder.h"

namespace stock {

inline constexpr WORD kExpertCommand = 11;
inline constexpr WORD kExpertListSubCommand = 6;

class CStkExpertListCodec final : public CPacketFieldCoder {
 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;
};

}  // namespace stock

// A new expert list packet object with one reference: S_OK, or E_FAIL.
[[nodiscard]] ZV_TEST_API HRESULT CreateStkExpertListPacket(IProtocolParseBase** packet);
