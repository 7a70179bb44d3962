// The send routine shared by every group, room and lesson request: completes the request
// data object with the header keys and hands it to the client-server sender.
#pragma once

#include "port/com.h"
#include "shared/service_source.h"

struct IBaseData;
struct IProtocolParseBase;
struct ICSReplySink;

namespace GroupCmd {

inline constexpr WORD kGroupCommand = 18;
inline constexpr WORD kLastLoginTimeCommand = 0x306;
inline constexpr WORD kPopularGroupsCommand = 0x4001;

// Sub-commands of command 18.
enum GroupSubCmd : WORD {
  kModifyGroupInfo = 1,
  kGroupMembers = 2,  // AddGroupMembers ("cGroupMemOpTyp" 1) and DeleteGroupMembers (2)
  kAnswerJoinRequest = 3,
  kSetGroupAdmin = 4,
  kApplyJoinGroup = 5,
  kSendGroupMessage = 6,
  kSetGroupMsgType = 7,
  kGetGroupInfo = 8,
  kGetGroupSummary = 9,
  kGetRecommendGroups = 10,
  kGetGroupInfoSeq = 11,
  kDiscardGroup = 12,
  kGetGroupListInfo = 17,
  kSearchGroups = 21,
  kAdmAddRoom = 32,
  kGetRoomList = 33,
  kUserEnterRoom = 34,
  kAdmAllocateUserToRoom = 35,
  kAdmStartLesson = 36,
  kUserQuestion = 37,
  kJoinLesson = 38,
  kQuitLesson = 39,
  kAdmCtrlMic = 40,
  kUpDownMic = 41,
  kAdmDelRoom = 43,
  kAdmModifyRoom = 44,
  kAdmAllowQuestion = 45,
  kAdmEndQuestion = 46,
  kAdmSetMicMode = 47,
  kAdmEndLesson = 50,
  kQueryRoomLessonInfo = 51,
  kVideoSizeNotify = 53,
  kVideoOnOffNotify = 54,
  kAdmChangeTeacher = 55,
  kAdmTakeOverLesson = 56,
  kNoRequest = 0xFFFF,
};

// Writes "dwBaseGroupId" (= "dwGroupId" when the request holds one), "wCsCmdNo:",
// "wSubCmdNo:", "dwFromUin" (`from`, or the signed-in Uin for 0) and "dwToUin" (`to`, or the
// request's group for 0), then sends it expecting a reply through the sender `services` find.
// True when the sender accepted it.
[[nodiscard]] bool SendCommand(const ServiceSource& services, WORD command, WORD subCommand, IBaseData* request,
                               IProtocolParseBase* packet, ICSReplySink* sink, DWORD from, DWORD to);
// SendCommand with command 18.
[[nodiscard]] bool SendRequest(const ServiceSource& services, WORD subCommand, IBaseData* request,
                               IProtocolParseBase* packet, ICSReplySink* sink, DWORD from = 0, DWORD to = 0);

}  // namespace GroupCmd
