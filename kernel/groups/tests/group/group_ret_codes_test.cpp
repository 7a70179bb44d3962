/*
 * Checks the text shown for a group result code. A text found in the "platform" configuration
 * record is used as it is; an empty or absent one falls back to the code in hexadecimal.
 */
#include <gtest/gtest.h>

#include "kernel/groups/group_ret_codes.h"
#include "shared/base_data.h"
#include "storage/config.h"

namespace {

TEST(GroupRetCodes, ConfiguredTextsAndFallbacks) {
  ComPtr<IBaseData> platform;
  ASSERT_TRUE(BaseData::CreateData(platform.Put()));
  (void)platform->SetStr(u"RET_GROUP_FULL", u"The group is full.");
  (void)platform->SetStr(u"ALB_RET_UNKNOW_FAILED", u"Unknown audio failure.");
  (void)platform->SetStr(u"RET_DB_ERR", u"");
  // Must come before the lookups, which read this record.
  ASSERT_EQ(BaseConfig::SetConfigData(QStringLiteral("platform"), platform.get(), 0), S_OK);

  struct Case {
    DWORD code;
    const char16_t* text;
  };
  const Case cases[] = {
      {0x1000B, u"The group is full."},     {0x20800AA, u"Unknown audio failure."},
      {0x10003, u"error code=0x10003"},  // configured, but empty
      {0x10004, u"error code=0x10004"},  // not configured
      {0x10017, u"error code=0x10017"},  // a gap in the table
      {0x2080006, u"error code=0x2080006"},
  };
  // A failure prints the code in decimal: 0x1000B appears as 65547.
  for (const Case& c : cases) EXPECT_EQ(GetGroupRetCodeText(c.code), QString::fromUtf16(c.text)) << c.code;
}

}  // namespace
