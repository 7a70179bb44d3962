// The commands of the tree: the room and member menus, entering a room, opening a chat, and the
// lesson, microphone and question requests the group window and its right panel send.
#include <optional>

#include <QWidget>

#include "interfaces/audio_device.h"
#include "interfaces/group.h"
#include "interfaces/homedeck.h"
#include "interfaces/homedeck_setting.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/web/web_entry.h"
#include "links/member_actions.h"
#include "lookkit/menu_xp.h"
#include "model/lecture_model.h"
#include "port/ui/nested_loop.h"
#include "shared/base_data.h"
#include "storage/config.h"
#include "tree/lecture_members.h"
#include "tree/room_dialogs.h"
#include "tree/room_tree_wnd.h"

using namespace Qt::StringLiterals;
using namespace lecture;

namespace {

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

constexpr BYTE kEndQuestion = 2;
constexpr int kMaxSpeakers = 3;

struct Rights {
  bool admin = false;
  bool owner = false;
  bool manages() const { return admin || owner; }
};

Rights RightsOf(IGroup* group, DWORD uin) {
  BOOL admin = FALSE;
  BOOL owner = FALSE;
  if (group) (void)group->GetMemberRole(uin, &admin, &owner);
  return {admin != FALSE, owner != FALSE};
}

bool SelfOnline() {
  WORD status = 0;
  return ContactUtil::GetContactStatus(ContactUtil::GetSelfUin(), status) && status != 0 && status != 255;
}

// The group's shield list as Uins, none when it cannot be read.
std::optional<std::vector<DWORD>> ShieldList(IHomedeckSetting* settings, DWORD group) {
  ComPtr<IBaseArray> list;
  // An unreadable list is nullopt, not an empty vector, so that a caller can tell "nobody
  // shielded" from "unknown" before it writes a list back.
  if (FAILED(settings->GetShieldList(group, list.put())) || !list) return std::nullopt;
  return BaseData::DwordsOf(list.get());
}

// Hands over a complete list, not a change to it: callers pass each Uin that is to stay shielded,
// and an empty vector for none. If the array cannot be created, nothing is stored.
void StoreShieldList(IHomedeckSetting* settings, DWORD group, const std::vector<DWORD>& uins) {
  ComPtr<IBaseArray> list;
  if (!BaseData::CreateArray(list.put()) || !list) return;
  for (DWORD uin : uins) (void)list->AddDword(uin);
  (void)settings->SetShieldList(group, list.get());
}

// Activates the window, then runs the menu. TPM_RETURNCMD makes the choice the return value
// instead of a WM_COMMAND message. The menu runs its own loop, in which the owner may be
// destroyed, so the result also tells whether it is gone; test that before touching the window
// again.
port::ui::LoopResult<BOOL> Track(CMenuXP& menu, CWnd* owner, POINT screen) {
  if (QWidget* w = owner->widget()) w->activateWindow();
  return menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, screen.x, screen.y, owner);
}

}  // namespace

// Returns a LONG because room id 0, the hall, is a real room: -1 means that the own user is in no
// room or that there is no model. Callers therefore test for < 0, not for 0.
LONG CRoomTreeWnd::ownRoom() const {
  const RoomNode* room = m_model ? m_model->Tree().FindRoomOfMember(selfUin()) : nullptr;
  return room ? LONG(room->info.dwRoomId) : -1;
}

// --- Menus ----------------------------------------------------------------------------------

void CRoomTreeWnd::onRButtonDown(POINT point) {
  m_selection.clear();
  const std::pair<int, int> under = HitTest(point);
  m_selected = under;
  m_selection.push_back(under);
  const RoomNode* room = roomAt(under.first);
  POINT screen = point;
  ClientToScreen(&screen);
  // The guard outlives both menus: the window can be destroyed while one is open, and Invalidate()
  // would then touch a dead object.
  const port::ui::LoopGuard menus(this);
  if (room && under.second < 0)
    showRoomMenu(*room, screen);
  else if (room)
    showMemberMenu(*room, memberAt(under), screen);
  if (menus.OwnerAlive()) Invalidate();
}

void CRoomTreeWnd::showRoomMenu(const RoomNode& node, POINT screen) {
  // A copy, since room events handled while the menu is open may free the node. After Track the
  // code works from this copy and looks the node up again by id.
  const RoomInfo room = node.info;
  CMenuXP menu;
  (void)menu.CreatePopupMenu();
  (void)menu.AppendODMenu(MF_STRING, new CMenuXPText(kEnterRoom, u"进入群"_s));
  (void)menu.AppendODMenu(MF_STRING, new CMenuXPText(kRoomInfo, u"群信息"_s));
  // Room ids use one byte for each level, so an id up to 0xFF is the hall or a first-level room.
  // Room 0x05 gets the item, room 0x0105 does not, which keeps this menu from nesting rooms
  // deeper.
  if (room.dwRoomId <= 0xFF) (void)menu.AppendODMenu(MF_STRING, new CMenuXPText(kNewSubRoom, u"新建子群"_s));
  (void)menu.AppendODMenu(MF_STRING, new CMenuXPText(kDeleteRoom, u"删除子群"_s));
  const auto command = Track(menu, this, screen);
  if (command.OwnerGone()) return;
  switch (*command) {
    case kEnterRoom:
      EnterRoom(room.dwRoomId, false);
      break;
    case kRoomInfo:
      if (m_dialogs) m_dialogs->ShowRoomInfo(this, room, RightsOf(group().get(), selfUin()).manages());
      break;
    case kNewSubRoom:
      if (m_dialogs) m_dialogs->ShowCreateRoom(this, room.dwGroupId, room.dwRoomId, room.strRoomName);
      break;
    case kDeleteRoom: {
      if (!m_dialogs || !m_dialogs->ConfirmDeleteRoom(this)) break;
      // The confirmation ran a loop of its own, so the children are read from a fresh lookup, and
      // empty child slots do not count. A room no longer in the tree counts as having no
      // sub-rooms, and the request still goes out.
      const RoomNode* still = m_model->Tree().FindRoomNode(room.dwRoomId);
      const bool hasSubRooms = still && std::any_of(still->children.begin(), still->children.end(),
                                                    [](const auto& child) { return child != nullptr; });
      if (hasSubRooms) {
        (void)MessageBox(u"请先删除子群后再删除该群"_s, u"提示："_s, MB_OK);
        break;
      }
      if (const ComPtr<IGroup> object = group())
        (void)object->AdmDelRoom(room.dwRoomId, m_model->SinkFor(&LectureModel::OnDeleteRoomReply));
      break;
    }
    default:
      break;
  }
}

// Builds one of two menus. The own row offers just ending the own turn; another member's row
// collects items by group mode, rights and lesson state. The choice is acted on after the menu's
// loop, so what may have changed meanwhile, such as the member's entry, is read again first.
void CRoomTreeWnd::showMemberMenu(const RoomNode& node, DWORD uin, POINT screen) {
  const DWORD roomId = node.info.dwRoomId;
  const LessonState& lesson = m_model->Lesson();
  const bool inCurrent = roomId == lesson.dwRoomId;
  CMenuXP menu;
  (void)menu.CreatePopupMenu();
  if (uin == selfUin()) {
    const RoomUserEntry* own = m_model->FindRoomUser(uin);
    // The own row has a menu only while the own user speaks as a questioner in this room's lesson;
    // the teacher gets none.
    if (!inCurrent || !own || own->dwRoomUserStatus != kQuestionerSpeaking || uin == lesson.dwTeacherUin) return;
    (void)menu.AppendODMenu(MF_STRING, new CMenuXPText(kEndOwnTurn, u"结束发言"_s));
    if (*Track(menu, this, screen) != kEndOwnTurn || ownRoom() < 0) return;
    if (const ComPtr<IGroup> object = group())
      (void)object->UserQuestion(roomId, kEndQuestion, u"", m_model->SinkFor(&LectureModel::OnQuestionReply));
    return;
  }
  const ComPtr<IGroup> object = group();
  const ComPtr<IHomedeckSetting> settings = FindService<IHomedeckSetting>(m_services);
  BOOL shielded = FALSE;
  // Used for the check mark alone; toggleShield asks again when the item is chosen.
  if (settings) (void)settings->IsShielded(uin, m_dwOwnerId, &shielded);
  (void)menu.AppendODMenu(SelfOnline() ? MF_ENABLED : MF_GRAYED,
                          new CMenuXPText(kSendMessage, DOR::LoadStringW(u"Member_Menu_SendMsg"_s)));
  (void)menu.AppendODMenu(MF_STRING, new CMenuXPText(kViewInfo, DOR::LoadStringW(u"Member_Menu_ViewInfo"_s)));
  if (m_bGroupMode) {
    (void)menu.AppendODMenu(MF_STRING, new CMenuXPText(kMiniBlog, DOR::LoadStringW(u"Menu_Open_His_MiniBlog"_s)));
    (void)menu.AppendODMenu(shielded ? MF_CHECKED : MF_UNCHECKED, new CMenuXPText(kShield, u"屏蔽此人消息"_s));
  }
  if (!ContactUtil::IsBuddy(uin))
    (void)menu.AppendODMenu(MF_STRING, new CMenuXPText(kAddContact, DOR::LoadStringW(u"Member_Menu_Add"_s)));
  if (RightsOf(object.get(), selfUin()).manages())
    (void)menu.AppendODMenu(MF_STRING, new CMenuXPText(kDeleteMember, DOR::LoadStringW(u"Member_Menu_Delete"_s)));
  // The teacher's items in chairman mode, for the member's first entry in the room.
  const RoomUserEntry* user = m_model->FindRoomUser(uin);
  if (inCurrent && selfUin() == lesson.dwTeacherUin && lesson.btMicMode == 0 && user) {
    const DWORD status = user->dwRoomUserStatus;
    if ((status == kListening || status == kHandRaised) && m_model->SpeakerCount() < kMaxSpeakers)
      (void)menu.AppendODMenu(MF_STRING, new CMenuXPText(kQuestionTurn, u"允许发言"_s));
    else if (status == kQuestionerSpeaking)
      (void)menu.AppendODMenu(MF_STRING, new CMenuXPText(kQuestionTurn, u"结束发言"_s));
    // This asks for the rights of the clicked member, not of the own user: the teacher role is
    // offered for an admin or owner who takes part in the lesson.
    if (status != kNotInLesson && RightsOf(object.get(), uin).manages())
      (void)menu.AppendODMenu(MF_STRING, new CMenuXPText(kMakeTeacher, u"设为老师"_s));
  }
  const auto command = Track(menu, this, screen);
  if (command.OwnerGone()) return;
  // Room events handled while the menu was open may have moved or erased the entry.
  user = m_model->FindRoomUser(uin);
  switch (*command) {
    case kSendMessage:
      OpenChatWith(uin);
      break;
    case kViewInfo:
      if (const auto homedeck = FindService<IHomedeckMgr>(m_services)) (void)homedeck->ShowContactInfo(uin, 0);
      break;
    case kMiniBlog:
      (void)Util::Web::GotoMiniBlog(m_services, uin);
      break;
    case kShield:
      if (settings) toggleShield(uin);
      break;
    case kAddContact:
      AddMemberAsContact(m_services, uin);
      break;
    case kDeleteMember:
      ConfirmAndDeleteMember(m_services, uin, m_dwOwnerId);
      break;
    case kQuestionTurn:
      if (!object || !user) break;
      // Allowing and ending a turn share one command id, and the status after the menu closed
      // decides, not the label. If the member began a questioner's turn while "允许发言" was on show,
      // choosing it ends that turn.
      if (user->dwRoomUserStatus == kQuestionerSpeaking)
        (void)object->AdmEndQuestion(uin, roomId, m_model->SinkFor(&LectureModel::OnEndQuestionReply));
      else
        (void)object->AdmAllowQuestion(uin, roomId, m_model->SinkFor(&LectureModel::OnAllowQuestionReply));
      break;
    case kMakeTeacher:
      if (object)
        (void)object->AdmChangeTeacher(roomId, lesson.dwTeacherUin, uin,
                                       m_model->SinkFor(&LectureModel::OnChangeTeacherReply));
      break;
    default:
      break;
  }
}

void CRoomTreeWnd::toggleShield(DWORD uin) {
  const ComPtr<IHomedeckSetting> settings = FindService<IHomedeckSetting>(m_services);
  if (!settings) return;
  BOOL shielded = FALSE;
  (void)settings->IsShielded(uin, m_dwOwnerId, &shielded);
  std::optional<std::vector<DWORD>> list = ShieldList(settings.get(), m_dwOwnerId);
  if (shielded) {
    if (list) std::erase(*list, uin);
  } else {
    // Adding to an unread list would store this one Uin alone and drop the others, so nothing is
    // written.
    if (!list) return;
    list->push_back(uin);
  }
  StoreShieldList(settings.get(), m_dwOwnerId, list.value_or(std::vector<DWORD>{}));
}

void CRoomTreeWnd::ShieldAllMembers() {
  const ComPtr<IHomedeckSetting> settings = FindService<IHomedeckSetting>(m_services);
  if (!settings) return;
  int count = 0;
  (void)settings->GetShieldCount(m_dwOwnerId, &count);
  // Compares counts, leaving out the own user: with 10 members, a count of 9 is taken to mean that
  // nobody is left to shield, and the list is not rewritten.
  if (count >= int(m_members.size()) - 1) return;
  std::vector<DWORD> others = m_members;
  std::erase(others, selfUin());
  StoreShieldList(settings.get(), m_dwOwnerId, others);
  Invalidate();
}

void CRoomTreeWnd::UnshieldAllMembers() {
  const ComPtr<IHomedeckSetting> settings = FindService<IHomedeckSetting>(m_services);
  if (!settings) return;
  StoreShieldList(settings.get(), m_dwOwnerId, {});
  Invalidate();
}

// --- Rooms and chats ------------------------------------------------------------------------

void CRoomTreeWnd::EnterRoom(DWORD roomId, bool byDoubleClick) {
  // The order of the steps matters: password, question about leaving the class, quitting the old
  // lesson, closing the voice link, then entering. A refusal at either dialog returns before a
  // request is sent, so the own user stays where it was.
  const RoomNode* node = m_model ? m_model->Tree().FindRoomNode(roomId) : nullptr;
  const ComPtr<IGroup> object = group();
  if (!node || !object) return;
  // Copied before the dialog, since the node may be gone afterwards; the copy also goes into the
  // enter request.
  const QString password = node->info.strPassWord;
  const Rights own = RightsOf(object.get(), selfUin());
  // An admin is never asked. An owner skips the question by double click but is asked from the
  // menu, which passes false. Without a dialogs object, a room with a password stays closed to
  // users who are not exempt.
  const bool exempt = own.admin || (byDoubleClick && own.owner);
  if (!password.isEmpty() && !exempt && (!m_dialogs || !m_dialogs->AskPassword(this, password))) return;
  // The dialog ran its own loop: the room may be gone.
  node = m_model->Tree().FindRoomNode(roomId);
  if (!node || std::find(node->info.members.begin(), node->info.members.end(), selfUin()) != node->info.members.end())
    return;
  const bool inClass = IsOwnUserInLesson();
  if (inClass) {
    const auto homedeck = FindService<IHomedeckMgr>(m_services);
    if (!homedeck) return;
    const auto asked = port::ui::RunNested(this, [&homedeck, this] {
      return homedeck->ShowMessageBox(u"提示："_s, u"你在课堂中，进入其他房间会退出原来的课堂，是否继续?"_s,
                                      homedeck::kBoxYesNo, this);
    });
    // The check for a gone window comes first, since reading on would use members of a destroyed
    // object. An answer other than S_OK leaves the user in the class.
    if (asked.OwnerGone() || *asked != S_OK) return;
  }
  // The teacher quits the lesson even when the own entry does not show attendance. QuitLesson
  // needs the room being left, so without one the whole entry is given up.
  if (selfUin() == m_model->Lesson().dwTeacherUin || inClass) {
    const LONG from = ownRoom();
    if (from < 0) return;
    (void)object->QuitLesson(DWORD(from), m_model->SinkFor(&LectureModel::OnQuitLessonReply));
  }
  if (m_model->MicState() != kMicOff) m_model->CloseVoiceLink();
  (void)object->UserEnterRoom(selfUin(), roomId, BaseData::Wide(password),
                              m_model->SinkFor(&LectureModel::OnEnterRoomReply));
}

void CRoomTreeWnd::OpenChatWith(DWORD uin) { OpenMemberChat(m_services, uin, m_bGroupMode ? 1 : 2, m_dwOwnerId); }

// --- Lesson, microphone and questions -------------------------------------------------------

void CRoomTreeWnd::StartOrEndLesson(int start, const QString& text) {
  const LONG room = ownRoom();
  const ComPtr<IGroup> object = group();
  if (room < 0 || !object || (start != 0 && start != 1)) return;
  const LPCWSTR board = BaseData::Wide(text);
  if (start == 1) {
    m_model->OpenVoiceLink(m_model->Lesson().btMicMode == 0);
    (void)object->AdmStartLesson(DWORD(room), board, m_model->SinkFor(&LectureModel::OnStartLessonReply));
  } else {
    m_model->CloseVoiceLink();
    (void)object->AdmEndLesson(DWORD(room), board, m_model->SinkFor(&LectureModel::OnEndLessonReply));
  }
}

void CRoomTreeWnd::JoinOrQuitLesson(int join) {
  const LONG room = ownRoom();
  const ComPtr<IGroup> object = group();
  // Without a room there is no lesson to join or quit.
  if (room < 0 || !object) return;
  if (join == 1) {
    // Being online is required for joining alone; quitting goes ahead offline, so the voice link
    // is still closed.
    if (!SelfOnline()) {
      if (const auto homedeck = FindService<IHomedeckMgr>(m_services))
        (void)homedeck->ShowMessageBox(u"提示："_s, u"您已经离线，请重新登陆后再尝试此操作"_s, homedeck::kBoxOk, this);
      return;
    }
    m_model->OpenVoiceLink(false);
    (void)object->JoinLesson(DWORD(room), m_model->SinkFor(&LectureModel::OnJoinLessonReply));
  } else if (join == 0) {
    m_model->CloseVoiceLink();
    (void)object->QuitLesson(DWORD(room), m_model->SinkFor(&LectureModel::OnQuitLessonReply));
  }
}

void CRoomTreeWnd::SendQuestion(BYTE type) {
  const LONG room = ownRoom();
  const ComPtr<IGroup> object = group();
  if (room < 0 || !object) return;
  (void)object->UserQuestion(DWORD(room), type, u"问题描述", m_model->SinkFor(&LectureModel::OnQuestionReply));
}

void CRoomTreeWnd::RequestMicMode(BYTE mode) {
  // The request names the room the own user is in, and nothing here changes the mode; the reply
  // goes to the model's sink.
  const LONG room = ownRoom();
  const ComPtr<IGroup> object = group();
  if (room < 0 || !object) return;
  (void)object->AdmSetMicMode(DWORD(room), mode, m_model->SinkFor(&LectureModel::OnSetMicModeReply));
}

void CRoomTreeWnd::RequestUpDownMic(BYTE type) {
  const LONG room = ownRoom();
  const ComPtr<IGroup> object = group();
  if (room < 0 || !object) return;
  (void)object->UpDownMic(DWORD(room), type, m_model->SinkFor(&LectureModel::OnUpDownMicReply));
}

void CRoomTreeWnd::RequestControlMic(BYTE type) {
  const LONG room = ownRoom();
  const ComPtr<IGroup> object = group();
  if (room < 0 || !object) return;
  (void)object->AdmCtrlMic(DWORD(room), type, m_model->SinkFor(&LectureModel::OnControlMicReply));
}

void CRoomTreeWnd::SetSpeakerEnabled(int on) {
  if (!m_model) return;
  // Stored first, so the choice is kept even when there is no audio device manager.
  m_model->SetSpeakerEnabled(on != 0);
  IAudioDeviceMgr* devices = m_model->AudioDevices();
  if (!devices) return;
  if (on == 1)
    (void)devices->OpenSoundOutPutDevice(m_hWnd, 0, 0, 0, 0);
  else
    (void)devices->CloseSoundOutPutDevice();
}

void CRoomTreeWnd::SetMicEnabled(int on) {
  // Unlike the speaker switch, this records nothing without an audio device manager.
  IAudioDeviceMgr* devices = m_model ? m_model->AudioDevices() : nullptr;
  if (!devices) return;
  if (on != 1) {
    (void)devices->CloseSoundInPutDevice();
    m_model->SetMicEnabled(false);
    return;
  }
  // The input device is opened here just while the own user is speaking, as speaker or questioner.
  // Otherwise only the model's flag is set.
  const RoomUserEntry* own = m_model->FindRoomUser(selfUin());
  if (own && (own->dwRoomUserStatus == kSpeaking || own->dwRoomUserStatus == kQuestionerSpeaking))
    (void)devices->OpenSoundInPutDevice(0, 0, 0, 0);
  m_model->SetMicEnabled(true);
}

BOOL CRoomTreeWnd::IsOwnUserInLesson() {
  const RoomUserEntry* own = m_model ? m_model->FindRoomUser(selfUin()) : nullptr;
  return own && own->dwRoomUserStatus != kNotInLesson;
}

void CRoomTreeWnd::LeaveLessonAndAudio() {
  if (m_model) m_model->LeaveLessonAndAudio();
}
