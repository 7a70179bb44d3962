// Packet descriptions of the own-stock folder commands: sub-commands of command 15 to the
// login and service server, under the same reply convention as the stock servers' commands.
#pragma once

#include "stock_packets.h"

namespace stock {

inline constexpr WORD kSelfStockCommand = 15;
inline constexpr WORD kUpdateFolderList = 4;
inline constexpr WORD kAddFolder = 6;
inline constexpr WORD kDeleteFolder = 7;
inline constexpr WORD kRenameFolder = 8;

// 4: the local time stamp; the server's time stamp, whether anything changed and, when it
// did, the folders (id and name).
class ZV_TEST_API CUpdateFolderListPacket final : public CStockPacket {
 protected:
  void DescribeRequestFields() override;
  void DescribeSuccess() override;
};

// 6: the new folder's name; its id.
class ZV_TEST_API CAddFolderPacket final : public CStockPacket {
 protected:
  void DescribeRequestFields() override;
  void DescribeSuccess() override;
};

// 7: the folder's id; nothing after the return code.
class ZV_TEST_API CDeleteFolderPacket final : public CStockPacket {
 protected:
  void DescribeRequestFields() override;
};

// 8: the folder's id and new name; nothing after the return code.
class ZV_TEST_API CRenameFolderPacket final : public CStockPacket {
 protected:
  void DescribeRequestFields() override;
};

}  // namespace stock
