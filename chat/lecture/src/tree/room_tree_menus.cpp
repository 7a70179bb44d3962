/*
 * Builds the two right-click menus of the room tree and carries out the chosen command. Each
 * method gathers what it needs from the node and the model, fills a CMenuXP, lets Track run it as
 * a nested loop and then switches on the returned command. While that loop runs the tree can be
 * rebuilt or its window destroyed, so values needed later are copied beforehand, the owner is
 * checked afterwards and entries are looked up again. Requests to the group object are answered
 * through LectureModel sinks, so a menu method ends without waiting for the result.
 */
#include "tree/room_tree_menus.h"

#include <algorithm>
#include <utility>

#include <QWidget>

#include "interfaces/group.h"
#include "interfaces/homedeck.h"
#include "interfaces/homedeck_setting.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/web/web_entry.h"
#include "links/member_actions.h"
#include "lookkit/menu_xp.h"
#include "model/lecture_model.h"
#include "port/ui/nested_loop.h"
#include "storage/config.h"
#include "tree/lecture_members.h"
#include "tree/room_dialogs.h"
#include "tree/room_tree_wnd.h"
#include "tree/shield_list.h"

using namespace Qt::StringLiterals;

namespace lecture {
namespace {

// Command ids as TPM_RETURNCMD hands them back. A dismissed menu gives 0, so 0 must stay unused
// here; it then falls into the default branch of the switches.
enum TreeCommand : UINT {
  kSendMessage = 100,
  kViewInfo = 101,
  kShield = 102,
  kMiniBlog = 103,
  kAddContact = 104,
  kDeleteMember = 105,
  kEnterRoom = 106,
  kRoomInfo = 107,
  kNewSubRoom = 108,
  kDeleteRoom = 109,
  kQuestionTurn = 111,
  kEndOwnTurn = 112,
  kMakeTeacher = 113,
};

// The question type sent with UserQuestion when the own user gives up the turn to speak.
constexpr BYTE kEndQuestion = 2;
// The item that allows speaking is offered while fewer than this many speak: with 2 speakers it
// appears, with 3 it does not.
constexpr int kMaxSpeakers = 3;

// Activates the owner's widget first and then runs the menu. The result holds the command and also
// tells whether the owner was destroyed meanwhile, which has to be asked before the tree is
// touched again.
port::ui::LoopResult<BOOL> Track(CMenuXP& menu, CWnd* owner, POINT screen) {
  if (QWidget* w = owner->Widget()) w->activateWindow();
  return menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, screen.x, screen.y, owner);
}

}  // namespace

// The group comes as a function and not as an object, so each use asks for the group the tree is
// bound to at that moment.
RoomTreeMenus::RoomTreeMenus(CRoomTreeWnd& tree, ServiceSource services, std::function<ComPtr<IGroup>()> group)
    : m_tree(tree), m_services(std::move(services)), m_group(std::move(group)) {}

void RoomTreeMenus::ShowRoomMenu(const RoomNode& node, POINT screen, RoomDialogs* dialogs) {
  // Copied, because a room list arriving while the menu is open rebuilds the tree and frees the
  // node.
  const RoomInfo room = node.info;
  CMenuXP menu;
  (void)menu.CreatePopupMenu();
  (void)menu.AppendODMenu(MF_STRING, new CMenuXPText(kEnterRoom, u"进入群"_s));
  (void)menu.AppendODMenu(MF_STRING, new CMenuXPText(kRoomInfo, u"群信息"_s));
  // A room's parent id is its own id shifted right by 8 bits. Room 0 and rooms 1 to 255 can
  // therefore take sub-rooms, while 0x0102, already a child of room 1, does not get the item.
  if (room.dwRoomId <= 0xFF) (void)menu.AppendODMenu(MF_STRING, new CMenuXPText(kNewSubRoom, u"新建子群"_s));
  (void)menu.AppendODMenu(MF_STRING, new CMenuXPText(kDeleteRoom, u"删除子群"_s));
  const auto command = Track(menu, &m_tree, screen);
  if (command.OwnerGone()) return;
  switch (*command) {
    case kEnterRoom:
      // False means this is no double click, so the group's owner is asked for the room's password
      // here too.
      m_tree.EnterRoom(room.dwRoomId, false);
      break;
    case kRoomInfo:
      if (dialogs)
        dialogs->ShowRoomInfo(&m_tree, room, RightsOf(m_group().get(), ContactUtil::GetSelfUin(m_services)).Manages());
      break;
    case kNewSubRoom:
      if (dialogs) dialogs->ShowCreateRoom(&m_tree, room.dwGroupId, room.dwRoomId, room.strRoomName);
      break;
    case kDeleteRoom: {
      if (!dialogs || !dialogs->ConfirmDeleteRoom(&m_tree)) break;
      // Looked up by id after the confirmation, since the node from before the menu may be gone.
      // Empty slots among the children are null and do not count as sub-rooms.
      const RoomNode* still = m_tree.Model()->Tree().FindRoomNode(room.dwRoomId);
      const bool hasSubRooms = still && std::any_of(still->children.begin(), still->children.end(),
                                                    [](const auto& child) { return child != nullptr; });
      if (hasSubRooms) {
        (void)m_tree.MessageBox(u"请先删除子群后再删除该群"_s, u"提示："_s, MB_OK);
        break;
      }
      if (const ComPtr<IGroup> object = m_group())
        (void)object->AdmDelRoom(room.dwRoomId, m_tree.Model()->SinkFor(&LectureModel::OnDeleteRoomReply));
      break;
    }
    default:
      break;
  }
}

// The own user gets a menu with the single item to end a question turn, or none; another member
// gets the full menu. The teacher's items need the current room, the own user as its teacher and a
// room-user entry for the member.
void RoomTreeMenus::ShowMemberMenu(const RoomNode& node, DWORD uin, POINT screen, bool groupMode) {
  const DWORD self = ContactUtil::GetSelfUin(m_services);
  const DWORD owner = m_tree.OwnerId();
  const DWORD roomId = node.info.dwRoomId;
  // Copied: binding the tree again while the menu is open replaces the lesson state.
  const LessonState& lesson = m_tree.Model()->Lesson();
  const bool inCurrent = roomId == lesson.dwRoomId;
  const DWORD teacher = lesson.dwTeacherUin;
  CMenuXP menu;
  (void)menu.CreatePopupMenu();
  if (uin == self) {
    const RoomUserEntry* own = m_tree.Model()->FindRoomUser(uin);
    // There is a turn to end only in the current room, while speaking as a questioner, and not for
    // the teacher.
    if (!inCurrent || !own || own->dwRoomUserStatus != kQuestionerSpeaking || uin == teacher) return;
    (void)menu.AppendODMenu(MF_STRING, new CMenuXPText(kEndOwnTurn, u"结束发言"_s));
    if (*Track(menu, &m_tree, screen) != kEndOwnTurn || !m_tree.Model()->Tree().FindRoomOfMember(self)) return;
    if (const ComPtr<IGroup> object = m_group())
      (void)object->UserQuestion(roomId, kEndQuestion, u"", m_tree.Model()->SinkFor(&LectureModel::OnQuestionReply));
    return;
  }
  const ComPtr<IGroup> object = m_group();
  const ComPtr<IHomedeckSetting> settings = FindService<IHomedeckSetting>(m_services);
  // Stays FALSE without the settings service, so the shield item then shows unchecked.
  BOOL shielded = FALSE;
  if (settings) (void)settings->IsShielded(uin, owner, &shielded);
  (void)menu.AppendODMenu(SelfOnline(m_services) ? MF_ENABLED : MF_GRAYED,
                          new CMenuXPText(kSendMessage, DOR::LoadStringW(u"Member_Menu_SendMsg"_s)));
  (void)menu.AppendODMenu(MF_STRING, new CMenuXPText(kViewInfo, DOR::LoadStringW(u"Member_Menu_ViewInfo"_s)));
  if (groupMode) {
    (void)menu.AppendODMenu(MF_STRING, new CMenuXPText(kMiniBlog, DOR::LoadStringW(u"Menu_Open_His_MiniBlog"_s)));
    (void)menu.AppendODMenu(shielded ? MF_CHECKED : MF_UNCHECKED, new CMenuXPText(kShield, u"屏蔽此人消息"_s));
  }
  if (!ContactUtil::IsBuddy(m_services, uin))
    (void)menu.AppendODMenu(MF_STRING, new CMenuXPText(kAddContact, DOR::LoadStringW(u"Member_Menu_Add"_s)));
  if (RightsOf(object.get(), self).Manages())
    (void)menu.AppendODMenu(MF_STRING, new CMenuXPText(kDeleteMember, DOR::LoadStringW(u"Member_Menu_Delete"_s)));
  // The teacher's items in chairman mode, for the member's first entry in the room.
  const RoomUserEntry* user = m_tree.Model()->FindRoomUser(uin);
  if (inCurrent && self == teacher && lesson.btMicMode == 0 && user) {
    const DWORD status = user->dwRoomUserStatus;
    // Both labels carry the same command id; the label follows the status now, the action the
    // status after the menu closes.
    if ((status == kListening || status == kHandRaised) && m_tree.Model()->SpeakerCount() < kMaxSpeakers)
      (void)menu.AppendODMenu(MF_STRING, new CMenuXPText(kQuestionTurn, u"允许发言"_s));
    else if (status == kQuestionerSpeaking)
      (void)menu.AppendODMenu(MF_STRING, new CMenuXPText(kQuestionTurn, u"结束发言"_s));
    // The lesson can be handed to a member who takes part in it and also manages the group.
    if (status != kNotInLesson && RightsOf(object.get(), uin).Manages())
      (void)menu.AppendODMenu(MF_STRING, new CMenuXPText(kMakeTeacher, u"设为老师"_s));
  }
  const auto command = Track(menu, &m_tree, screen);
  if (command.OwnerGone()) return;
  // Room events handled while the menu was open may have moved or erased the entry.
  user = m_tree.Model()->FindRoomUser(uin);
  switch (*command) {
    case kSendMessage:
      m_tree.OpenChatWith(uin);
      break;
    case kViewInfo:
      if (const auto homedeck = FindService<IHomedeckMgr>(m_services)) (void)homedeck->ShowContactInfo(uin, 0);
      break;
    case kMiniBlog:
      (void)Util::Web::GotoMiniBlog(m_services, uin);
      break;
    case kShield:
      if (settings) ToggleShield(settings.get(), owner, uin);
      break;
    case kAddContact:
      AddMemberAsContact(m_services, uin);
      break;
    case kDeleteMember:
      ConfirmAndDeleteMember(m_services, uin, owner);
      break;
    case kQuestionTurn:
      if (!object || !user) break;
      // Decided from the entry just looked up again: if a member with a raised hand began to speak
      // while the menu was open, this ends the turn instead of allowing it.
      if (user->dwRoomUserStatus == kQuestionerSpeaking)
        (void)object->AdmEndQuestion(uin, roomId, m_tree.Model()->SinkFor(&LectureModel::OnEndQuestionReply));
      else
        (void)object->AdmAllowQuestion(uin, roomId, m_tree.Model()->SinkFor(&LectureModel::OnAllowQuestionReply));
      break;
    case kMakeTeacher:
      // Names the teacher as copied before the menu opened, together with the member who is to
      // follow.
      if (object)
        (void)object->AdmChangeTeacher(roomId, teacher, uin,
                                       m_tree.Model()->SinkFor(&LectureModel::OnChangeTeacherReply));
      break;
    default:
      break;
  }
}

}  // namespace lecture
