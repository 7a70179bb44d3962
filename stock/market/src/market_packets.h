// Packet descriptions of the market data commands: the reference list pages (Rebuild), the
// market subscriptions (Market) and the minute patches (Rebuild).
#pragma once

#include "stock_packets.h"

namespace stock {

inline constexpr WORD MKT_SUBSCRIBE_STOCK = 0x0A04;
inline constexpr WORD MKT_MARKET_DATA_PUSH = 0x0A05;
inline constexpr WORD RBD_REFERENCE_DATA = 0x0A06;
inline constexpr WORD RBD_PATCH_MINUTE_DATA = 0x0A07;

// RBD_REFERENCE_DATA: version held, page and count; the page, its record count, the trade
// date, the version after the update and the records (FAST, template 2).
class ZV_TEST_API CReferenceDataPacket final : public CStockPacket {
 protected:
  void DescribeRequestFields() override;
  void DescribeSuccess() override;
};

// MKT_SUBSCRIBE_STOCK: version held, operator type and the stock indexes (words); the
// previous close prices (FAST, template 4).
class ZV_TEST_API CSubscribeStockPacket final : public CStockPacket {
 protected:
  void DescribeRequestFields() override;
  void DescribeSuccess() override;
};

// RBD_PATCH_MINUTE_DATA: the stock, the 240-byte held-minutes map and the cookie; the stock,
// its previous close, the minute points (FAST, template 3) and the next cookie.
class ZV_TEST_API CPatchMinutePacket final : public CStockPacket {
 protected:
  void DescribeRequestFields() override;
  void DescribeSuccess() override;
};

}  // namespace stock
