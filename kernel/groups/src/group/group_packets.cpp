// The field lists of the group, room, lesson, discussion, gift and stock-question requests
// and of the pushed notices, in wire order.
#include "kernel/groups/group_packets.h"

#include "group/field_list.h"
#include "interfaces/group_notices.h"

namespace groups {
namespace {

using namespace fields;

// Shared lists.
constexpr FieldList kEmpty{};  // an empty body
// The request side of three notice decoders in NoticeListsOf, where the other notices have kEmpty.
// It holds one operation, so it is not an empty list and does not describe an empty body.
constexpr FieldOp kNeverSent[] = {NeverSent()};
// Every reply list here opens with these two fields. No StopOnFailure is needed in this one
// because nothing follows the message.
constexpr FieldOp kResultReply[] = {Dword(u"dwRetCode"), Text(u"strRetMsg")};
// Serves both the RoomNumber and QueryRoomLessonInfo packets, which differ only in their reply
// lists. A field added here would change both requests.
constexpr FieldOp kRoomNumberRequest[] = {Dword(u"dwRoomId")};

// Command 18.
constexpr FieldOp kModifyGroupInfoRequest[] = {
    Dword(u"dwGroupFace"),  Dword(u"dwGroupOption"), Dword(u"dwGroupFlag"),    Dword(u"dwGroupFlagMask"),
    Dword(u"dwGroupClass"), Text(u"strGroupName"),   Text(u"strGroupJianjie"), Text(u"strGroupGonggao")};
// The operation byte comes first, so one layout can carry different member operations. Values
// opens the array, DwordElement describes one entry and End closes it; the three belong together,
// and anything placed after End would be outside the array.
constexpr FieldOp kMemberBatchRequest[] = {Byte(u"cGroupMemOpTyp"), Text(u"strGroupMemMsg"),
                                           Values(u"arrayGroupMemIDList"), DwordElement(), End()};
// Reuses the operation field of kMemberBatchRequest but carries a single uin instead of an array.
// The uin goes before the text here, whereas the batch puts its ids after it, so the two lists
// can't be merged.
constexpr FieldOp kAnswerJoinRequest[] = {Byte(u"cGroupMemOpTyp"), Dword(u"dwRequestUin"), Text(u"strGroupMemMsg")};
// The ids travel as an array even though CGroup::SetGroupAdmin takes one uin, so a single
// appointment is an array with one element.
constexpr FieldOp kSetGroupAdminRequest[] = {Byte(u"cGroupAdmOpTyp"), Values(u"arrayGroupAdmIDList"), DwordElement(),
                                             End()};
constexpr FieldOp kApplyJoinGroupRequest[] = {Text(u"strGroupJoinMsg")};
// The second argument of Bytes differs between lists: 2 here, 1 for btCookie and 4 for bufMsg in
// kGroupMessageNotice. It is part of the layout and must be kept when a field is copied.
constexpr FieldOp kSendGroupMessageRequest[] = {Bytes(u"bufGroupMsg", 2)};
constexpr FieldOp kSetGroupMsgTypeRequest[] = {Byte(u"cGroupMsgType")};
// StopOnFailure stands right after the result pair, so the group fields are expected only from a
// successful reply. The member records between Objects and End come last. Widths follow the
// operation and not the name's prefix: cGroupMemFlag is a Dword here but a Byte in
// kDiscussInfoReply.
constexpr FieldOp kGetGroupInfoReply[] = {Dword(u"dwRetCode"),
                                          Text(u"strRetMsg"),
                                          StopOnFailure(),
                                          Dword(u"dwGroupId"),
                                          Dword(u"dwGroupFlag"),
                                          Dword(u"dwGroupOption"),
                                          Dword(u"dwGroupInfoSeq"),
                                          Dword(u"dwGroupClass"),
                                          Text(u"strGroupName"),
                                          Dword(u"dwGroupFace"),
                                          Dword(u"dwGroupFaceCust"),
                                          Text(u"strGroupJianjie"),
                                          Text(u"strGroupGonggao"),
                                          Dword(u"dwCreatTime"),
                                          Bytes(u"CS_bufCookie", 2),
                                          Objects(u"arrayGroupMemList"),
                                          Dword(u"dwGroupMemUin"),
                                          Dword(u"cGroupMemFlag"),
                                          Dword(u"dwGroupMemLessonStatus"),
                                          Dword(u"dwGroupMemRoomId"),
                                          End()};
// Not a prefix of kGetGroupInfoReply. The two agree up to dwGroupOption, then this one has
// dwGroupOwnerUin where the full reply has dwGroupInfoSeq, and it ends without creation time,
// cookie or members.
constexpr FieldOp kGetGroupSummaryReply[] = {
    Dword(u"dwRetCode"),   Text(u"strRetMsg"),      StopOnFailure(),           Dword(u"dwGroupId"),
    Dword(u"dwGroupFlag"), Dword(u"dwGroupOption"), Dword(u"dwGroupOwnerUin"), Dword(u"dwGroupClass"),
    Text(u"strGroupName"), Dword(u"dwGroupFace"),   Dword(u"dwGroupFaceCust"), Text(u"strGroupJianjie")};
constexpr FieldOp kGetRecommendGroupsRequest[] = {Byte(u"cRecommendType"), Word(u"wRecommendNum")};
// Shared by the recommendation and search packets, so a layout change reaches both. The array
// holds bare numbers, not records; details for such numbers have their own packet,
// GetGroupListInfo.
constexpr FieldOp kGroupNumberListReply[] = {Dword(u"dwRetCode"), Text(u"strRetMsg"), StopOnFailure(),
                                             Values(u"arrRetW"),  DwordElement(),     End()};
// There is no StopOnFailure before dwGroupInfoSeq, so this list does not make the sequence number
// depend on the return code. Code that uses it should check dwRetCode first.
constexpr FieldOp kGetGroupInfoSeqReply[] = {Dword(u"dwRetCode"), Text(u"strRetMsg"), Dword(u"dwGroupInfoSeq")};
constexpr FieldOp kDiscardGroupRequest[] = {Text(u"CSGROUP_strGroupDiscardMsg")};
// arrayGroupMemList is an array of plain Dwords here, while kGetGroupInfoReply uses the same name
// for an array of records. Code that reads the array has to know which packet it came from.
constexpr FieldOp kGetGroupListInfoRequest[] = {Values(u"arrayGroupMemList"), DwordElement(), End()};
// Each record carries its own dwGroupId, so entries can be matched by number instead of by their
// place in the request. The fields are ordered differently from kGetGroupSummaryReply; for
// example, the name comes second here and the flag last.
constexpr FieldOp kGetGroupListInfoReply[] = {
    Dword(u"dwRetCode"),      Text(u"strRetMsg"),        StopOnFailure(),       Objects(u"arrRetW"),
    Dword(u"dwGroupId"),      Text(u"strGroupName"),     Dword(u"dwGroupFace"), Dword(u"dwGroupFaceCust"),
    Word(u"wGroupMemberNum"), Dword(u"dwGroupClass"),    Dword(u"dwCreatTime"), Text(u"strGroupJianjie"),
    Dword(u"dwGroupOption"),  Dword(u"dwGroupOwnerUin"), Dword(u"dwGroupFlag"), End()};
// The keys are text, so the array uses TextElement where the other Values arrays use DwordElement.
// The wanted count and class come before it.
constexpr FieldOp kSearchGroupsRequest[] = {Word(u"wWantedNum"), Dword(u"dwGroupClass"), Values(u"arrKeys"),
                                            TextElement(), End()};
// The sequence number belongs to the list as a whole and so stands before Objects; the fields from
// dwRoomId to wRoomUserCount repeat for each room.
constexpr FieldOp kGetRoomListReply[] = {Dword(u"dwRetCode"),
                                         Text(u"strRetMsg"),
                                         StopOnFailure(),
                                         Dword(u"dwGroupRoomInfo_Seq"),
                                         Objects(u"arrayGroupRoomList"),
                                         Dword(u"dwRoomId"),
                                         Text(u"strRoomName"),
                                         Text(u"strPassWord"),
                                         Text(u"strRoomBoard"),
                                         Word(u"wMicOrderTime"),
                                         Word(u"wRoomMaxUserCount"),
                                         Word(u"wChatInterval"),
                                         Word(u"wRoomUserCount"),
                                         End()};

// Rooms and lessons (command 18).
constexpr FieldOp kAdmAddRoomRequest[] = {Dword(u"dwParentRoomId"), Text(u"strRoomName"),   Text(u"strPassWord"),
                                          Text(u"strRoomBoard"),    Word(u"wMicOrderTime"), Word(u"wRoomMaxUserCount"),
                                          Word(u"wChatInterval")};
// The new room's number is the only payload, and StopOnFailure keeps a failed reply from being
// expected to hold one.
constexpr FieldOp kAdmAddRoomReply[] = {Dword(u"dwRetCode"), Text(u"strRetMsg"), StopOnFailure(), Dword(u"dwRoomId")};
constexpr FieldOp kUserEnterRoomRequest[] = {Dword(u"dwRoomId"), Text(u"strPassWord")};
// The order is previous room, destination, member. kAllocationNotice also puts the previous room
// first, but kRoomEntryNotice puts the current room first.
constexpr FieldOp kAllocateUserRequest[] = {Dword(u"dwPreviousRoomId"), Dword(u"dwDestRoomId"),
                                            Dword(u"dwGroupMemUin")};
// dwClientIP and btClientNetType are not parameters of CGroup::AdmStartLesson, so whatever fills
// this request has to obtain them elsewhere. The board text sits between the room number and the
// address.
constexpr FieldOp kAdmStartLessonRequest[] = {Dword(u"dwRoomId"), Text(u"strRoomBoard"), Dword(u"dwClientIP"),
                                              Byte(u"btClientNetType")};
// Starting and joining a lesson both end in this reply. A successful answer is an array of server
// records, each with its own type, protocol, address and port, so a reader has to allow for
// several entries or none.
constexpr FieldOp kLessonServersReply[] = {Dword(u"dwRetCode"),         Text(u"strRetMsg"),    StopOnFailure(),
                                           Objects(u"arrayServerList"), Byte(u"btServerType"), Byte(u"btProtocolType"),
                                           Dword(u"dwServerIP"),        Word(u"wServerPort"),  End()};
constexpr FieldOp kUserQuestionRequest[] = {Dword(u"dwRoomId"), Byte(u"btQuestionType"), Text(u"strQuestion")};
// Matches kAdmStartLessonRequest without the board text. The address and network type have to be
// supplied here too, as CGroup::JoinLesson takes only the room and a callback.
constexpr FieldOp kJoinLessonRequest[] = {Dword(u"dwRoomId"), Dword(u"dwClientIP"), Byte(u"btClientNetType")};
constexpr FieldOp kAdmCtrlMicRequest[] = {Dword(u"dwRoomId"), Byte(u"btCtlMicOperType")};
// The speaker time follows the message with no StopOnFailure between them, so it is part of the
// layout whatever the return code says.
constexpr FieldOp kAdmCtrlMicReply[] = {Dword(u"dwRetCode"), Text(u"strRetMsg"), Word(u"wCurrentUserSpeakerTime")};
constexpr FieldOp kUpDownMicRequest[] = {Dword(u"dwRoomId"), Byte(u"btUpdownMicType")};
// Success brings back the whole microphone queue as one-field records. They are Objects and not
// Values, so each uin is reached by name inside its record.
constexpr FieldOp kUpDownMicReply[] = {Dword(u"dwRetCode"),     Text(u"strRetMsg"),
                                       StopOnFailure(),         Objects(u"arrayMicOrderUserList"),
                                       Dword(u"dwGroupMemUin"), End()};
// Close to kAdmAddRoomRequest but not interchangeable with it: the first number is the room itself
// and not its parent, and the last Word is wRoomReserve where the other has wChatInterval.
constexpr FieldOp kAdmModifyRoomRequest[] = {Dword(u"dwRoomId"),    Text(u"strRoomName"),   Text(u"strPassWord"),
                                             Text(u"strRoomBoard"), Word(u"wMicOrderTime"), Word(u"wRoomMaxUserCount"),
                                             Word(u"wRoomReserve")};
// Backs the MemberQuestion packet. The room goes first, although AdmAllowQuestion and
// AdmEndQuestion on CGroup take the member first.
constexpr FieldOp kMemberQuestionRequest[] = {Dword(u"dwRoomId"), Dword(u"dwGroupMemUin")};
constexpr FieldOp kAdmSetMicModeRequest[] = {Dword(u"dwRoomId"), Byte(u"btMicMode")};
constexpr FieldOp kAdmEndLessonRequest[] = {Dword(u"dwRoomId"), Text(u"strRoomBoard")};
// Two arrays sit inside one flat reply. The End after the first returns to the outer record, so
// the speaker time, video flag and window size belong to the room and not to a queue entry. Both
// arrays use dwGroupMemUin, which stays unambiguous only because each record has its own scope.
// Moving either End would shift every field after it.
constexpr FieldOp kQueryRoomLessonInfoReply[] = {Dword(u"dwRetCode"),
                                                 Text(u"strRetMsg"),
                                                 StopOnFailure(),
                                                 Text(u"strRoomBoard"),
                                                 Byte(u"btMicMode"),
                                                 Byte(u"btMicStatus"),
                                                 Word(u"wMicOrderTime"),
                                                 Word(u"wRoomMaxUserCount"),
                                                 Word(u"wChatInterval"),
                                                 Byte(u"btTeachingFlag"),
                                                 Dword(u"dwTeacherUin"),
                                                 Objects(u"arrayMicOrderUserList"),
                                                 Dword(u"dwGroupMemUin"),
                                                 End(),
                                                 Word(u"wCurrentUserSpeakerTime"),
                                                 Byte(u"btVideoOnOffFlag"),
                                                 Word(u"wWindowWidth"),
                                                 Word(u"wWindowHeight"),
                                                 Objects(u"arrayRoomUserList"),
                                                 Dword(u"dwGroupMemUin"),
                                                 Dword(u"dwRoomUserRole"),
                                                 Dword(u"dwRoomUserStatus"),
                                                 End()};
constexpr FieldOp kVideoSizeRequest[] = {Dword(u"dwRoomId"), Byte(u"btVideoWindowType"), Word(u"wWindowWidth"),
                                         Word(u"wWindowHeight")};
// The on/off byte sits between the room and the window type, so this is not kVideoSizeRequest with
// a field appended.
constexpr FieldOp kVideoOnOffRequest[] = {Dword(u"dwRoomId"), Byte(u"btOnOffFlag"), Byte(u"btVideoWindowType"),
                                          Word(u"wWindowWidth"), Word(u"wWindowHeight")};
// The present teacher goes before the new one, in the same order as the parameters of
// CGroup::AdmChangeTeacher. All three are Dwords, so a swap shows up only in the result.
constexpr FieldOp kChangeTeacherRequest[] = {Dword(u"dwRoomId"), Dword(u"dwTeacherUin"), Dword(u"dwToTeacherUin")};

// Other requests sent through the group frame.
constexpr FieldOp kLastLoginTimeRequest[] = {Values(u"arrayGroupMemIDList"), DwordElement(), End()};
// Each record pairs a uin with its time, so a caller can match answers by uin and need not rely on
// the order in which it sent the ids.
constexpr FieldOp kLastLoginTimeReply[] = {Dword(u"dwRetCode"),
                                           Text(u"strRetMsg"),
                                           StopOnFailure(),
                                           Objects(u"arrMemLastLoginTimeList"),
                                           Dword(u"dwGroupMemUin"),
                                           Dword(u"dwMemLastLoginTime"),
                                           End()};
constexpr FieldOp kPopularGroupsRequest[] = {Byte(u"cPopularityType"), Word(u"wPopularityPerPage"),
                                             Word(u"wPopularityNumPage")};
// Carries a total ahead of the page of numbers, and its array is declared with an extra argument
// of 4 that kGroupNumberListReply lacks. For both reasons the two lists stay separate despite
// sharing the name arrRetW.
constexpr FieldOp kPopularGroupsReply[] = {Dword(u"dwRetCode"),
                                           Text(u"strRetMsg"),
                                           StopOnFailure(),
                                           Dword(u"dwTotalNumber"),
                                           Values(u"arrRetW", 4),
                                           DwordElement(),
                                           End()};
constexpr FieldOp kGiftSendRequest[] = {Dword(u"dwGroupId"), Dword(u"dwRoomId"), Dword(u"dwGiftId"),
                                        Word(u"wGiftCount")};
// Answers both GiftSend and GiftBalance, so sending a gift also returns dwZVMoney and needs no
// second request for it.
constexpr FieldOp kGiftBalanceReply[] = {Dword(u"dwRetCode"), Text(u"strRetMsg"), StopOnFailure(), Dword(u"dwZVMoney")};
constexpr FieldOp kGiftPageRequest[] = {Byte(u"btGiftNetType"), Text(u"bsTicket"), Dword(u"dwGroupId")};
constexpr FieldOp kGiftPageReply[] = {Dword(u"dwRetCode"), Text(u"strRetMsg"), StopOnFailure(), Text(u"bsGiftNetUrl")};
constexpr FieldOp kGiftConfigRequest[] = {Dword(u"dwConfigFileVer")};
// The request sends a configuration version and the reply returns one under the same name,
// dwConfigFileVer, so the two must be kept apart when both are at hand. The flag comes before the
// version and the address text.
constexpr FieldOp kGiftConfigReply[] = {Dword(u"dwRetCode"),    Text(u"strRetMsg"),        StopOnFailure(),
                                        Byte(u"btNeedGetFlag"), Dword(u"dwConfigFileVer"), Text(u"bsConfigFileUrl")};

// Discussions (command 19).
constexpr FieldOp kDiscussCreateRequest[] = {Text(u"strDiscussName")};
// dwDiscussId is listed without a StopOnFailure, so the return code has to be checked before the
// number is used.
constexpr FieldOp kDiscussCreateReply[] = {Dword(u"dwRetCode"), Text(u"strRetMsg"), Dword(u"dwDiscussId")};
// Unlike kMemberBatchRequest, the members are records: each uin travels with a relation byte and a
// group number. The array name is the same in both, but an array of plain Dwords does not fit this
// layout.
constexpr FieldOp kDiscussMemberRequest[] = {Byte(u"cGroupMemOpTyp"), Objects(u"arrayGroupMemIDList"),
                                             Dword(u"dwGroupMemUin"), Byte(u"cBuddyRelation"),
                                             Dword(u"dwGroupId"),     End()};
// The discussion's flag and name come before the member array. Each member has just a uin and a
// one-byte flag, a shorter record than in kGetGroupInfoReply.
constexpr FieldOp kDiscussInfoReply[] = {
    Dword(u"dwRetCode"),     Text(u"strRetMsg"),      StopOnFailure(),
    Dword(u"dwDiscussFlag"), Text(u"strDiscussName"), Objects(u"arrayGroupMemList"),
    Dword(u"dwGroupMemUin"), Byte(u"cGroupMemFlag"),  End()};
// The flag is followed by its mask, as dwGroupFlag is in kModifyGroupInfoRequest. The name has no
// condition in front of it, so it is part of the request even when only flags change.
constexpr FieldOp kDiscussChangeRequest[] = {Dword(u"dwDiscussFlag"), Dword(u"dwDiscussFlagMask"),
                                             Text(u"strDiscussName")};

// Stock questions (command 0x2460).
constexpr FieldOp kQuestionAskRequest[] = {
    Byte(u"btStockQuestType"), Text(u"strStockCode"),     Text(u"strStockName"),   Text(u"strQuestionDesc"),
    Byte(u"btAppointAdmFlag"), Dword(u"dwAppointAdmUin"), Byte(u"btNeedReadFlag"), Byte(u"btPriorityFlag"),
    Byte(u"btAskType"),        Dword(u"dwAskCost")};
// dwQuestIndex identifies the new question; kQuestionProcessRequest later sends it back together
// with the asker's uin.
constexpr FieldOp kQuestionAskReply[] = {Dword(u"dwRetCode"), Text(u"strRetMsg"), StopOnFailure(),
                                         Dword(u"dwQuestIndex")};
// The cookie is declared with the same size argument, 1, as in kQuestionListReply. The two must
// change together if the cookie of one reply is to go into the next request.
constexpr FieldOp kQuestionListRequest[] = {Byte(u"btIdentityType"), Bytes(u"btCookie", 1)};
// The cookie precedes the array and belongs to the whole answer. Records start with the index and
// then the asker, the reverse of kNewQuestionNotice, and put the read and priority flags before
// the appointment pair. A record and a notice therefore can't share one list, though many field
// names match.
constexpr FieldOp kQuestionListReply[] = {Dword(u"dwRetCode"),
                                          Text(u"strRetMsg"),
                                          StopOnFailure(),
                                          Bytes(u"btCookie", 1),
                                          Objects(u"arrayQuestionList"),
                                          Dword(u"dwQuestIndex"),
                                          Dword(u"dwAskerUin"),
                                          Byte(u"btStockQuestType"),
                                          Text(u"strStockCode"),
                                          Text(u"strStockName"),
                                          Text(u"strQuestionDesc"),
                                          Byte(u"btNeedReadFlag"),
                                          Byte(u"btPriorityFlag"),
                                          Byte(u"btAppointAdmFlag"),
                                          Dword(u"dwAppointAdmUin"),
                                          Byte(u"btProcessFlg"),
                                          Text(u"strProcessDesc"),
                                          Dword(u"dwProcessUin"),
                                          Dword(u"dwQuestionGroupId"),
                                          Dword(u"dwAskCost"),
                                          Dword(u"dwProcessTime"),
                                          End()};
// Two sections of the same shape, one for the user and one for the administrator. Each total must
// be read before the IfNonZero that tests it: with dwUserQuestionTotalCount at 0, no user group
// array is expected. The condition names its field by string, so renaming one without the other
// still compiles.
constexpr FieldOp kQuestionCountReply[] = {Dword(u"dwRetCode"),
                                           Text(u"strRetMsg"),
                                           StopOnFailure(),
                                           Byte(u"btUserFlag"),
                                           Dword(u"dwUserQuestionTotalCount"),
                                           IfNonZero(u"dwUserQuestionTotalCount"),
                                           Objects(u"arrayUserGroupList"),
                                           Dword(u"dwGroupId"),
                                           Dword(u"dwQuestionCount"),
                                           End(),
                                           Byte(u"btAdmFlag"),
                                           Dword(u"dwAdmQuestionTotalCount"),
                                           IfNonZero(u"dwAdmQuestionTotalCount"),
                                           Objects(u"arrayAdmGroupList"),
                                           Dword(u"dwGroupId"),
                                           Dword(u"dwQuestionCount"),
                                           End()};
// The index goes with the asker's uin, and the outcome byte comes before its text.
// kProcessedQuestionNotice repeats the index, outcome and text but has the processor's uin in
// place of the asker's.
constexpr FieldOp kQuestionProcessRequest[] = {Dword(u"dwQuestIndex"), Dword(u"dwAskerUin"), Byte(u"btProcessFlg"),
                                               Text(u"strProcessDesc")};
constexpr FieldOp kQuestionProcessReply[] = {Dword(u"dwRetCode"), Text(u"strRetMsg"), StopOnFailure(),
                                             Dword(u"dwProcessTime")};
constexpr FieldOp kQuestionTypeRequest[] = {Byte(u"btQuestType")};

// Notice bodies.
constexpr FieldOp kGroupMessageNotice[] = {Dword(u"dwRoomId"),  Byte(u"cGroupType"), Dword(u"dwGroupInfoSeq"),
                                           Dword(u"dwSendUin"), Dword(u"dwMsgSeq"),  Dword(u"dwMsgTime"),
                                           Bytes(u"bufMsg", 4)};
// The name at the end is optional. The fixed part is 1 + 4 + 1 + 4 = 10 bytes, so a body that ends
// there is complete, and IfMoreBytes lets a longer one add the name. The optional field has to
// stay last, because leftover bytes are its only sign.
constexpr FieldOp kMemberOpNotice[] = {Byte(u"cGroupType"),  Dword(u"dwJoinMemUin"), Byte(u"cOpType"),
                                       Dword(u"dwAdminUin"), IfMoreBytes(),          Text(u"strGroupNameEx")};
// kMemberOpNotice with strExtMsg added before the optional name. The text is not optional, so
// using this list for a notice without it would take the group name for the message.
constexpr FieldOp kMemberOpMsgNotice[] = {Byte(u"cGroupType"),    Dword(u"dwJoinMemUin"), Byte(u"cOpType"),
                                          Dword(u"dwAdminUin"),   Text(u"strExtMsg"),     IfMoreBytes(),
                                          Text(u"strGroupNameEx")};
constexpr FieldOp kMemberTextNotice[] = {Byte(u"cGroupType"), Dword(u"dwJoinMemUin"), Text(u"strSysMsg")};
// Places the administrator before the operation byte, while kAdminOpNotice has them the other way
// round. The message is required and only the group name may be absent.
constexpr FieldOp kAdminTextNotice[] = {Byte(u"cGroupType"), Dword(u"dwAdminUin"), Byte(u"cOpType"),
                                        Text(u"strSysMsg"),  IfMoreBytes(),        Text(u"strGroupNameEx")};
// A fixed body of 1 + 1 + 4 = 6 bytes with no optional name at its end.
constexpr FieldOp kAdminOpNotice[] = {Byte(u"cGroupType"), Byte(u"cOpType"), Dword(u"dwAdminUin")};
// Bit n stands for cOpType n, so this mask is 2 + 16 = 0x12 and covers types 1 and 4.
constexpr DWORD kAdminOps = (1u << 1) | (1u << 4);
// Covers types 2 and 3, as 4 + 8 = 0x0C. It shares no bit with kAdminOps, so one operation never
// selects both uins.
constexpr DWORD kMemberOps = (1u << 2) | (1u << 3);
// cOpType has to come before the conditions that test it. Type 4 is in kAdminOps, so dwAdminUin is
// due; type 2 is in kMemberOps, so dwJoinMemUin is due instead. Type 5 is in neither mask, and
// strExtMsg then follows the operation byte directly. Code that reads the result must check
// cOpType before it asks for either uin.
constexpr FieldOp kOpChoiceNotice[] = {Byte(u"cGroupType"),
                                       Byte(u"cOpType"),
                                       IfOneOf(u"cOpType", kAdminOps),
                                       Dword(u"dwAdminUin"),
                                       IfOneOf(u"cOpType", kMemberOps),
                                       Dword(u"dwJoinMemUin"),
                                       Text(u"strExtMsg"),
                                       IfMoreBytes(),
                                       Text(u"strGroupNameEx")};
constexpr FieldOp kInfoSeqNotice[] = {Byte(u"cGroupType"), Dword(u"dwGroupInfoSeq")};
// One byte is already a complete body; the name is read only when something follows cGroupType.
constexpr FieldOp kGroupNameNotice[] = {Byte(u"cGroupType"), IfMoreBytes(), Text(u"strGroupNameEx")};
// Starts with the room, not with an operator as kLessonEndNotice does. The start and end of a
// lesson therefore need separate lists.
constexpr FieldOp kLessonStartNotice[] = {Dword(u"dwRoomId"), Text(u"strRoomName"), Dword(u"dwTeacherUin"),
                                          Text(u"strRoomBoard")};
// Joining and quitting share this layout, which has no field to tell them apart. Only the command
// number does, so it has to be kept with the decoded notice.
constexpr FieldOp kLessonMemberNotice[] = {Dword(u"dwRoomId"), Text(u"strRoomName"), Dword(u"dwGroupMemUin")};
constexpr FieldOp kQuestionNotice[] = {Dword(u"dwRoomId"), Text(u"strRoomName"), Byte(u"btQuestionType"),
                                       Dword(u"dwGroupMemUin"), Text(u"strQuestion")};
// The operator comes first, then the room, and the array gives the queue as it is carried by the
// notice, in the record form of kUpDownMicReply.
constexpr FieldOp kMicUpDownNotice[] = {Dword(u"dwOperatorId"),
                                        Dword(u"dwRoomId"),
                                        Text(u"strRoomName"),
                                        Byte(u"btUpdownMicType"),
                                        Objects(u"arrayMicOrderUserList"),
                                        Dword(u"dwGroupMemUin"),
                                        End()};
// The room entered precedes the room left, and each number is followed by its name.
// kAllocationNotice has the two pairs in the opposite order.
constexpr FieldOp kRoomEntryNotice[] = {Dword(u"dwRoomId"), Text(u"strRoomName"), Dword(u"dwPreviousRoomId"),
                                        Text(u"strPreviousRoomName"), Dword(u"dwGroupMemUin")};
constexpr FieldOp kMicControlNotice[] = {Dword(u"dwOperatorId"), Dword(u"dwRoomId"), Text(u"strRoomName"),
                                         Byte(u"btCtlMicOperType"), Word(u"wCurrentUserSpeakerTime")};
// dwGroupMemUin appears twice: once in the notice itself and once in each queue record. Objects
// and End keep the two apart, so the outer one must stay outside the array.
constexpr FieldOp kMicQueueNotice[] = {Dword(u"dwRoomId"),      Text(u"strRoomName"),
                                       Dword(u"dwGroupMemUin"), Objects(u"arrayMicOrderUserList"),
                                       Dword(u"dwGroupMemUin"), End()};
constexpr FieldOp kLessonEndNotice[] = {Dword(u"dwOperatorId"), Dword(u"dwRoomId"), Text(u"strRoomName"),
                                        Text(u"strRoomBoard")};
constexpr FieldOp kRoomRemovalNotice[] = {Dword(u"dwOperatorId"), Dword(u"dwRoomId"), Text(u"strRoomName")};
// Used for both allowing and ending a question. dwOperatorId and dwGroupMemUin are different
// roles, and the command number tells which of the two actions took place.
constexpr FieldOp kQuestionMemberNotice[] = {Dword(u"dwOperatorId"), Dword(u"dwRoomId"), Text(u"strRoomName"),
                                             Dword(u"dwGroupMemUin")};
constexpr FieldOp kMicModeNotice[] = {Dword(u"dwOperatorId"), Dword(u"dwRoomId"), Text(u"strRoomName"),
                                      Byte(u"btMicMode")};
// Previous room first, then the new one, after the operator. Reusing kRoomEntryNotice would swap
// the rooms as well as miss the operator.
constexpr FieldOp kAllocationNotice[] = {Dword(u"dwOperatorId"),       Dword(u"dwPreviousRoomId"),
                                         Text(u"strPreviousRoomName"), Dword(u"dwRoomId"),
                                         Text(u"strRoomName"),         Dword(u"dwGroupMemUin")};
// The board comes before the password here, while kAdmAddRoomRequest and kGetRoomListReply have
// the password first. Both are text, so a wrong order would decode without a type mismatch and put
// the password in the board field.
constexpr FieldOp kRoomSettingsNotice[] = {Dword(u"dwOperatorId"), Dword(u"dwRoomId"),         Text(u"strRoomName"),
                                           Text(u"strRoomBoard"),  Text(u"strPassWord"),       Byte(u"btMicMode"),
                                           Word(u"wMicOrderTime"), Word(u"wRoomMaxUserCount"), Word(u"wChatInterval")};
constexpr FieldOp kVideoOnOffNotice[] = {Dword(u"dwOperatorId"), Dword(u"dwRoomId"),         Text(u"strRoomName"),
                                         Byte(u"btOnOffFlag"),   Byte(u"btVideoWindowType"), Word(u"wWindowWidth"),
                                         Word(u"wWindowHeight")};
// Lacks the on/off byte of kVideoOnOffNotice; the fields on either side of it are the same.
constexpr FieldOp kVideoSizeNotice[] = {Dword(u"dwOperatorId"),     Dword(u"dwRoomId"),    Text(u"strRoomName"),
                                        Byte(u"btVideoWindowType"), Word(u"wWindowWidth"), Word(u"wWindowHeight")};
// The operator and the two teachers are separate fields, so the one who made the change need not
// be either teacher. The teacher pair keeps the order of kChangeTeacherRequest.
constexpr FieldOp kTeacherChangeNotice[] = {Dword(u"dwOperatorId"), Dword(u"dwRoomId"), Text(u"strRoomName"),
                                            Dword(u"dwTeacherUin"), Dword(u"dwToTeacherUin")};
// The ten fields from btStockQuestType to dwAskCost repeat kQuestionAskRequest in the same order,
// with the asker and index in front and the group at the end. A change to that request's layout
// probably concerns this list too.
constexpr FieldOp kNewQuestionNotice[] = {
    Dword(u"dwAskerUin"),       Dword(u"dwQuestIndex"),   Byte(u"btStockQuestType"), Text(u"strStockCode"),
    Text(u"strStockName"),      Text(u"strQuestionDesc"), Byte(u"btAppointAdmFlag"), Dword(u"dwAppointAdmUin"),
    Byte(u"btNeedReadFlag"),    Byte(u"btPriorityFlag"),  Byte(u"btAskType"),        Dword(u"dwAskCost"),
    Dword(u"dwQuestionGroupId")};
// The asker is not included, so a receiver has to find the question by dwQuestIndex.
constexpr FieldOp kProcessedQuestionNotice[] = {Dword(u"dwProcessUin"), Dword(u"dwQuestIndex"), Byte(u"btProcessFlg"),
                                                Text(u"strProcessDesc"), Dword(u"dwProcessTime")};
constexpr FieldOp kGiftNotice[] = {Dword(u"dwOperatorId"),  Dword(u"dwRoomId"), Text(u"strRoomName"),
                                   Dword(u"dwAcceptorUin"), Dword(u"dwGiftId"), Word(u"wGiftCount"),
                                   Dword(u"dwTime")};
// The same dwZVMoney as in kGiftBalanceReply, but a notice has no return code or message in front,
// so that reply list can't be used for it.
constexpr FieldOp kBalanceNotice[] = {Dword(u"dwZVMoney")};
constexpr FieldOp kGroupHeadVersionNotice[] = {Dword(u"dwGroupFaceVer")};

// One packet's two directions: what it writes and what it reads. An empty reply marks a kind or
// command with no layout, whereas an empty request is valid and means a body without fields. The
// arrays behind the lists are at namespace scope and last as long as the program, so returning
// this by value can't leave a list referring to an ended local.
struct Lists {
  FieldList request;
  FieldList reply;
};

// Maps a packet kind to its layouts for Create. A new kind needs a case here with a non-empty
// reply, at least kResultReply, or Create refuses it. The switch has no default, which lets a
// compiler warn about an enumerator without a case.
Lists ListsOf(GroupPacket kind) {
  switch (kind) {
    case GroupPacket::ModifyGroupInfo:
      return {kModifyGroupInfoRequest, kResultReply};
    case GroupPacket::GroupMembers:
      return {kMemberBatchRequest, kResultReply};
    case GroupPacket::AnswerJoinRequest:
      return {kAnswerJoinRequest, kResultReply};
    case GroupPacket::SetGroupAdmin:
      return {kSetGroupAdminRequest, kResultReply};
    case GroupPacket::ApplyJoinGroup:
      return {kApplyJoinGroupRequest, kResultReply};
    case GroupPacket::SendGroupMessage:
      return {kSendGroupMessageRequest, kResultReply};
    case GroupPacket::SetGroupMsgType:
      return {kSetGroupMsgTypeRequest, kResultReply};
    case GroupPacket::GetGroupInfo:
      return {kEmpty, kGetGroupInfoReply};
    case GroupPacket::GetGroupSummary:
      return {kEmpty, kGetGroupSummaryReply};
    case GroupPacket::GetRecommendGroups:
      return {kGetRecommendGroupsRequest, kGroupNumberListReply};
    case GroupPacket::GetGroupInfoSeq:
      return {kEmpty, kGetGroupInfoSeqReply};
    case GroupPacket::DiscardGroup:
      return {kDiscardGroupRequest, kResultReply};
    case GroupPacket::GetGroupListInfo:
      return {kGetGroupListInfoRequest, kGetGroupListInfoReply};
    case GroupPacket::SearchGroups:
      return {kSearchGroupsRequest, kGroupNumberListReply};
    case GroupPacket::GetRoomList:
      return {kEmpty, kGetRoomListReply};
    case GroupPacket::AdmAddRoom:
      return {kAdmAddRoomRequest, kAdmAddRoomReply};
    case GroupPacket::UserEnterRoom:
      return {kUserEnterRoomRequest, kResultReply};
    case GroupPacket::AdmAllocateUserToRoom:
      return {kAllocateUserRequest, kResultReply};
    case GroupPacket::AdmStartLesson:
      return {kAdmStartLessonRequest, kLessonServersReply};
    case GroupPacket::UserQuestion:
      return {kUserQuestionRequest, kResultReply};
    case GroupPacket::JoinLesson:
      return {kJoinLessonRequest, kLessonServersReply};
    case GroupPacket::RoomNumber:
      // One kind for requests whose body is just a room number and whose answer is just a result.
      // The body does not say which operation is meant, so that has to be conveyed outside it.
      return {kRoomNumberRequest, kResultReply};
    case GroupPacket::AdmCtrlMic:
      return {kAdmCtrlMicRequest, kAdmCtrlMicReply};
    case GroupPacket::UpDownMic:
      return {kUpDownMicRequest, kUpDownMicReply};
    case GroupPacket::AdmModifyRoom:
      return {kAdmModifyRoomRequest, kResultReply};
    case GroupPacket::MemberQuestion:
      return {kMemberQuestionRequest, kResultReply};
    case GroupPacket::AdmSetMicMode:
      return {kAdmSetMicModeRequest, kResultReply};
    case GroupPacket::AdmEndLesson:
      return {kAdmEndLessonRequest, kResultReply};
    case GroupPacket::QueryRoomLessonInfo:
      return {kRoomNumberRequest, kQueryRoomLessonInfoReply};
    case GroupPacket::VideoSizeNotify:
      return {kVideoSizeRequest, kResultReply};
    case GroupPacket::VideoOnOffNotify:
      return {kVideoOnOffRequest, kResultReply};
    case GroupPacket::AdmChangeTeacher:
      return {kChangeTeacherRequest, kResultReply};
    case GroupPacket::UpdateUserLastLoginTime:
      return {kLastLoginTimeRequest, kLastLoginTimeReply};
    case GroupPacket::GetPopularGroups:
      return {kPopularGroupsRequest, kPopularGroupsReply};
    case GroupPacket::GiftSend:
      return {kGiftSendRequest, kGiftBalanceReply};
    case GroupPacket::GiftBalance:
      return {kEmpty, kGiftBalanceReply};
    case GroupPacket::GiftPage:
      return {kGiftPageRequest, kGiftPageReply};
    case GroupPacket::GiftConfig:
      return {kGiftConfigRequest, kGiftConfigReply};
    case GroupPacket::DiscussCreate:
      return {kDiscussCreateRequest, kDiscussCreateReply};
    case GroupPacket::DiscussMembers:
      return {kDiscussMemberRequest, kResultReply};
    case GroupPacket::DiscussInfo:
      return {kEmpty, kDiscussInfoReply};
    case GroupPacket::DiscussChange:
      return {kDiscussChangeRequest, kResultReply};
    case GroupPacket::DiscussQuit:
      return {kEmpty, kResultReply};
    case GroupPacket::QuestionAsk:
      return {kQuestionAskRequest, kQuestionAskReply};
    case GroupPacket::QuestionList:
      return {kQuestionListRequest, kQuestionListReply};
    case GroupPacket::QuestionCount:
      return {kEmpty, kQuestionCountReply};
    case GroupPacket::QuestionProcess:
      return {kQuestionProcessRequest, kQuestionProcessReply};
    case GroupPacket::QuestionType:
      return {kQuestionTypeRequest, kResultReply};
  }
  // Reached by a value that has no case above. Both lists are empty, and Create turns that into
  // E_FAIL.
  return {};
}

// The notice list of a pushed command; an empty list for a command without one.
Lists NoticeListsOf(WORD command) {
  switch (command) {
    case GroupNotice::kGroupMessage:
      return {kEmpty, kGroupMessageNotice};
    case GroupNotice::kMemberJoined:
      return {kEmpty, kMemberOpNotice};
    case GroupNotice::kMemberLeft:
      return {kEmpty, kMemberOpMsgNotice};
    case GroupNotice::kJoinRequest:
      return {kEmpty, kMemberTextNotice};
    case GroupNotice::kJoinAnswered:
      return {kEmpty, kAdminTextNotice};
    case GroupNotice::kAdminOrCreatorChanged:
      // The request side is kNeverSent here and in two other cases, but only the reply side
      // decides whether CreateNoticeDecoder succeeds.
      return {kNeverSent, kAdminOpNotice};
    case GroupNotice::kMemberAction:
      return {kNeverSent, kOpChoiceNotice};
    case GroupNotice::kInfoChanged:
      return {kEmpty, kInfoSeqNotice};
    case GroupNotice::kGroupCreated:
      return {kNeverSent, kGroupNameNotice};
    case GroupNotice::kHeadVersion:
      return {kEmpty, kGroupHeadVersionNotice};
    case GroupNotice::kLessonStarted:
      return {kEmpty, kLessonStartNotice};
    // The two commands share a layout on purpose of the switch alone: the returned lists are
    // identical, and nothing in them records which command was asked for.
    case GroupNotice::kMemberJoinedLesson:
    case GroupNotice::kMemberQuitLesson:
      return {kEmpty, kLessonMemberNotice};
    case GroupNotice::kQuestionAsked:
      return {kEmpty, kQuestionNotice};
    case GroupNotice::kMicGrabbedOrLeft:
      return {kEmpty, kMicUpDownNotice};
    case GroupNotice::kMemberEnteredRoom:
      return {kEmpty, kRoomEntryNotice};
    case GroupNotice::kMicControlled:
      return {kEmpty, kMicControlNotice};
    case GroupNotice::kMicTurnPassed:
      return {kEmpty, kMicQueueNotice};
    case GroupNotice::kLessonEnded:
      return {kEmpty, kLessonEndNotice};
    case GroupNotice::kRoomDeleted:
      return {kEmpty, kRoomRemovalNotice};
    case GroupNotice::kQuestionAllowed:
    case GroupNotice::kQuestionEnded:
      return {kEmpty, kQuestionMemberNotice};
    case GroupNotice::kMicModeSet:
      return {kEmpty, kMicModeNotice};
    case GroupNotice::kMemberAllocated:
      return {kEmpty, kAllocationNotice};
    // Adding and modifying a room both push the full settings, so a receiver gets every listed
    // field and not just the changed ones.
    case GroupNotice::kRoomAdded:
    case GroupNotice::kRoomModified:
      return {kEmpty, kRoomSettingsNotice};
    case GroupNotice::kStockQuestionAsked:
      return {kEmpty, kNewQuestionNotice};
    case GroupNotice::kStockQuestionAnswered:
      return {kEmpty, kProcessedQuestionNotice};
    case GroupNotice::kVideoSwitched:
      return {kEmpty, kVideoOnOffNotice};
    case GroupNotice::kVideoResized:
      return {kEmpty, kVideoSizeNotice};
    case GroupNotice::kTeacherChanged:
      return {kEmpty, kTeacherChangeNotice};
    case GroupNotice::kGiftPresented:
      return {kEmpty, kGiftNotice};
    case GroupNotice::kDeposit:
      return {kEmpty, kBalanceNotice};
    default:
      // Unlike ListsOf, this switch takes a plain WORD, so unknown commands are an ordinary case;
      // the empty reply makes CreateNoticeDecoder return E_INVALIDARG.
      return {};
  }
}

}  // namespace
}  // namespace groups

namespace GroupPackets {

// Looks up both lists and hands them to the coder factory, whose HRESULT is returned unchanged.
HRESULT Create(GroupPacket kind, IProtocolParseBase** packet) {
  const groups::Lists lists = groups::ListsOf(kind);
  // Tests the reply and not the request, because kinds such as GetGroupInfo have a legitimately
  // empty request. On this path packet is left untouched, so the caller must check the result
  // before using it.
  if (lists.reply.empty()) return E_FAIL;
  return CPacketFieldCoder::Create<groups::CFieldListPacket>(packet, lists.request, lists.reply);
}

// Builds the same packet class as Create, with the notice body in the reply position, since a
// pushed notice is only read. The lookup key is the command number instead of a GroupPacket.
HRESULT CreateNoticeDecoder(WORD command, IProtocolParseBase** packet) {
  const groups::Lists lists = groups::NoticeListsOf(command);
  // E_INVALIDARG, where Create gives E_FAIL, lets a caller recognise a command without a notice
  // layout. For example, a command that reaches the default case gets empty lists and stops here,
  // with packet not written.
  if (lists.reply.empty()) return E_INVALIDARG;
  return CPacketFieldCoder::Create<groups::CFieldListPacket>(packet, lists.request, lists.reply);
}

}  // namespace GroupPackets
