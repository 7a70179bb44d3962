// Packet bodies of the buddy levels (command 26), the long nicknames (command 16) and the
// head pushes.
#pragma once

#include "shared/field_coder.h"

namespace contacts {

inline constexpr WORD kLevelCommand = 26;
inline constexpr WORD kLevelListSub = 2;
inline constexpr WORD kOneLevelSub = 3;
inline constexpr WORD kLevelTableSub = 4;

inline constexpr WORD kLongNickCommand = 16;
inline constexpr WORD kUploadLongNickSub = 0;
inline constexpr WORD kFetchLongNickSub = 2;
inline constexpr DWORD kLongNickPush = 0xFF04;

inline constexpr DWORD kCustomHeadPush = 0x2352;
inline constexpr DWORD kSystemHeadPush = 0x2353;

class CCSBuddyLevelListCodec final : public CPacketFieldCoder {
 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;
};

// The user asked about is the request's "dwToUin"; the body is empty.
class CCSBuddyLevelCodec final : public CPacketFieldCoder {
 protected:
  void DescribeReply(IBaseData* context) override;
};

class CCSLevelTableCodec final : public CPacketFieldCoder {
 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;
};

// Push decoders: their request side only reports a misuse.
class CCSLevelPushCodec final : public CPacketFieldCoder {
 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;
};

class CCSLongNickFetchCodec final : public CPacketFieldCoder {
 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;
};

class CCSLongNickUploadCodec final : public CPacketFieldCoder {
 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;
};

class CCSLongNickPushCodec final : public CPacketFieldCoder {
 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;
};

class CCSCustomHeadPushCodec final : public CPacketFieldCoder {
 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;
};

class CCSSysHeadPushCodec final : public CPacketFieldCoder {
 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;
};

}  // namespace contacts
