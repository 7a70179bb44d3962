/*
 * Frames the stock commands: both directions fix the coding options before any field is described,
 * and a reply then passes through its code and text, the head hook and, on code 0, the success
 * hook.
 */
#include "stock_packets.h"

#include "shared/base_data.h"
#include "shared/text_log.h"

namespace stock {

void CStockPacket::UseStockOptions() {
  SetUtf8(TRUE);
  SetByteOrder(TRUE, TRUE);
}

void CStockPacket::DescribeRequest() {
  UseStockOptions();
  DescribeRequestFields();
}

void CStockPacket::DescribeReply(IBaseData*) {
  UseStockOptions();
  // A body too short for either field stops here, so no hook reads on.
  if (!DecodeField(u"dwRetCode", BVT_DWORD) || !DecodeStrZ(u"strRetMsg", 0)) return;
  DescribeReplyHead();
  if (GetReplyNumber(u"dwRetCode") == 0) DescribeSuccess();
}

void CCreateTunnelPacket::DescribeRequestFields() {
  EncodeStrZ(u"bsTicket", 0);
  EncodeField(u"dwClientIP", BVT_DWORD);
}

void CCreateTunnelPacket::DescribeSuccess() { DecodeField(u"wHeartbeatInterval", BVT_WORD); }

void CSelfStockChangedPacket::DescribeRequest() { TextLog::Assert(QStringLiteral("this is just decode!")); }

}  // namespace stock
