/*
 * Splits the body of a group push into named fields, with the layout chosen by the push's
 * sub-command. IsGroupPush says which sub-commands are taken, and DescribeReply walks the matching
 * layout, using small helpers for the runs of fields that several pushes share. The decode calls
 * consume the body from front to back, so their order is the wire order and moving one shifts the
 * fields behind it.
 */
#include "groupsession/group_push_codec.h"

#include "interfaces/group_notices.h"
#include "shared/base_data.h"

namespace groupsession {

bool IsGroupPush(WORD subCommand) {
  using namespace GroupNotice;
  // Each entry here has a case in DescribeReply. A new sub-command needs both: with the table
  // entry alone it would be accepted but fall to the default case and yield no fields.
  static constexpr WORD kTaken[] = {kGroupMessage,     kMemberJoined,          kMemberLeft,         kJoinRequest,
                                    kJoinAnswered,     kAdminOrCreatorChanged, kMemberAction,       kInfoChanged,
                                    kGroupCreated,     kLessonStarted,         kMemberJoinedLesson, kQuestionAsked,
                                    kMicGrabbedOrLeft, kMemberEnteredRoom,     kMicControlled,      kMicTurnPassed,
                                    kLessonEnded,      kRoomDeleted,           kQuestionAllowed,    kQuestionEnded,
                                    kMicModeSet,       kMemberAllocated,       kMemberQuitLesson,   kRoomAdded,
                                    kRoomModified,     kVideoSwitched,         kVideoResized,       kTeacherChanged};
  for (const WORD taken : kTaken)
    if (taken == subCommand) return true;
  return false;
}

void GroupPushCodec::OptionalText(LPCWSTR name) {
  // The text may be absent from the end of the body. The test just asks whether bytes are left, so
  // this works for the last field of a layout and not for one in the middle.
  if (DecodeRemaining() > 0) DecodeStrZ(name, 0);
}

void GroupPushCodec::Room() {
  DecodeField(u"dwRoomId", BVT_DWORD);
  DecodeStrZ(u"strRoomName", 0);
}

void GroupPushCodec::OperatorRoom() {
  DecodeField(u"dwOperatorId", BVT_DWORD);
  Room();
}

// Uses field names of its own, so that a push can carry this room and the one from Room() in the
// same record.
void GroupPushCodec::PreviousRoom() {
  DecodeField(u"dwPreviousRoomId", BVT_DWORD);
  DecodeStrZ(u"strPreviousRoomName", 0);
}

void GroupPushCodec::MicOrder() {
  DecodeBeginArray(u"arrayMicOrderUserList", 2, TRUE);
  DecodeArrayMember(u"dwGroupMemUin", BVT_DWORD);
  DecodeEndArray();
}

void GroupPushCodec::VideoWindow() {
  DecodeField(u"btVideoWindowType", BVT_BYTE);
  DecodeField(u"wWindowWidth", BVT_WORD);
  DecodeField(u"wWindowHeight", BVT_WORD);
}

void GroupPushCodec::DescribeReply(IBaseData*) {
  switch (m_subCommand) {
    case GroupNotice::kGroupMessage:
      DecodeField(u"dwRoomId", BVT_DWORD);
      DecodeField(u"cGroupType", BVT_BYTE);
      DecodeField(u"dwGroupInfoSeq", BVT_DWORD);
      DecodeField(u"dwSendUin", BVT_DWORD);
      DecodeField(u"dwMsgSeq", BVT_DWORD);
      DecodeField(u"dwMsgTime", BVT_DWORD);
      // The message stays a block of bytes here; this codec separates just the fields in front of
      // it.
      DecodeMemCounted(u"bufMsg", 4);
      break;
    case GroupNotice::kMemberJoined:
    case GroupNotice::kMemberLeft:
      DecodeField(u"cGroupType", BVT_BYTE);
      DecodeField(u"dwJoinMemUin", BVT_DWORD);
      DecodeField(u"cOpType", BVT_BYTE);
      DecodeField(u"dwAdminUin", BVT_DWORD);
      // Only the "left" push carries this text. Reading it for a join would take the group name's
      // bytes, and leaving it out for a leave would put this text into strGroupNameEx.
      if (m_subCommand == GroupNotice::kMemberLeft) DecodeStrZ(u"strExtMsg", 0);
      OptionalText(u"strGroupNameEx");
      break;
    case GroupNotice::kJoinRequest:
      DecodeField(u"cGroupType", BVT_BYTE);
      DecodeField(u"dwJoinMemUin", BVT_DWORD);
      DecodeStrZ(u"strSysMsg", 0);
      break;
    case GroupNotice::kJoinAnswered:
      DecodeField(u"cGroupType", BVT_BYTE);
      // Here the administrator comes before the operation byte, the reverse of the order in
      // kAdminOrCreatorChanged, so the two cases cannot be merged.
      DecodeField(u"dwAdminUin", BVT_DWORD);
      DecodeField(u"cOpType", BVT_BYTE);
      DecodeStrZ(u"strSysMsg", 0);
      OptionalText(u"strGroupNameEx");
      break;
    case GroupNotice::kAdminOrCreatorChanged:
      DecodeField(u"cGroupType", BVT_BYTE);
      DecodeField(u"cOpType", BVT_BYTE);
      DecodeField(u"dwAdminUin", BVT_DWORD);
      break;
    case GroupNotice::kMemberAction: {
      DecodeField(u"cGroupType", BVT_BYTE);
      DecodeField(u"cOpType", BVT_BYTE);
      // The byte just decoded is read back, because it decides which number follows: 1 or 4 brings
      // dwAdminUin, 2 or 3 brings dwJoinMemUin. With another value, such as 5, no number is read
      // and strExtMsg follows directly.
      const INT64 operation = GetReplyNumber(u"cOpType");
      if (operation == 1 || operation == 4)
        DecodeField(u"dwAdminUin", BVT_DWORD);
      else if (operation == 2 || operation == 3)
        DecodeField(u"dwJoinMemUin", BVT_DWORD);
      DecodeStrZ(u"strExtMsg", 0);
      OptionalText(u"strGroupNameEx");
      break;
    }
    case GroupNotice::kInfoChanged:
      DecodeField(u"cGroupType", BVT_BYTE);
      DecodeField(u"dwGroupInfoSeq", BVT_DWORD);
      break;
    case GroupNotice::kGroupCreated:
      DecodeField(u"cGroupType", BVT_BYTE);
      OptionalText(u"strGroupNameEx");
      break;
    case GroupNotice::kLessonStarted:
      Room();
      DecodeField(u"dwTeacherUin", BVT_DWORD);
      DecodeStrZ(u"strRoomBoard", 0);
      break;
    case GroupNotice::kMemberJoinedLesson:
    case GroupNotice::kMemberQuitLesson:
      Room();
      DecodeField(u"dwGroupMemUin", BVT_DWORD);
      break;
    case GroupNotice::kQuestionAsked:
      Room();
      DecodeField(u"btQuestionType", BVT_BYTE);
      DecodeField(u"dwGroupMemUin", BVT_DWORD);
      DecodeStrZ(u"strQuestion", 0);
      break;
    case GroupNotice::kMicGrabbedOrLeft:
      OperatorRoom();
      DecodeField(u"btUpdownMicType", BVT_BYTE);
      MicOrder();
      break;
    case GroupNotice::kMemberEnteredRoom:
      // The new room comes first and the previous one second; kMemberAllocated has them the other
      // way round.
      Room();
      PreviousRoom();
      DecodeField(u"dwGroupMemUin", BVT_DWORD);
      break;
    case GroupNotice::kMicControlled:
      OperatorRoom();
      DecodeField(u"btCtlMicOperType", BVT_BYTE);
      DecodeField(u"wCurrentUserSpeakerTime", BVT_WORD);
      break;
    case GroupNotice::kMicTurnPassed:
      Room();
      DecodeField(u"dwGroupMemUin", BVT_DWORD);
      MicOrder();
      break;
    case GroupNotice::kLessonEnded:
      OperatorRoom();
      DecodeStrZ(u"strRoomBoard", 0);
      break;
    case GroupNotice::kRoomDeleted:
      OperatorRoom();
      break;
    case GroupNotice::kQuestionAllowed:
    case GroupNotice::kQuestionEnded:
      OperatorRoom();
      DecodeField(u"dwGroupMemUin", BVT_DWORD);
      break;
    case GroupNotice::kMicModeSet:
      OperatorRoom();
      DecodeField(u"btMicMode", BVT_BYTE);
      break;
    case GroupNotice::kMemberAllocated:
      // OperatorRoom() does not fit here, since the previous room stands between the operator and
      // the new room.
      DecodeField(u"dwOperatorId", BVT_DWORD);
      PreviousRoom();
      Room();
      DecodeField(u"dwGroupMemUin", BVT_DWORD);
      break;
    case GroupNotice::kRoomAdded:
    case GroupNotice::kRoomModified:
      OperatorRoom();
      DecodeStrZ(u"strRoomBoard", 0);
      DecodeStrZ(u"strPassWord", 0);
      DecodeField(u"btMicMode", BVT_BYTE);
      DecodeField(u"wMicOrderTime", BVT_WORD);
      DecodeField(u"wRoomMaxUserCount", BVT_WORD);
      DecodeField(u"wChatInterval", BVT_WORD);
      break;
    case GroupNotice::kVideoSwitched:
      OperatorRoom();
      // The switch byte precedes the window fields; kVideoResized has the same layout without it.
      DecodeField(u"btOnOffFlag", BVT_BYTE);
      VideoWindow();
      break;
    case GroupNotice::kVideoResized:
      OperatorRoom();
      VideoWindow();
      break;
    case GroupNotice::kTeacherChanged:
      OperatorRoom();
      DecodeField(u"dwTeacherUin", BVT_DWORD);
      DecodeField(u"dwToTeacherUin", BVT_DWORD);
      break;
    // An unlisted sub-command decodes nothing, so the record gets no fields from this method.
    default:
      break;
  }
}

}  // namespace groupsession
