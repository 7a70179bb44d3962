// Packet bodies of the buddy levels (command 26), the long nicknames (command 16) and the
// head pushes.
#pragma once

#include "port/visibility.h"
#include "shared/field_coder.h"

namespace contacts {

// Sub-commands count only within their command: 2 is the level list under command 26 but the
// nickname fetch under 16, so a lookup needs both numbers.
inline constexpr WORD kLevelCommand = 26;
inline constexpr WORD kLevelListSub = 2;
inline constexpr WORD kOneLevelSub = 3;
inline constexpr WORD kLevelTableSub = 4;

inline constexpr WORD kLongNickCommand = 16;
// Zero is a real sub-command here, so it cannot double as a marker for a missing one.
inline constexpr WORD kUploadLongNickSub = 0;
inline constexpr WORD kFetchLongNickSub = 2;
// The push numbers are DWORD, while the commands and sub-commands are WORD.
inline constexpr DWORD kLongNickPush = 0xFF04;

inline constexpr DWORD kCustomHeadPush = 0x2352;
inline constexpr DWORD kSystemHeadPush = 0x2353;

class ZV_TEST_API CCSBuddyLevelListCodec final : public CPacketFieldCoder {
 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;
};

// The user asked about is the request's "dwToUin"; the body is empty.
class ZV_TEST_API CCSBuddyLevelCodec final : public CPacketFieldCoder {
 protected:
  void DescribeReply(IBaseData* context) override;
};

// The request carries CS_bufCookie, but the reply description reads no new cookie back.
class ZV_TEST_API CCSLevelTableCodec final : public CPacketFieldCoder {
 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;
};

// Push decoders: their request side only reports a misuse.
class ZV_TEST_API CCSLevelPushCodec final : public CPacketFieldCoder {
 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;
};

// Request entries pair dwUin with dwVersion; reply entries add strSign to the same two.
class ZV_TEST_API CCSLongNickFetchCodec final : public CPacketFieldCoder {
 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;
};

class ZV_TEST_API CCSLongNickUploadCodec final : public CPacketFieldCoder {
 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;
};

// Carries the same three fields as one entry of the fetch reply, but in another order, so the two
// descriptions are not interchangeable.
class ZV_TEST_API CCSLongNickPushCodec final : public CPacketFieldCoder {
 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;
};

class ZV_TEST_API CCSCustomHeadPushCodec final : public CPacketFieldCoder {
 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;
};

class ZV_TEST_API CCSSysHeadPushCodec final : public CPacketFieldCoder {
 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;
};

}  // namespace contacts
