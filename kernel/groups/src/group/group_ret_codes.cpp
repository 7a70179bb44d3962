/*
 * Turns a numeric return code into readable text. A fixed table pairs the known codes with string
 * keys; the lookup walks it, loads the string for the key, and falls back to the code in
 * hexadecimal when the code is unlisted or its string comes back empty, so a caller gets a
 * non-empty text for any code.
 */
#include "kernel/groups/group_ret_codes.h"

#include "storage/config.h"

namespace {

struct CodeKey {
  DWORD code;
  const char16_t* key;
};

// The numbering has gaps, for example between 0x10016 and 0x10020, so a code cannot serve as an
// index. The keys go to LoadStringW as they stand, odd spellings included: changing a letter here
// changes which string is looked up.
constexpr CodeKey kKeys[] = {
    {0x10001, u"RET_SYSTEM_ERR"},
    {0x10002, u"RET_PROTOCOL_ERR"},
    {0x10003, u"RET_DB_ERR"},
    {0x10004, u"RET_RIGHT_ERR"},
    {0x10005, u"RET_NULL_MSG_ERR"},
    {0x10006, u"RET_LACK_OF_GRPUIN"},
    {0x10007, u"RET_FIND_ERROR"},
    {0x10008, u"RET_HAS_EXIST"},
    {0x10009, u"RET_OWNER_EXIT"},
    {0x1000A, u"RET_NOBODY_JOIN"},
    {0x1000B, u"RET_GROUP_FULL"},
    {0x1000C, u"RET_OVER_ADMIN_LIMIT"},
    {0x1000D, u"RET_OVER_CREATE_LIMIT"},
    {0x1000E, u"RET_ERROR_DATA"},
    {0x1000F, u"RET_NO_INVITE_REQUEST"},
    {0x10010, u"RET_NO_JOIN_REQUEST"},
    {0x10011, u"RET_TRANSFER_SELF_ERROR"},
    {0x10012, u"RET_TRANSFER_CREATE_TIME"},
    {0x10013, u"RET_TRANSFER_JOIN_TIME"},
    {0x10014, u"RET_RECEIVER_NOT_EXIST"},
    {0x10015, u"RET_NOT_EXIST"},
    {0x10016, u"RET_TRANSFER_JOIN_LIMIT"},
    {0x10020, u"RET_SETTED_NOT_EXIST"},
    {0x10022, u"RET_CHAT_MSG_INVALID"},
    {0x10023, u"RET_TRANSFER_LEVEL_LIMIT"},
    {0x10024, u"RET_JOIN_INTEGRAL_NOT_ENOUGH"},
    {0x10025, u"RET_GRP_INFO_INVALID"},
    {0x10026, u"RET_JOIN_GRP_PAY_FIRST"},
    {0x10027, u"RET_GRP_CHARGED_KICK_FORBIDEEN"},
    {0x10028, u"RET_GRP_CAHRGED_TRANSFER_FORBIDEEN"},
    {0x10029, u"RET_GRP_CAHRGED_DROP_FORBIDEEN"},
    {0x10030, u"RET_GRP_NAME_IS_EMPTY"},
    {0x10031, u"RET_GRP_PASSWORD_ERROR"},
    {0x10032, u"RET_GRP_MAX_ID_LIMIT"},
    {0x10033, u"RET_GRP_ALL_READY_TEACH"},
    {0x10034, u"RET_GRP_NOT_TEACH"},
    {0x10035, u"RET_GRP_MEMBER_TEACH_STATUS"},
    {0x10036, u"RET_GRP_MIKE_FROBIDDEN"},
    {0x10037, u"RET_GRP_DELETE_ONLY_LEAF"},
    {0x10038, u"RET_GRP_ROOM_CANTOT_DELETE"},
    {0x10039, u"RET_GRP_GET_FORBIDDEN_IN_OWNER"},
    {0x1003A, u"RET_GRP_QUESTION_FORBIDDEN_IN_ORDER"},
    {0x1003B, u"RET_SUB_GROUP_NOT_EXIST"},
    {0x1003C, u"RET_MEMBER_GROUP_NOT_MATCH"},
    {0x1003D, u"RET_GRP_USER_NOT_ORDER_MIKE"},
    {0x1003E, u"RET_GRP_SUB_GROUP_LIMIT"},
    {0x1003F, u"RET_GRP_MEMBER_TEACH_STATUS_1"},
    {0x10040, u"RET_GRP_VEDIO_ALREADY_START"},
    {0x10041, u"RET_GRP_VEDIO_NOT_START"},
    {0x10042, u"RET_GRP_CALLER_NOT_MATCH"},
    {0x10043, u"RET_GRP_TEACHER_EXIST"},
    {0x2080001, u"ALB_RET_NULL"},
    {0x2080002, u"ALB_RET_FULL"},
    {0x2080003, u"ALB_RET_ROOM_NOTEXIST"},
    {0x2080004, u"ALB_RET_AUDIO_NULL"},
    {0x2080005, u"ALB_RET_SEND_FAILED"},
    {0x20800AA, u"ALB_RET_UNKNOW_FAILED"},
};

}  // namespace

QString GetGroupRetCodeText(DWORD code) {
  for (const CodeKey& entry : kKeys) {
    if (entry.code != code) continue;
    const QString text = DOR::LoadStringW(QString::fromUtf16(entry.key));
    if (!text.isEmpty()) return text;
    // No code occurs twice, so searching on after a match without a string would find nothing; the
    // fallback below serves this case too.
    break;
  }
  // Base 16 gives lower-case digits: 0x10021, which the table lacks, becomes "error code=0x10021",
  // and 0x1000A without a string becomes "error code=0x1000a".
  return QStringLiteral("error code=0x%1").arg(code, 0, 16);
}
