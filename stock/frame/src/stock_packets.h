// Packet descriptions of the stock servers' commands. Every Stock description codes UTF-8
// texts and big-endian numbers with bools as one byte; a reply starts with "dwRetCode" and
// "strRetMsg" and carries its other fields only when the code is 0.
#pragma once

#include "port/types.h"
#include "port/visibility.h"
#include "shared/field_coder.h"

namespace stock {

inline constexpr WORD SKT_CREATE_TUNNEL = 0x0A02;
inline constexpr WORD SKT_HEARTBEAT = 0x0A08;
inline constexpr WORD kSelfStockChangedPush = 0xFF23;  // from the IM server

class ZV_TEST_API CStockPacket : public CPacketFieldCoder {
 protected:
  void DescribeRequest() final;
  void DescribeReply(IBaseData* context) final;
  // The command's request fields.
  virtual void DescribeRequestFields() {}
  // The reply fields that follow "strRetMsg" whatever the code.
  virtual void DescribeReplyHead() {}
  // The reply fields that follow a "dwRetCode" of 0 (after the head).
  virtual void DescribeSuccess() {}

 private:
  void UseStockOptions();
};

// SKT_CREATE_TUNNEL: the ticket and the client's address; the heartbeat interval in seconds.
class ZV_TEST_API CCreateTunnelPacket final : public CStockPacket {
 protected:
  void DescribeRequestFields() override;
  void DescribeSuccess() override;
};

// SKT_HEARTBEAT: empty both ways; its reply carries no return code, so any body decodes to an
// empty object.
class ZV_TEST_API CHeartbeatPacket final : public CPacketFieldCoder {};

// The IM server's own-stock push: any body decodes to an empty object; never sent.
class ZV_TEST_API CSelfStockChangedPacket final : public CPacketFieldCoder {
 protected:
  void DescribeRequest() override;
};

}  // namespace stock
