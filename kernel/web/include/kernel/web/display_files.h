// Picture files of heads, status marks and group icons, built from the picture folders
// ("platformsys:", its "Misc\" and "Head\" folders, and the skin folder), group level names,
// and the empty texts some callers take.
#pragma once

#include <QString>

#include "port/types.h"
#include "port/visibility.h"
#include "shared/service_source.h"

namespace MiscUtilKernel {
ZV_API QString GetGenderHeadFile2(int headIndex);
ZV_TEST_API QString GetBlueBarFile(WORD index);
QString GetDefaultBlueBarFile();
QString GetCloseButtonFile();
QString GetEmptyText();
QString GetEmptyString();
ZV_TEST_API QString GetEmptyTextChecked();  // logs that an empty text was not expected
}  // namespace MiscUtilKernel

namespace ContactUtil {
// The custom head of the Uin, else the system head of `headIndex`.
ZV_API QString GetHeadFile2(const ServiceSource& services, DWORD uin, int headIndex);
// The group's custom head as a plain path, else the skin's group picture.
ZV_API QString GetGroupHeadFile(const ServiceSource& services, DWORD groupId);
ZV_TEST_API QString GetDefaultHeadFile(DWORD uin, int sizeCode);
ZV_TEST_API QString GetTraditionalHeadFile(BYTE gender);
QString GetTraditionalGroupHeadFile();
QString GetDiscussIconFile();
QString GetGroupIconFile();
QString GetGroupMainIconFile();
QString GetGroupAdminIconFile();
ZV_TEST_API QString GetStatusMiniIconFile(WORD status);
ZV_TEST_API QString GetStatusTagFile(WORD status);
ZV_TEST_API QString GetRightTagFile(BOOL blacklisted, BOOL prevented, BOOL visible);
ZV_TEST_API QString GetContactPropFile(BOOL mobile, BOOL email);
}  // namespace ContactUtil

namespace GroupUtil {
ZV_TEST_API QString GetGroupFlagIconFile(BOOL vip, BOOL preventMsg);
ZV_TEST_API QString GetGroupVipIconFile(const ServiceSource& services, DWORD groupId);
ZV_TEST_API QString GetGroupPreventMsgIconFile(const ServiceSource& services, DWORD groupId);
// The level's name path ("a", "a-b" or "a-b-c") from "GlobalDataMisc:group-level.xml".
ZV_TEST_API QString GetGroupLevelName(int level);
}  // namespace GroupUtil
