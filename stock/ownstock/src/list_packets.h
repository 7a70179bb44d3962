// Packet descriptions of the own-stock list commands and of the other users' and ranking
// queries: sub-commands of command 15 to the login and service server, under the reply
// convention of the folder commands.
#pragma once

#include "folder_packets.h"

namespace stock {

inline constexpr WORD kAddSelfStock = 1;
inline constexpr WORD kDelSelfStock = 2;
inline constexpr WORD kUpdateSelfStockList = 5;
inline constexpr WORD kAddSelfStockList = 9;
inline constexpr WORD kDelSelfStockList = 10;
inline constexpr WORD kMoveSelfStockList = 11;
inline constexpr WORD kSameSelfStock = 13;
inline constexpr WORD kSelfStockRank = 19;

// 1 and 2: one stock (type, code) and its folder; nothing after the return code.
class ZV_TEST_API CSelfStockPacket final : public CStockPacket {
 protected:
  void DescribeRequestFields() override;
};

// 5: the local time stamp (with a folder, a count and a cookie that are always empty); the
// server's time stamp, whether anything changed and every own stock with its folder.
class ZV_TEST_API CUpdateSelfStockListPacket final : public CStockPacket {
 protected:
  void DescribeRequestFields() override;
  void DescribeSuccess() override;
};

// 9 and 10: "arrAddList" or "arrDelList" of stocks with their folders.
class ZV_TEST_API CSelfStockListPacket final : public CStockPacket {
 public:
  explicit CSelfStockListPacket(const char16_t* listName) : m_listName(listName) {}

 protected:
  void DescribeRequestFields() override;

 private:
  const char16_t* m_listName;
};

// 11: stocks with their old and new folders.
class ZV_TEST_API CMoveSelfStockListPacket final : public CStockPacket {
 protected:
  void DescribeRequestFields() override;
};

// 13: an empty body (the other user travels in the header); his own stock keys.
class ZV_TEST_API CSameSelfStockPacket final : public CStockPacket {
 protected:
  void DescribeSuccess() override;
};

// 19: the rank type; the rank type and, on success, the ranked stocks (when any are sent).
class ZV_TEST_API CSelfStockRankPacket final : public CStockPacket {
 protected:
  void DescribeRequestFields() override;
  void DescribeReplyHead() override;
  void DescribeSuccess() override;
};

}  // namespace stock
