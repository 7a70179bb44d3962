// Picture files of heads, status marks and group icons, built from the picture folders
// ("platformsys:", its "Misc\" and "Head\" folders, and the skin folder), group level names,
// and the empty texts some callers take.
#pragma once

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

namespace MiscUtilKernel ZV_API {
QString GetGenderHeadFile2(int headIndex);
QString GetBlueBarFile(WORD index);
QString GetDefaultBlueBarFile();
QString GetCloseButtonFile();
QString GetEmptyText();
QString GetEmptyString();
QString GetEmptyTextChecked();  // logs that an empty text was not expected
}  // namespace ZV_API

namespace ContactUtil ZV_API {
// The custom head of the Uin, else the system head of `headIndex`.
QString GetHeadFile2(DWORD uin, int headIndex);
// The group's custom head as a plain path, else the skin's group picture.
QString GetGroupHeadFile(DWORD groupId);
QString GetDefaultHeadFile(DWORD uin, int sizeCode);
QString GetTraditionalHeadFile(BYTE gender);
QString GetTraditionalGroupHeadFile();
QString GetDiscussIconFile();
QString GetGroupIconFile();
QString GetGroupMainIconFile();
QString GetGroupAdminIconFile();
QString GetStatusMiniIconFile(WORD status);
QString GetStatusTagFile(WORD status);
QString GetRightTagFile(BOOL blacklisted, BOOL prevented, BOOL visible);
QString GetContactPropFile(BOOL mobile, BOOL email);
}  // namespace ZV_API

namespace GroupUtil ZV_API {
QString GetGroupFlagIconFile(BOOL vip, BOOL preventMsg);
QString GetGroupVipIconFile(DWORD groupId);
QString GetGroupPreventMsgIconFile(DWORD groupId);
// The level's name path ("a", "a-b" or "a-b-c") from "GlobalDataMisc:group-level.xml".
QString GetGroupLevelName(int level);
}  // namespace ZV_API
