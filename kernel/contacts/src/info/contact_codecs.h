// Packet bodies of command 17 used by the information and remark managers: basic
// information (0), all-buddy information (1), remarks (7, 8) and rich information (9, 10),
// and the information push 0xFF17.
#pragma once

#include "port/visibility.h"
#include "shared/field_coder.h"

namespace contacts {

inline constexpr WORD kInfoCommand = 17;
inline constexpr WORD kBasicInfoSub = 0;
inline constexpr WORD kAllBuddyInfoSub = 1;
inline constexpr WORD kUploadRemarkSub = 7;
inline constexpr WORD kRemarkPageSub = 8;
inline constexpr WORD kUploadRichSub = 9;
inline constexpr WORD kFetchRichSub = 10;
inline constexpr DWORD kInfoPush = 0xFF17;

// Both information lists carry records of the same six fields.
class CBasicRecordCodec : public CPacketFieldCoder {
 protected:
  void DecodeBasicRecords(LPCWSTR arrayName);
};

class ZV_TEST_API CCSBasicInfoCodec final : public CBasicRecordCodec {
 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;
};

class ZV_TEST_API CCSAllBuddyInfoCodec final : public CBasicRecordCodec {
 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;
};

// Decodes push bodies only.
class ZV_TEST_API CCSContactInfoPushCodec final : public CPacketFieldCoder {
 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;
};

// Chooses the body by the request's "wSubCmdNo:" (9 or 10).
class ZV_TEST_API CCSRichInfoCodec final : public CPacketFieldCoder {
 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;
};

// Chooses the body by the request's "wSubCmdNo:" (7 or 8).
class ZV_TEST_API CCSRemarkCodec final : public CPacketFieldCoder {
 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;
};

}  // namespace contacts
