#include "groupsession/group_push_codec.h"

#include "shared/base_data.h"

namespace groupsession {

namespace {

constexpr WORD kTaken[] = {0xFF06, 0xFF07, 0xFF08, 0xFF09, 0xFF0A, 0xFF0B, 0xFF0D, 0xFF0E, 0xFF16, 0xFF34,
                           0xFF35, 0xFF36, 0xFF37, 0xFF38, 0xFF39, 0xFF3A, 0xFF3B, 0xFF3C, 0xFF3D, 0xFF3E,
                           0xFF3F, 0xFF40, 0xFF41, 0xFF42, 0xFF43, 0xFF46, 0xFF47, 0xFF48};

}  // namespace

bool IsGroupPush(WORD subCommand) {
  for (const WORD taken : kTaken)
    if (taken == subCommand) return true;
  return false;
}

void GroupPushCodec::optionalText(LPCWSTR name) {
  if (DecodeRemaining() > 0) DecodeStrZ(name, 0);
}

void GroupPushCodec::room() {
  DecodeField(u"dwRoomId", BVT_DWORD);
  DecodeStrZ(u"strRoomName", 0);
}

void GroupPushCodec::operatorRoom() {
  DecodeField(u"dwOperatorId", BVT_DWORD);
  room();
}

void GroupPushCodec::DescribeReply(IBaseData*) {
  switch (m_subCommand) {
    case kGroupMessagePush:
      DecodeField(u"dwRoomId", BVT_DWORD);
      DecodeField(u"cGroupType", BVT_BYTE);
      DecodeField(u"dwGroupInfoSeq", BVT_DWORD);
      DecodeField(u"dwSendUin", BVT_DWORD);
      DecodeField(u"dwMsgSeq", BVT_DWORD);
      DecodeField(u"dwMsgTime", BVT_DWORD);
      DecodeMemCounted(u"bufMsg", 4);
      break;
    case 0xFF07:
    case 0xFF08:
      DecodeField(u"cGroupType", BVT_BYTE);
      DecodeField(u"dwJoinMemUin", BVT_DWORD);
      DecodeField(u"cOpType", BVT_BYTE);
      DecodeField(u"dwAdminUin", BVT_DWORD);
      if (m_subCommand == 0xFF08) DecodeStrZ(u"strExtMsg", 0);
      optionalText(u"strGroupNameEx");
      break;
    case 0xFF09:
      DecodeField(u"cGroupType", BVT_BYTE);
      DecodeField(u"dwJoinMemUin", BVT_DWORD);
      DecodeStrZ(u"strSysMsg", 0);
      break;
    case 0xFF0A:
      DecodeField(u"cGroupType", BVT_BYTE);
      DecodeField(u"dwAdminUin", BVT_DWORD);
      DecodeField(u"cOpType", BVT_BYTE);
      DecodeStrZ(u"strSysMsg", 0);
      optionalText(u"strGroupNameEx");
      break;
    case 0xFF0B:
      DecodeField(u"cGroupType", BVT_BYTE);
      DecodeField(u"cOpType", BVT_BYTE);
      DecodeField(u"dwAdminUin", BVT_DWORD);
      break;
    case 0xFF0D: {
      DecodeField(u"cGroupType", BVT_BYTE);
      DecodeField(u"cOpType", BVT_BYTE);
      const INT64 operation = GetReplyNumber(u"cOpType");
      if (operation == 1 || operation == 4)
        DecodeField(u"dwAdminUin", BVT_DWORD);
      else if (operation == 2 || operation == 3)
        DecodeField(u"dwJoinMemUin", BVT_DWORD);
      DecodeStrZ(u"strExtMsg", 0);
      optionalText(u"strGroupNameEx");
      break;
    }
    case 0xFF0E:
      DecodeField(u"cGroupType", BVT_BYTE);
      DecodeField(u"dwGroupInfoSeq", BVT_DWORD);
      break;
    case 0xFF16:
      DecodeField(u"cGroupType", BVT_BYTE);
      optionalText(u"strGroupNameEx");
      break;
    case 0xFF34:
      room();
      DecodeField(u"dwTeacherUin", BVT_DWORD);
      DecodeStrZ(u"strRoomBoard", 0);
      break;
    case 0xFF35:
    case 0xFF41:
      room();
      DecodeField(u"dwGroupMemUin", BVT_DWORD);
      break;
    case 0xFF36:
      room();
      DecodeField(u"btQuestionType", BVT_BYTE);
      DecodeField(u"dwGroupMemUin", BVT_DWORD);
      DecodeStrZ(u"strQuestion", 0);
      break;
    case 0xFF37:
      operatorRoom();
      DecodeField(u"btUpdownMicType", BVT_BYTE);
      DecodeBeginArray(u"arrayMicOrderUserList", 2, TRUE);
      DecodeArrayMember(u"dwGroupMemUin", BVT_DWORD);
      DecodeEndArray();
      break;
    case 0xFF38:
      room();
      DecodeField(u"dwPreviousRoomId", BVT_DWORD);
      DecodeStrZ(u"strPreviousRoomName", 0);
      DecodeField(u"dwGroupMemUin", BVT_DWORD);
      break;
    case 0xFF39:
      operatorRoom();
      DecodeField(u"btCtlMicOperType", BVT_BYTE);
      DecodeField(u"wCurrentUserSpeakerTime", BVT_WORD);
      break;
    case 0xFF3A:
      room();
      DecodeField(u"dwGroupMemUin", BVT_DWORD);
      DecodeBeginArray(u"arrayMicOrderUserList", 2, TRUE);
      DecodeArrayMember(u"dwGroupMemUin", BVT_DWORD);
      DecodeEndArray();
      break;
    case 0xFF3B:
      operatorRoom();
      DecodeStrZ(u"strRoomBoard", 0);
      break;
    case 0xFF3C:
      operatorRoom();
      break;
    case 0xFF3D:
    case 0xFF3E:
      operatorRoom();
      DecodeField(u"dwGroupMemUin", BVT_DWORD);
      break;
    case 0xFF3F:
      operatorRoom();
      DecodeField(u"btMicMode", BVT_BYTE);
      break;
    case 0xFF40:
      DecodeField(u"dwOperatorId", BVT_DWORD);
      DecodeField(u"dwPreviousRoomId", BVT_DWORD);
      DecodeStrZ(u"strPreviousRoomName", 0);
      room();
      DecodeField(u"dwGroupMemUin", BVT_DWORD);
      break;
    case 0xFF42:
    case 0xFF43:
      operatorRoom();
      DecodeStrZ(u"strRoomBoard", 0);
      DecodeStrZ(u"strPassWord", 0);
      DecodeField(u"btMicMode", BVT_BYTE);
      DecodeField(u"wMicOrderTime", BVT_WORD);
      DecodeField(u"wRoomMaxUserCount", BVT_WORD);
      DecodeField(u"wChatInterval", BVT_WORD);
      break;
    case 0xFF46:
      operatorRoom();
      DecodeField(u"btOnOffFlag", BVT_BYTE);
      DecodeField(u"btVideoWindowType", BVT_BYTE);
      DecodeField(u"wWindowWidth", BVT_WORD);
      DecodeField(u"wWindowHeight", BVT_WORD);
      break;
    case 0xFF47:
      operatorRoom();
      DecodeField(u"btVideoWindowType", BVT_BYTE);
      DecodeField(u"wWindowWidth", BVT_WORD);
      DecodeField(u"wWindowHeight", BVT_WORD);
      break;
    case 0xFF48:
      operatorRoom();
      DecodeField(u"dwTeacherUin", BVT_DWORD);
      DecodeField(u"dwToTeacherUin", BVT_DWORD);
      break;
    default:
      break;
  }
}

}  // namespace groupsession
