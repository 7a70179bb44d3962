// The packet objects of the group, room, lesson, discussion, gift and stock-question
// requests and of the group and room notices: each pairs a request field list (encoding)
// with a reply or notice field list (decoding). Integers and counts are big-endian, texts
// UTF-8 with a 0 terminator.
#pragma once

#include "port/com.h"
#include "port/visibility.h"

struct IProtocolParseBase;

enum class GroupPacket {
  // Command 18.
  ModifyGroupInfo,
  GroupMembers,  // AddGroupMembers and DeleteGroupMembers
  AnswerJoinRequest,
  SetGroupAdmin,
  ApplyJoinGroup,
  SendGroupMessage,
  SetGroupMsgType,
  GetGroupInfo,
  GetGroupSummary,
  GetRecommendGroups,
  GetGroupInfoSeq,
  DiscardGroup,
  GetGroupListInfo,
  SearchGroups,
  GetRoomList,
  AdmAddRoom,
  UserEnterRoom,
  AdmAllocateUserToRoom,
  AdmStartLesson,
  UserQuestion,
  JoinLesson,
  RoomNumber,  // AdmDelRoom, QuitLesson and AdmTakeOverLesson
  AdmCtrlMic,
  UpDownMic,
  AdmModifyRoom,
  MemberQuestion,  // AdmAllowQuestion and AdmEndQuestion
  AdmSetMicMode,
  AdmEndLesson,
  QueryRoomLessonInfo,
  VideoSizeNotify,
  VideoOnOffNotify,
  AdmChangeTeacher,
  // Other commands sent through the group frame.
  UpdateUserLastLoginTime,
  GetPopularGroups,
  GiftSend,
  GiftBalance,
  GiftPage,
  GiftConfig,
  // Command 19, discussions (sub-commands 0 to 4).
  DiscussCreate,
  DiscussMembers,
  DiscussInfo,
  DiscussChange,
  DiscussQuit,
  // Command 0x2460, stock questions (sub-commands 0 to 4).
  QuestionAsk,
  QuestionList,
  QuestionCount,
  QuestionProcess,
  QuestionType,
};

namespace GroupPackets {

// A new packet object with one reference: S_OK, or E_FAIL when none could be made.
[[nodiscard]] ZV_API HRESULT Create(GroupPacket kind, IProtocolParseBase** packet);

// The decoder of a pushed notice body by its command (0xFF06 to 0xFF48, 0xFF28, 0xFF44,
// 0xFF45, 0xFF49, 0xFF4A): S_OK; E_INVALIDARG for a command that has no notice list; E_FAIL
// when none could be made.
[[nodiscard]] ZV_API HRESULT CreateNoticeDecoder(WORD command, IProtocolParseBase** packet);

}  // namespace GroupPackets
