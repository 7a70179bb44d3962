// Packet descriptions of the market data commands: the reference list pages (Rebuild), the
// market and diagnosis subscriptions (Market), the minute patches, day K-lines, asset figures
// and news items (Rebuild).
#pragma once

#include <QtGlobal>

#include "stock_packets.h"

namespace stock {

inline constexpr WORD MKT_SUBSCRIBE_STOCK = 0x0A04;
inline constexpr WORD MKT_MARKET_DATA_PUSH = 0x0A05;
inline constexpr WORD RBD_REFERENCE_DATA = 0x0A06;
inline constexpr WORD RBD_PATCH_MINUTE_DATA = 0x0A07;
inline constexpr WORD STK_SUBSCRIBE_STOCK_DIAGNOSES = 0x0A0D;
inline constexpr WORD MKT_STOCK_DIAGNOSES_PUSH = 0x0A0E;
inline constexpr WORD STK_DAY_KLINE = 0x0A24;
inline constexpr WORD STK_ASSET_INFO = 0x0A25;
inline constexpr WORD STK_INFO_MINE = 0x0A26;

// A push body (market data, diagnosis scores) starts with two bytes that are not FAST.
inline constexpr qsizetype kPushPrefix = 2;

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

// STK_SUBSCRIBE_STOCK_DIAGNOSES: version held, operator type and the stock indexes (words);
// nothing after the return code.
class ZV_TEST_API CSubscribeDiagnosesPacket final : public CStockPacket {
 protected:
  void DescribeRequestFields() override;
};

// STK_DAY_KLINE: the stock, the K-line type, the last date and the number of K-lines; the
// stock and its K-lines (FAST, template 6).
class ZV_TEST_API CDayKLinePacket final : public CStockPacket {
 protected:
  void DescribeRequestFields() override;
  void DescribeSuccess() override;
};

// STK_ASSET_INFO: up to 255 stock indexes; per stock up to five dated net assets and profits.
class ZV_TEST_API CAssetInfoPacket final : public CStockPacket {
 protected:
  void DescribeRequestFields() override;
  void DescribeSuccess() override;
};

// STK_INFO_MINE: the stock, how many items and the time of the newest item held; the stock
// and its news items.
class ZV_TEST_API CInfoMinePacket final : public CStockPacket {
 protected:
  void DescribeRequestFields() override;
  void DescribeSuccess() override;
};

}  // namespace stock
