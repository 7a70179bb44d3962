/*
 * Completes a room request once its reply is there. A table row for each sub-command names the
 * fields that form the result, the change to the group, the failure text and the event. Handle
 * merges request and reply into a new result object, applies the change if the return code is 0,
 * sets the prompt, writes the log, and then calls the callback and raises the event. The group is
 * therefore up to date before anyone is told, and without a callback no event is raised either.
 */
#include "room/room_replies.h"

#include <functional>
#include <vector>

#include "group/group_data.h"
#include "group/group_store.h"
#include "interfaces/group_callbacks.h"
#include "interfaces/group_managers.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/groups/group.h"
#include "kernel/groups/group_cmd.h"
#include "kernel/groups/group_ret_codes.h"
#include "kernel/groups/room_events.h"
#include "kernel/groups/room_state.h"
#include "list/contact_names.h"
#include "list/group_values.h"
#include "network/net_helper.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;
using namespace groups;
using namespace groupvalues;

namespace RoomReplies {
namespace {

constexpr const char16_t* kTag = u"ROOMLog";
// The return code that has its own wording: the row for adding a room replaces the general reason
// text when it meets this code.
constexpr DWORD kNotAdminCode = 0x10004;

// What a successful reply changes in the group. EnterRoom and the two lesson actions concern the
// user's own member record, Allocate the member named in the request.
enum class Action { None, AddRoom, DeleteRoom, ModifyRoom, EnterRoom, Allocate, LessonOn, LessonOff };

// The failure prompt from the result object, the group's number and the return-code text.
using FailurePrompt =
    std::function<QString(const ServiceSource& services, IBaseData* result, DWORD number, const QString& text)>;

// One row of the table. Apply and the failure prompts see only the merged result, so each field
// they read must be listed in `requestKeys` or `replyKeys`, or be copied through
// `passesServerText`.
struct Routine {
  WORD subCommand;
  bool passesServerText;  // copies "dwRetCode" and "strRetMsg" and never turns the code into -4
  const char16_t* title;
  // Copied from the request into the result and also logged. This is how the callback learns which
  // room or member the answer is about.
  std::vector<const char16_t*> requestKeys;
  // Copied from the reply. LogKeys is not given this list; of these fields, LogReply prints only
  // the two arrays it knows.
  std::vector<const char16_t*> replyKeys;
  Action action;
  FailurePrompt failure;  // null: no prompt
  // Raised on success as well as on failure; sinks cannot take the event alone as a sign of
  // failure.
  DWORD event;
};

// For prompts that need only the reason, placed at %1. The pointer is captured and not the text,
// so `format` must be a literal.
FailurePrompt Text(const char16_t* format) {
  return [format](const ServiceSource&, IBaseData*, DWORD, const QString& text) {
    return QString::fromUtf16(format).arg(text);
  };
}

// Chooses the failure text by a byte of the request. For "btQuestionType", kCancelQuestion gives
// the text about cancelling and any other value gives `other`, the text about asking.
FailurePrompt ByByte(const char16_t* key, std::vector<std::pair<BYTE, const char16_t*>> formats,
                     const char16_t* other) {
  return [=](const ServiceSource& services, IBaseData* result, DWORD, const QString& text) {
    const BYTE value = ReadByte(result, key);
    // The first match returns, so of two entries with the same value the earlier one counts.
    for (const auto& [known, format] : formats)
      if (known == value) return QString::fromUtf16(format).arg(text);
    // A null `other` leaves the prompt empty for an unlisted value. Handle still stores that empty
    // text and still reports FailedWithPrompt.
    return other ? QString::fromUtf16(other).arg(text) : QString();
  };
}

// Puts the room's name at %1 and the reason at %2. Rows that use it must list "dwRoomId"; the
// group number is needed as well to look the name up.
FailurePrompt RoomNamed(const char16_t* format) {
  return [format](const ServiceSource& services, IBaseData* result, DWORD number, const QString& text) {
    return QString::fromUtf16(format).arg(groupnames::RoomName(services, ReadDword(result, u"dwRoomId"), number), text);
  };
}

// Puts the member's name at %1, the number at %2 and the reason at %3. Rows that use it must list
// "dwGroupMemUin".
FailurePrompt MemberNamed(const char16_t* format) {
  return [format](const ServiceSource& services, IBaseData* result, DWORD, const QString& text) {
    const DWORD member = ReadDword(result, u"dwGroupMemUin");
    return QString::fromUtf16(format).arg(groupnames::ContactName(services, member), Number(member), text);
  };
}

// Built on the first call and unchanged afterwards, so Find can hand out pointers into it.
const std::vector<Routine>& Routines() {
  using namespace GroupCmd;
  static const std::vector<Routine> routines = {
      {kAdmAddRoom,
       false,
       u"OnAdmAddRoomRecvReply增加子群的应答",
       {u"dwParentRoomId", u"strRoomName", u"strPassWord", u"strRoomBoard", u"wMicOrderTime", u"wRoomMaxUserCount",
        u"wChatInterval", u"dwGroupId"},
       {u"dwRoomId"},
       Action::AddRoom,
       [](const ServiceSource& services, IBaseData* result, DWORD, const QString& text) {
         // "@dwRetCode" is in the result only while Handle runs this function. With 0x10004 the
         // reason says that only administrators can create rooms; with other codes the general
         // text stays.
         const QString reason = ReadDword(result, u"@dwRetCode") == kNotAdminCode ? u"非管理员不能新建子群"_s : text;
         return u"提示:创建子群(%1)失败(原因:%2)"_s.arg(ReadStr(result, u"strRoomName"), reason);
       },
       RoomEvent::kPrompt},
      {kUserEnterRoom,
       false,
       u"OnUserEnterRoomRecvReply成员进入子群的应答",
       {u"dwRoomId"},
       {},
       Action::EnterRoom,
       RoomNamed(u"提示:进入%1子群失败(原因:%2)"),
       RoomEvent::kPrompt},
      {kAdmAllocateUserToRoom,
       false,
       u"OnAdmAllocateUserToRoomRecvReply成员分配子群的应答",
       {u"dwPreviousRoomId", u"dwDestRoomId", u"dwGroupMemUin"},
       {},
       Action::Allocate,
       [](const ServiceSource& services, IBaseData* result, DWORD number, const QString& text) {
         const DWORD member = ReadDword(result, u"dwGroupMemUin");
         // The room named is the destination. "dwPreviousRoomId" is passed on in the result but
         // has no part in the prompt.
         return u"提示:派遣成员%1(%2)到%3子群失败(原因:%4)"_s.arg(
             groupnames::ContactName(services, member), Number(member),
             groupnames::RoomName(services, ReadDword(result, u"dwDestRoomId"), number), text);
       },
       RoomEvent::kPrompt},
      {kAdmStartLesson,
       false,
       u"OnAdmStartLessonRecvReply发起讲课的应答",
       {u"dwRoomId", u"strRoomBoard"},
       {u"arrayServerList"},
       Action::LessonOn,
       Text(u"提示:发起讲课失败(原因:%1)）"),
       RoomEvent::kPrompt},
      {kUserQuestion,
       false,
       u"OnUserQuestionRecvReply成员提问的应答",
       {u"dwRoomId", u"btQuestionType", u"strQuestion"},
       {},
       Action::None,
       ByByte(u"btQuestionType", {{RoomState::kCancelQuestion, u"提示:取消提问失败（原因:%1）"}},
              u"提示:提问失败（原因:%1）"),
       RoomEvent::kPrompt},
      {kJoinLesson,
       false,
       u"OnJoinLessonRecvReply加入听课的应答",
       {u"dwRoomId", u"dwClientIP", u"btClientNetType"},
       {u"arrayServerList"},
       Action::LessonOn,
       Text(u"提示:加入听课失败(原因:%1)"),
       RoomEvent::kPrompt},
      {kQuitLesson,
       false,
       u"OnQuitLessonRecvReply退出讲课的应答",
       {u"dwRoomId"},
       {},
       Action::LessonOff,
       Text(u"提示:退出听课失败(原因:%1)"),
       RoomEvent::kPrompt},
      {kAdmCtrlMic,
       false,
       u"OnAdmCtrlMicRecvReply控麦的应答",
       {u"dwRoomId", u"btCtlMicOperType"},
       {u"wCurrentUserSpeakerTime"},
       Action::None,
       ByByte(u"btCtlMicOperType",
              {{RoomState::kForbidGrabbing, u"提示:设置为禁止抢麦失败（原因：%1）"},
               {RoomState::kHoldMic, u"提示:控麦失败（原因：%1）"},
               {RoomState::kAllowGrabbing, u"提示:设置为允许抢麦失败（原因：%1）"},
               {RoomState::kReleaseMic, u"提示:放麦失败（原因：%1）"}},
              nullptr),
       RoomEvent::kPrompt},
      {kUpDownMic,
       false,
       u"OnUpDownMicRecvReply抢麦下麦的应答",
       {u"dwRoomId", u"btUpdownMicType"},
       {u"arrayMicOrderUserList"},
       Action::None,
       ByByte(u"btUpdownMicType", {{RoomState::kPutMicDown, u"提示:下麦失败(原因:%1)"}}, u"提示:抢麦失败(原因:%1)"),
       RoomEvent::kPrompt},
      {kAdmDelRoom,
       false,
       u"OnAdmDelRoomRecvReply删除子群的应答",
       {u"dwRoomId"},
       {},
       Action::DeleteRoom,
       RoomNamed(u"提示:删除子群(%1)失败(原因:%2)"),
       RoomEvent::kPrompt},
      {kAdmModifyRoom,
       false,
       u"OnAdmModifyRoomRecvReply修改子群的应答",
       {u"dwRoomId", u"strRoomName", u"strPassWord", u"strRoomBoard", u"wMicOrderTime", u"wRoomMaxUserCount",
        u"wRoomReserve"},
       {},
       Action::ModifyRoom,
       [](const ServiceSource& services, IBaseData* result, DWORD, const QString& text) {
         // The name comes from the request, so it is the one the user asked for, which may differ
         // from the one in the room list.
         return u"提示:修改子群(%1)失败(原因:%2)"_s.arg(ReadStr(result, u"strRoomName"), text);
       },
       RoomEvent::kPrompt},
      {kAdmAllowQuestion,
       false,
       u"OnAdmAllowQuestionRecvReply允许提问的应答",
       {u"dwRoomId", u"dwGroupMemUin"},
       {},
       Action::None,
       MemberNamed(u"提示:允许%1(%2)提问失败(原因:%3)"),
       RoomEvent::kPrompt},
      {kAdmEndQuestion,
       false,
       u"OnAdmEndQuestionRecvReply结束提问的应答",
       {u"dwRoomId", u"dwGroupMemUin"},
       {},
       Action::None,
       MemberNamed(u"提示:结束%1(%2)提问失败（原因:%3）"),
       RoomEvent::kPrompt},
      {kAdmSetMicMode,
       false,
       u"OnAdmSetMicModeRecvReply设置麦序模式的应答",
       {u"dwRoomId", u"btMicMode"},
       {},
       Action::None,
       ByByte(u"btMicMode", {{RoomState::kChairmanMode, u"提示:设置主席模式失败(原因:%1)"}},
              u"提示:设置麦序模式失败(原因:%1)"),
       RoomEvent::kPrompt},
      {kAdmEndLesson,
       false,
       u"OnAdmEndLessonRecvReply结束讲课的应答",
       {u"dwRoomId", u"strRoomBoard"},
       {},
       Action::LessonOff,
       Text(u"提示:结束讲课失败(原因:%1)"),
       RoomEvent::kPrompt},
      {kQueryRoomLessonInfo,
       false,
       u"OnQueryRoomLessonInfoRecvReply查询子群的课堂信息应答",
       {u"dwRoomId"},
       {u"strRoomBoard", u"btMicMode", u"btMicStatus", u"wMicOrderTime", u"wRoomMaxUserCount", u"wChatInterval",
        u"btTeachingFlag", u"dwTeacherUin", u"arrayMicOrderUserList", u"wCurrentUserSpeakerTime", u"btVideoOnOffFlag",
        u"wWindowWidth", u"wWindowHeight", u"arrayRoomUserList"},
       Action::None,
       [](const ServiceSource& services, IBaseData* result, DWORD, const QString& text) {
         // Shows the room's id, so no name lookup is needed here.
         return u"提示:查询子群(id:%1)信息失败(%2)"_s.arg(Number(ReadDword(result, u"dwRoomId")), text);
       },
       RoomEvent::kPrompt},
      {kVideoSizeNotify,
       true,
       u"OnVideoSizeNotifyRecvReply设置视频大小的应答",
       {u"dwRoomId", u"btVideoWindowType", u"wWindowWidth", u"wWindowHeight"},
       {},
       Action::None,
       [](const ServiceSource& services, IBaseData* result, DWORD, const QString&) {
         // Reason and code are read from the result, where Handle copied them for this row, so the
         // text argument goes unused. A request for 320 by 240 starts the text with
         // 设置视频大小(320*240)失败.
         return u"提示:设置视频大小(%1*%2)失败（原因:%3, code:%4）"_s.arg(
             QString::number(ReadWord(result, u"wWindowWidth")), QString::number(ReadWord(result, u"wWindowHeight")),
             ReadStr(result, u"strRetMsg"), Number(ReadDword(result, u"dwRetCode", 0xFFFFFFFF)));
       },
       RoomEvent::kPrompt},
      {kVideoOnOffNotify,
       true,
       u"OnVideoOnOffNotifyRecvReply开关视频的应答",
       {u"dwRoomId", u"btOnOffFlag", u"btVideoWindowType", u"wWindowWidth", u"wWindowHeight"},
       {},
       Action::None,
       nullptr,
       RoomEvent::kPrompt},
      {kAdmChangeTeacher,
       true,
       u"OnAdmChangeTeacherRecvReply老师切换的应答",
       {u"dwRoomId", u"dwTeacherUin", u"dwToTeacherUin"},
       {},
       Action::None,
       nullptr,
       RoomEvent::kPrompt},
      {kAdmTakeOverLesson,
       true,
       u"OnAdmTakeOverLessonRecvReply接管课堂的应答",
       {u"dwRoomId"},
       {},
       Action::None,
       nullptr,
       RoomEvent::kLessonTakenOver},
  };
  return routines;
}

// Returns the first row with the sub-command, or null when it is not a room request.
const Routine* Find(WORD subCommand) {
  for (const Routine& routine : Routines())
    if (routine.subCommand == subCommand) return &routine;
  return nullptr;
}

// Gives the three managers the same handling of null and failure. `Manager` is deduced from the
// getter, so &IGroup::GetRoomMgr yields the room manager. The result may be empty and has to be
// tested before use.
template <typename Manager>
ComPtr<Manager> ManagerOf(IGroup* group, HRESULT (IGroup::*get)(Manager**)) {
  ComPtr<Manager> manager;
  if (!group || FAILED((group->*get)(manager.Put()))) return {};
  return manager;
}

// Called only for return code 0. A group or manager that is not there means no change, and the
// manager calls' results are dropped, so the caller still gets the answer.
void Apply(const ServiceSource& services, Action action, IGroup* group, IBaseData* result) {
  const DWORD self = ContactUtil::GetSelfUin(services);
  // Allocate requests do not list "dwRoomId", so that case reads its own field below and does not
  // use this value.
  const DWORD room = ReadDword(result, u"dwRoomId");
  switch (action) {
    case Action::None:
      return;
    case Action::AddRoom:
    case Action::DeleteRoom:
    case Action::ModifyRoom: {
      // Adding takes the id from the reply, since the server assigns it; deleting and modifying
      // take it from the request. The result object doubles as the room's settings when adding and
      // modifying.
      const auto rooms = ManagerOf(group, &IGroup::GetRoomMgr);
      if (!rooms) return;
      if (action == Action::AddRoom) (void)rooms->AddRoom(room, result);
      if (action == Action::DeleteRoom) (void)rooms->DeleteRoom(room);
      if (action == Action::ModifyRoom) (void)rooms->ModifyRoom(room, result);
      return;
    }
    // The user's record moves to the new room and its lesson status is cleared, so entering a room
    // counts as not attending until a later join or start succeeds.
    case Action::EnterRoom:
      if (const auto members = ManagerOf(group, &IGroup::GetMemberMgr)) {
        (void)members->SetMemberRoomId(self, room);
        (void)members->SetMemberLessonStatus(self, RoomState::kNotInLesson);
      }
      // Asked for after the member record is updated, and also when the member manager was not
      // available.
      if (const auto info = ManagerOf(group, &IGroup::GetInfoMgr)) (void)info->FetchInfo(nullptr);
      return;
    case Action::Allocate:
      // Moves the allocated member and not the user, to the destination room of the request.
      if (const auto members = ManagerOf(group, &IGroup::GetMemberMgr))
        (void)members->SetMemberRoomId(ReadDword(result, u"dwGroupMemUin"), ReadDword(result, u"dwDestRoomId"));
      return;
    case Action::LessonOn:
    case Action::LessonOff:
      // Starting and joining a lesson both set the user as attending; quitting and ending both
      // clear it. Other members' records are not touched.
      if (const auto members = ManagerOf(group, &IGroup::GetMemberMgr))
        (void)members->SetMemberLessonStatus(
            self, action == Action::LessonOn ? RoomState::kInLesson : RoomState::kNotInLesson);
      return;
  }
}

void LogReply(const Routine& routine, IBaseData* result, DWORD retCode, const QString& message, DWORD number) {
  Log(2, kTag, QString::fromUtf16(routine.title));
  Log(2, kTag, u"{"_s);
  // Printed in hexadecimal, so the code 65540 appears as 0x10004.
  Log(2, kTag, u"dwRetCode=0x%1 \r\n"_s.arg(retCode, 0, 16));
  Log(2, kTag, u"strRetMsg=%1 \r\n"_s.arg(message));
  Log(2, kTag, u"dwGroupId=%1 \r\n"_s.arg(number));
  // LogKeys writes its own title and braces, so the request fields form an inner block headed
  // "--".
  LogKeys(kTag, u"--"_s, result, routine.requestKeys);
  // The block above has already printed this field as a decimal number; this line adds the
  // hexadecimal and the address form. Only the row for joining a lesson lists the key.
  if (HasKey(result, u"dwClientIP"))
    Log(2, kTag,
        u"dwClientIP=0x%1(%2) \r\n"_s.arg(ReadDword(result, u"dwClientIP"), 0, 16)
            .arg(UtilNetWorkHelper::IPToString(ReadDword(result, u"dwClientIP"))));
  // Logs one array under a heading, with `line` writing each entry. An absent array writes
  // nothing, not even the heading, so the calls below need not know which sub-command is being
  // logged.
  const auto logList = [result](const char16_t* key, const QString& heading, auto line) {
    ComPtr<IBaseArray> list;
    UINT count = 0;
    if (FAILED(result->GetArray(key, list.Put())) || !list || FAILED(list->GetCount(&count))) return;
    Log(2, kTag, heading);
    for (UINT i = 0; i < count; ++i) {
      ComPtr<IBaseData> entry;
      // Entries that fail to read or are null are skipped, so `line` can use its pointer without a
      // test.
      if (SUCCEEDED(list->GetData(i, entry.Put())) && entry) line(entry.get());
    }
  };
  logList(u"arrayServerList", u"音视频服务器列表\r\n"_s, [](IBaseData* server) {
    Log(2, kTag,
        u"\r\nbtServerType=%1 \r\nbtProtocolType=%2 \r\ndwServerIP=%3 \r\nwServerPort=%4 \r\n"_s
            .arg(ReadByte(server, u"btServerType"))
            .arg(ReadByte(server, u"btProtocolType"))
            .arg(UtilNetWorkHelper::IPToString(ReadDword(server, u"dwServerIP")))
            .arg(ReadWord(server, u"wServerPort")));
  });
  logList(u"arrayMicOrderUserList", u"麦序用户列表\r\n"_s,
          [](IBaseData* member) { Log(2, kTag, u"dwGroupMemUin=%1 \r\n"_s.arg(ReadDword(member, u"dwGroupMemUin"))); });
  Log(2, kTag, u"}"_s);
}

}  // namespace

bool IsRoomRequest(WORD subCommand) { return Find(subCommand) != nullptr; }

bool Handle(const ServiceSource& services, WORD subCommand, IBaseData* reply, IBaseData* request, DWORD number,
            IGroup* group, IGroupRequestCallback* callback) {
  const Routine* routine = Find(subCommand);
  // false means that nothing was done: the callback has not been called and the group is
  // unchanged, so the answer is still the caller's to deliver.
  if (!routine || !reply || !request) return false;
  // Keeps the callback alive through the model changes and name lookups that come before it is
  // called. It may be null.
  const ComPtr<IGroupRequestCallback> held(callback);
  // The fallback is not zero, so a reply without a return code counts as a failure and does not
  // change the group.
  const DWORD retCode = ReadDword(reply, u"dwRetCode", 0xFFFFFFFF);
  LONG code = retCode == 0 ? GroupResult::Success : GroupResult::Failed;
  // A new object, so that the prompt and the temporary code below are not written into the request
  // or the reply. Only the listed keys reach the callback.
  const ComPtr<IBaseData> result = NewData();
  if (!result) return false;
  CopyKeys(request, result.get(), routine->requestKeys);
  CopyKeys(reply, result.get(), routine->replyKeys);
  if (routine->passesServerText) CopyKeys(reply, result.get(), {u"dwRetCode", u"strRetMsg"});
  // Has to follow the copying, because Apply reads its ids from the result, and has to precede the
  // callback, which may look at the group.
  if (retCode == 0) Apply(services, routine->action, group, result.get());

  QString message;  // what the log shows as the reason
  // Set before the outcome is looked at. When joining fails, the failure branch below writes its
  // own text under the same key.
  if (routine->subCommand == GroupCmd::kJoinLesson) result->SetStr(kFailPromptKey, u"提示:加入听课成功");
  if (routine->passesServerText) {
    // Read on success too, so the log shows what the server said in either case. These rows report
    // a refusal as Failed even when a prompt is set.
    message = ReadStr(reply, u"strRetMsg");
    if (retCode != 0 && routine->failure)
      result->SetStr(kFailPromptKey, BaseData::Wide(routine->failure(services, result.get(), number, message)));
  } else if (retCode != 0) {
    // The other rows do not use the server's wording; their reason comes from the return code
    // alone.
    message = GetGroupRetCodeText(retCode);
    // Lent to the prompt, which may depend on the code; the result does not carry it.
    result->SetDword(u"@dwRetCode", retCode);
    // Must run between setting and removing "@dwRetCode", because the row for adding a room reads
    // it.
    const QString prompt = routine->failure ? routine->failure(services, result.get(), number, message) : QString();
    (void)result->Remove(u"@dwRetCode", 0);
    result->SetStr(kFailPromptKey, BaseData::Wide(prompt));
    // Tells the callback that the result carries the prompt key, though its text can be empty.
    code = GroupResult::FailedWithPrompt;
  }

  // Logged before the callback receives the object, so the log shows the result as it was built
  // here.
  LogReply(*routine, result.get(), retCode, message, number);
  if (held) {
    (void)held->OnResult(code, number, result.get());
    // Comes after the callback and passes the same object, so a field the callback changes is seen
    // changed by the sinks.
    RoomEvents::Raise(routine->event, number, result.get());
  }
  // true means that the reply was dealt with, also when the server refused the request or there
  // was no callback.
  return true;
}

}  // namespace RoomReplies
