/*
 * Carries out one pushed room notice by looking its command up in a table whose row says what to
 * log, what to change in the group and how to word the prompt. Lesson status is changed first,
 * then come the log, the event under the command and the optional prompt event; room and member
 * position changes come last. The prompt is written into the notice itself, so both events pass
 * the same object. Sinks are called synchronously, so the later changes wait until they have
 * returned.
 */
#include "room/room_notices.h"

#include <functional>
#include <optional>
#include <vector>

#include "group/group_data.h"
#include "group/group_store.h"
#include "interfaces/group_managers.h"
#include "interfaces/group_mgr.h"
#include "interfaces/group_notices.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/groups/group.h"
#include "kernel/groups/room_events.h"
#include "kernel/groups/room_state.h"
#include "list/contact_names.h"
#include "list/group_values.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;
using namespace groups;
using namespace groupvalues;

namespace RoomNotices {
namespace {

constexpr const char16_t* kTag = u"ROOMLog";

// What a notice changes, and whether before or after its events.
enum class Change {
  // Handle does not even look the group up for these kinds.
  None,
  JoinLesson,  // before: the member attends, the status poll restarts
  QuitLesson,  // before: the member no longer attends
  EndLesson,   // before: the user no longer attends, whatever room the notice names
  MemberRoom,  // after: the member is in the notice's room
  AddRoom,     // after
  ModifyRoom,  // after
  DeleteRoom,  // after
};

// The prompt of a notice; nullopt when the kind raises none.
using Prompt = std::function<std::optional<QString>(const ServiceSource& services, IBaseData* notice)>;

// One row of the table. `command` is both the search key and the id of the event raised. `keys`
// only selects what is logged; the sinks get the whole notice whatever is listed here.
struct Kind {
  WORD command;
  const char16_t* title;
  std::vector<const char16_t*> keys;
  Change change;
  // Must hold a function, because Handle calls it without a test and an empty std::function
  // throws. Rows without a prompt use None.
  Prompt prompt;
};

// "name(uin)" arguments: the contact's name and its number, unsigned.
QString Named(const ServiceSource& services, const QString& format, DWORD uin) {
  // Both values go in with one arg call, so a "%2" inside a contact's name is not taken for a
  // place marker.
  return format.arg(groupnames::ContactName(services, uin), Number(uin));
}

// nullopt keeps the prompt event from being raised at all, which an empty string would not do.
std::optional<QString> None(const ServiceSource&, IBaseData*) { return std::nullopt; }

// Only the pointer is captured, so `format` has to outlive the table; the rows pass string
// literals.
Prompt ByOperator(const char16_t* format) {
  return [format](const ServiceSource& services, IBaseData* notice) -> std::optional<QString> {
    return Named(services, QString::fromUtf16(format), ReadDword(notice, u"dwOperatorId"));
  };
}

// Chooses the text by the byte under `key` and fills in the contact under `uinKey`. For
// "btUpdownMicType", kPutMicDown gives the 下麦 text and every other value gives `other`, the 抢麦
// text.
Prompt ByByte(const char16_t* key, std::vector<std::pair<BYTE, const char16_t*>> texts, const char16_t* other,
              const char16_t* uinKey) {
  // Captures by copy, since the returned function is kept in the table long after the arguments of
  // this call are gone.
  return [=](const ServiceSource& services, IBaseData* notice) -> std::optional<QString> {
    const BYTE value = ReadByte(notice, key);
    const char16_t* format = other;
    // The loop runs on after a match, so if a value were listed twice the last text would be used.
    for (const auto& [known, text] : texts)
      if (known == value) format = text;
    // With a null `other`, an unlisted value gives an empty string and not nullopt: the prompt
    // event still goes out, with no text in it.
    if (!format) return QString();
    return Named(services, QString::fromUtf16(format), ReadDword(notice, uinKey));
  };
}

// The teacher (operator) and the member.
Prompt TeacherAndMember(const char16_t* format) {
  return [format](const ServiceSource& services, IBaseData* notice) -> std::optional<QString> {
    const DWORD teacher = ReadDword(notice, u"dwOperatorId");
    const DWORD member = ReadDword(notice, u"dwGroupMemUin");
    // The format's places are teacher name, teacher number, member name and member number, in that
    // order, all filled in one pass.
    return QString::fromUtf16(format).arg(groupnames::ContactName(services, teacher), Number(teacher),
                                          groupnames::ContactName(services, member), Number(member));
  };
}

// Prompts only when the member moved is the user. A self number of 0 is refused first, because it
// would otherwise match a notice whose member number reads as 0.
std::optional<QString> AllocatePrompt(const ServiceSource& services, IBaseData* notice) {
  const DWORD self = ContactUtil::GetSelfUin(services);
  if (self == 0 || ReadDword(notice, u"dwGroupMemUin") != self) return std::nullopt;
  return u"通知：您已经被管理员（%1）派遣到%2子群"_s.arg(
      groupnames::ContactName(services, ReadDword(notice, u"dwOperatorId")), ReadStr(notice, u"strRoomName"));
}

// The head of the queue is its first entry; an empty queue names who finished speaking.
DWORD QueueHead(IBaseData* notice) {
  ComPtr<IBaseArray> queue;
  ComPtr<IBaseData> first;
  UINT count = 0;
  // The order of the tests matters: the array is checked before its count is asked for, and the
  // count before entry 0 is read. Any failure returns 0, so an unreadable queue looks the same to
  // the caller as an empty one.
  if (FAILED(notice->GetArray(u"arrayMicOrderUserList", queue.Put())) || !queue || FAILED(queue->GetCount(&count)) ||
      count == 0 || FAILED(queue->GetData(0, first.Put())))
    return 0;
  return ReadDword(first.get(), u"dwGroupMemUin");
}

std::optional<QString> MicQueuePrompt(const ServiceSource& services, IBaseData* notice) {
  // With entries 111 and 222 the text calls on 111 to speak. A head of 0 falls through to the text
  // that names the notice's own member.
  if (const DWORD head = QueueHead(notice)) return Named(services, u"通知:用户%1(%2)排到首位麦序，请发言"_s, head);
  return Named(services, u"通知:用户%1(%2)发言结束"_s, ReadDword(notice, u"dwGroupMemUin"));
}

// Built on the first call and constant afterwards, so pointers to its rows stay valid and nothing
// depends on the order in which static objects are set up.
const std::vector<Kind>& Kinds() {
  // A room's settings, as the notices of an added and of a modified room both carry them.
  static const std::vector<const char16_t*> kRoomSettings = {
      u"dwOperatorId",  u"dwRoomId",          u"strRoomName",   u"strRoomBoard",  u"strPassWord", u"btMicMode",
      u"wMicOrderTime", u"wRoomMaxUserCount", u"wChatInterval", u"dwGroupMemUin", u"dwGroupId"};
  // Each row gives command, log title, logged keys, change and prompt in the order of Kind's
  // fields. A new notice needs a row here before IsRoomNotice accepts it.
  static const std::vector<Kind> kinds = {
      {GroupNotice::kLessonStarted,
       u"OnSysMsgGroupStartLessonMsg发起讲课的通知",
       {u"dwGroupMemUin", u"dwGroupId", u"dwRoomId", u"dwTeacherUin", u"strRoomBoard", u"strRoomName"},
       Change::None,
       None},
      {GroupNotice::kMemberJoinedLesson,
       u"OnSysMsgGroupJoinLessonMsg加入课堂的通知",
       {u"dwGroupMemUin", u"dwGroupId", u"dwRoomId", u"strRoomName"},
       Change::JoinLesson,
       None},
      {GroupNotice::kQuestionAsked,
       u"OnSysMsgGroupAskQuestionMsg提问通知(提问/取消提问)",
       {u"dwGroupMemUin", u"dwGroupId", u"dwRoomId", u"btQuestionType", u"strQuestion", u"strRoomName"},
       Change::None,
       ByByte(u"btQuestionType", {{RoomState::kRaiseHand, u"通知:%1（%2）举手提问"}}, u"通知:%1（%2）取消提问",
              u"dwGroupMemUin")},
      {GroupNotice::kMicGrabbedOrLeft,
       u"OnSysMsgGroupUpDownMicMsg抢麦/下麦的通知",
       {u"dwGroupMemUin", u"dwGroupId", u"strRoomName", u"dwOperatorId", u"dwRoomId", u"btUpdownMicType"},
       Change::None,
       ByByte(u"btUpdownMicType", {{RoomState::kPutMicDown, u"通知:%1(%2)下麦"}}, u"通知:%1(%2)抢麦", u"dwOperatorId")},
      {GroupNotice::kMemberEnteredRoom,
       u"OnSysMsgGroupEnterRoomMsg进入子群的通知",
       {u"dwGroupMemUin", u"dwGroupId", u"dwRoomId", u"dwPreviousRoomId", u"strPreviousRoomName", u"strRoomName",
        u"dwOperatorId"},
       Change::MemberRoom,
       None},
      {GroupNotice::kMicControlled,
       u"OnSysMsgGroupAllowForbidMicMsg禁止抢麦/控麦的通知",
       {u"dwGroupMemUin", u"dwGroupId", u"dwRoomId", u"btCtlMicOperType", u"strRoomName", u"dwOperatorId"},
       Change::None,
       ByByte(u"btCtlMicOperType",
              {{RoomState::kForbidGrabbing, u"通知:管理员%1(%2)设置为禁止抢麦,暂时无法抢麦)"},
               {RoomState::kHoldMic, u"通知:管理员%1(%2)控麦，首位麦序上的人暂时不能说话"},
               {RoomState::kAllowGrabbing, u"通知:管理员%1(%2)将课堂设置为允许抢麦，可以点击抢麦按钮排队发言"},
               {RoomState::kReleaseMic, u"通知:管理员%1(%2)放麦，首位麦序上的人可以说话了"}},
              nullptr, u"dwOperatorId")},
      {GroupNotice::kMicTurnPassed,
       u"OnSysMsgGroupMicQueueMsg麦序模式下用户发言切换通知(麦的切换)",
       {u"dwGroupMemUin", u"dwGroupId", u"strRoomName", u"dwRoomId"},
       Change::None,
       MicQueuePrompt},
      {GroupNotice::kLessonEnded,
       u"OnSysMsgGroupEndLessonMsg结束课堂的通知消息",
       {u"dwGroupMemUin", u"dwGroupId", u"dwRoomId", u"strRoomBoard", u"strRoomName", u"dwOperatorId"},
       Change::EndLesson,
       ByOperator(u"通知:%1(%2)结束课堂")},
      {GroupNotice::kRoomDeleted,
       u"OnSysMsgGroupDelRoomMsg删除群的通知",
       {u"dwRoomId", u"dwGroupMemUin", u"dwGroupId", u"dwOperatorId", u"strRoomName"},
       Change::DeleteRoom,
       None},
      {GroupNotice::kQuestionAllowed,
       u"OnSysMsgGroupAllowQuestionMsg老师同意某个成员提问通知",
       {u"dwGroupMemUin", u"dwGroupId", u"dwRoomId", u"strRoomName", u"dwOperatorId"},
       Change::None,
       TeacherAndMember(u"通知:老师%1(%2)同意%3(%4)提问, 请说话")},
      {GroupNotice::kQuestionEnded,
       u"OnSysMsgGroupEndQuestionMsg结束提问通知(老师收回提问权限)",
       {u"dwGroupMemUin", u"dwGroupId", u"dwRoomId", u"strRoomName", u"dwOperatorId"},
       Change::None,
       TeacherAndMember(u"通知:老师%1(%2)结束%3(%4)提问")},
      {GroupNotice::kMicModeSet,
       u"OnSysMsgGroupSetMicModeMsg设置麦序模式通知",
       {u"dwGroupMemUin", u"dwGroupId", u"dwRoomId", u"btMicMode", u"strRoomName", u"dwOperatorId"},
       Change::None,
       ByByte(u"btMicMode", {{RoomState::kMicQueueMode, u"通知:管理员%1(%2)设置为麦序模式"}},
              u"通知:管理员%1(%2)设置为主席模式", u"dwOperatorId")},
      {GroupNotice::kMemberAllocated,
       u"OnSysMsgGroupAllocateRoomMsg分配子群的通知",
       {u"dwGroupMemUin", u"dwGroupId", u"dwRoomId", u"dwPreviousRoomId", u"strPreviousRoomName", u"strRoomName",
        u"dwOperatorId"},
       Change::MemberRoom,
       AllocatePrompt},
      {GroupNotice::kMemberQuitLesson,
       u"OnSysMsgGroupQuitLessonMsg退出课堂的通知",
       {u"dwGroupMemUin", u"dwGroupId", u"dwRoomId", u"strRoomName"},
       Change::QuitLesson,
       None},
      {GroupNotice::kRoomAdded, u"OnSysMsgGroupAddRoomMsg增加群的通知", kRoomSettings, Change::AddRoom, None},
      {GroupNotice::kRoomModified, u"OnSysMsgGroupModifyRoomMsg修改群的通知", kRoomSettings, Change::ModifyRoom, None},
      {GroupNotice::kVideoSwitched,
       u"OnSysMsgGroupTurnOnOffVideo开始/结束视频通知",
       {u"dwOperatorId", u"dwGroupId", u"dwRoomId", u"strRoomName", u"btOnOffFlag", u"btVideoWindowType",
        u"wWindowWidth", u"wWindowHeight"},
       Change::None,
       ByByte(u"btOnOffFlag", {{RoomState::kVideoOn, u"通知:管理员%1(%2)开启了视频"}}, u"通知:管理员%1(%2)关闭了视频,",
              u"dwOperatorId")},
      {GroupNotice::kVideoResized,
       u"OnSysMsgGroupSetVideoSize开始/结束视频通知",
       {u"dwOperatorId", u"dwGroupId", u"dwRoomId", u"strRoomName", u"btVideoWindowType", u"wWindowWidth",
        u"wWindowHeight"},
       Change::None,
       None},
      {GroupNotice::kTeacherChanged,
       u"OnSysMsgGroupChangeTeacher老师切换通知",
       {u"dwOperatorId", u"dwGroupId", u"dwRoomId", u"strRoomName", u"dwTeacherUin", u"dwToTeacherUin"},
       Change::None,
       None},
  };
  return kinds;
}

// Returns the first row with the command, or null. The pointer may be kept, since the table lives
// as long as the program's static objects.
const Kind* Find(WORD command) {
  for (const Kind& kind : Kinds())
    if (kind.command == command) return &kind;
  return nullptr;
}

// The group of the notice, when the user's list holds it; the lookup adds nothing.
ComPtr<IGroup> GroupOf(IGroupMgr* groups, DWORD number) {
  // A missing manager, the number 0 and a failed lookup all give an empty pointer, which both
  // Apply functions take as nothing to change.
  ComPtr<IGroup> group;
  if (!groups || number == 0 || FAILED(groups->GetGroup(number, group.Put()))) return {};
  return group;
}

void ApplyBefore(const ServiceSource& services, Change change, IGroup* group, IBaseData* notice) {
  ComPtr<IGroupMemberMgr> members;
  // A group outside the user's list ends the work here, but Handle still logs the notice and
  // raises its events.
  if (!group || FAILED(group->GetMemberMgr(members.Put())) || !members) return;
  const DWORD member = ReadDword(notice, u"dwGroupMemUin");
  switch (change) {
    // The results are dropped on purpose of order: a member record that cannot be updated does not
    // stop the poll or the events that follow.
    case Change::JoinLesson:
      (void)members->SetMemberLessonStatus(member, RoomState::kInLesson);
      (void)members->StartStatusPolling();
      break;
    case Change::QuitLesson:
      (void)members->SetMemberLessonStatus(member, RoomState::kNotInLesson);
      break;
    // Changes the user's own record; the notice's "dwGroupMemUin", read above, plays no part in
    // this case.
    case Change::EndLesson:
      (void)members->SetMemberLessonStatus(ContactUtil::GetSelfUin(services), RoomState::kNotInLesson);
      break;
    // The later changes do not get this far, because Handle asks ChangesBefore first.
    default:
      break;
  }
}

void ApplyAfter(Change change, IGroup* group, IBaseData* notice) {
  // Also the way out for Change::None, which does reach this function: Handle leaves the group
  // empty for it.
  if (!group) return;
  const DWORD room = ReadDword(notice, u"dwRoomId");
  // Entering a room and being allocated to one both come here. Only the member's record changes;
  // the room list is left alone.
  if (change == Change::MemberRoom) {
    ComPtr<IGroupMemberMgr> members;
    if (SUCCEEDED(group->GetMemberMgr(members.Put())) && members)
      (void)members->SetMemberRoomId(ReadDword(notice, u"dwGroupMemUin"), room);
    return;
  }
  ComPtr<IGroupRoomMgr> rooms;
  if (FAILED(group->GetRoomMgr(rooms.Put())) || !rooms) return;
  // The notice itself serves as the source of the room's settings. The kinds that add or modify a
  // room have no prompt, so Handle has not put a prompt text into it.
  if (change == Change::AddRoom) (void)rooms->AddRoom(room, notice);
  if (change == Change::ModifyRoom) (void)rooms->ModifyRoom(room, notice);
  // Because this runs after the events, this code has not yet removed the room while the sinks
  // handle the deletion notice.
  if (change == Change::DeleteRoom) (void)rooms->DeleteRoom(room);
}

// Handle asks this twice, once on each side of the events, so a change is made on one side only. A
// new Change that must come first has to be added both here and in the switch of ApplyBefore;
// otherwise it goes to ApplyAfter.
bool ChangesBefore(Change change) {
  return change == Change::JoinLesson || change == Change::QuitLesson || change == Change::EndLesson;
}

// Logs the speaking queue entry by entry, since the line writer behind LogKeys handles single
// values and does not open arrays. Without a readable array nothing is written.
void LogQueue(IBaseData* notice) {
  ComPtr<IBaseArray> queue;
  UINT count = 0;
  if (FAILED(notice->GetArray(u"arrayMicOrderUserList", queue.Put())) || !queue || FAILED(queue->GetCount(&count)))
    return;
  // An entry that cannot be read is skipped and the rest are still logged.
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> entry;
    if (SUCCEEDED(queue->GetData(i, entry.Put())))
      Log(2, kTag, u"dwGroupMemUin=%1 \r\n"_s.arg(ReadDword(entry.get(), u"dwGroupMemUin")));
  }
}

}  // namespace

bool IsRoomNotice(WORD command) { return Find(command) != nullptr; }

HRESULT Handle(const ServiceSource& services, WORD command, IBaseData* notice, IGroupMgr* groups) {
  const Kind* kind = Find(command);
  // Checked before the first read, as the steps below use the notice and the row without testing
  // them again.
  if (!notice || !kind) return E_INVALIDARG;
  const DWORD number = ReadDword(notice, u"dwGroupId");
  // The reference is held until the function returns, so the group outlives the sink calls and can
  // still be changed after them.
  const ComPtr<IGroup> group = kind->change != Change::None ? GroupOf(groups, number) : ComPtr<IGroup>();
  // Done ahead of the events so that a sink asking for the lesson status while it handles the
  // notice finds the new one.
  if (ChangesBefore(kind->change)) ApplyBefore(services, kind->change, group.get(), notice);
  LogKeys(kTag, QString::fromUtf16(kind->title), notice, kind->keys);
  if (command == GroupNotice::kMicGrabbedOrLeft || command == GroupNotice::kMicTurnPassed) LogQueue(notice);
  // Goes out with the group number even when the group is not in the user's list.
  RoomEvents::Raise(command, number, notice);
  // Worked out after the first event has returned; the names it needs are looked up at this point.
  if (const std::optional<QString> prompt = kind->prompt(services, notice)) {
    // Added to the notice only now, so the sinks of the first event were called without this text.
    notice->SetStr(u"@CallbackResult_strFailPrompt", BaseData::Wide(*prompt));
    RoomEvents::Raise(RoomEvent::kPrompt, number, notice);
  }
  // Exactly the kinds skipped by the earlier test are handled here.
  if (!ChangesBefore(kind->change)) ApplyAfter(kind->change, group.get(), notice);
  // The results of the managers and sinks do not reach the caller; S_OK means that the notice was
  // recognised and passed on.
  return S_OK;
}

}  // namespace RoomNotices
