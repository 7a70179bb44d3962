// Command 21, sub-command 0: the server list of one server type. Both forms carry the type and
// the own network type and answer an array of server records; the address goes as stored,
// first octet first.
#pragma once

#include "port/visibility.h"
#include "shared/field_coder.h"

namespace kernel {

inline constexpr WORD kServerListCommand = 21;

class ZV_TEST_API CServerListCodec final : public CPacketFieldCoder {
 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;
};

class ZV_TEST_API CMiscServerListCodec final : public CPacketFieldCoder {
 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;
};

}  // namespace kernel
