// The group window following its lecture room.
#include "window/lecture_room_events.h"

#include "interfaces/fauxcam.h"
#include "interfaces/group.h"
#include "interfaces/group_mgr.h"
#include "interfaces/homedeck.h"
#include "interfaces/room_events.h"
#include "kernel/contacts/contact_util.h"
#include "model/lecture_events.h"
#include "model/lecture_model.h"
#include "port/ui/nested_loop.h"
#include "shared/base_data.h"
#include "teachbar/teach_bar_wnd.h"
#include "teachbar/teach_tool_bar.h"
#include "toolbars/group_tool_bar.h"
#include "tree/room_tree_wnd.h"
#include "window/channel_dlg_parts.h"
#include "window/channel_lecture.h"
#include "window/lecture_controls.h"
#include "window/lecture_lines.h"
#include "window/lecture_video_area.h"

using namespace Qt::StringLiterals;

namespace {

// Room events of the lecture controls.
enum : DWORD {
  kLessonJoined = 102,
  kMicModeChanged = 105,
  kOwnQuestion = 106,
  kMaySpeak = 107,
  kQuestionTurnEnded = 108,
  kVoiceLogin = 112,
  kTeacherChanged = 113,
  kLeftVoiceRoom = 114,
  kLessonState = 115,
  kLessonEnded = 116,
  kRoomLessonState = 118,
  kLeftLesson = 120,
  kAdminRight = 122,
  kVoiceLink = 124,
};

// The hand state also covers speaking: kMaySpeak sets it up, and the end of the turn puts it down.
constexpr BYTE kHandDown = 1;
constexpr BYTE kHandUp = 2;
constexpr BYTE kLessonRuns = 1;
constexpr BYTE kLessonJoinOnly = 2;
// A working link enables the bar's exit button and a reconnecting one disables it; other link
// states leave it as it is.
constexpr DWORD kLinkUp = 8;
constexpr DWORD kLinkReconnecting = 14;
constexpr RECT kGroupToolBarRect{7, 42, 370, 81};

// A key's value, 0 when the object lacks it.
DWORD Dword(IBaseData* data, LPCWSTR key) {
  // A failed read resets the value, so whatever the call may have written is not used. Callers
  // cannot tell a missing key from a real 0: without btTeachingFlag, for example, a lesson counts
  // as not running.
  DWORD value = 0;
  if (data && FAILED(data->GetDword(key, &value))) value = 0;
  return value;
}
BYTE Byte(IBaseData* data, LPCWSTR key) {
  BYTE value = 0;
  if (data && FAILED(data->GetByte(key, &value))) value = 0;
  return value;
}
WORD Word(IBaseData* data, LPCWSTR key) {
  WORD value = 0;
  if (data && FAILED(data->GetWord(key, &value))) value = 0;
  return value;
}

}  // namespace

namespace talkpane {

// Only references are kept, so all five objects must outlive this one.
LectureRoomEvents::LectureRoomEvents(CChannelDlg& window, CChannelDlg::Parts& parts, ChannelLecture& lecture,
                                     LectureControls& controls, LectureVideoArea& video)
    : m_window(window), m_parts(parts), m_lecture(lecture), m_controls(controls), m_video(video) {}

// Takes each room event, checks that it belongs to this group and brings the teaching bar, the
// voice controls, the video area and the lecture state into line. The state is shared with the
// window: lectureCommand decides what the next press of the lecture item does, and outOfClass
// records that the user is not in the lesson. Events for another group or a destroyed window give
// 1; the rest give 0, even if nothing was done.
HRESULT LectureRoomEvents::OnRoomEvt(DWORD event, DWORD group, IBaseData* data) {
  CChannelDlg::Parts& p = m_parts;
  if (group != p.key || !m_window.m_hWnd) return 1;
  LectureState& s = m_lecture.state;
  CTeachBarWnd* bar = m_lecture.bar;
  // The bar and its tool bar may each be absent, so every use below is guarded.
  CTeachToolBar* tool = bar ? bar->ToolBar() : nullptr;
  switch (event) {
    case kLessonJoined:
      OnLessonJoined(data);
      return 0;
    case kMicModeChanged:
      if (tool) tool->ApplyMicMode(Byte(data, u"btMicMode"));
      // A new microphone mode drops any raised hand.
      s.handState = kHandDown;
      return 0;
    case kOwnQuestion:
      // Type 1 raises the own hand and type 2 lowers it; any other type leaves state and tip
      // alone.
      if (const BYTE type = Byte(data, u"btQuestionType"); type == 1 || type == 2) {
        s.handState = type == 1 ? kHandUp : kHandDown;
        if (bar) bar->SetAskTip(type == 1 ? u"取消举手"_s : QString::fromUtf16(kAskMicTip));
      }
      return 0;
    case kMaySpeak:
    case kQuestionTurnEnded:
      // Both events set the hand and the tip together: permission to speak offers to cancel
      // speaking, and the end of the turn restores the asking tip.
      s.handState = event == kMaySpeak ? kHandUp : kHandDown;
      if (bar) bar->SetAskTip(event == kMaySpeak ? u"取消发言"_s : QString::fromUtf16(kAskMicTip));
      return 0;
    case kVoiceLogin:
      OnVoiceLogin(data);
      return 0;
    case kTeacherChanged:
      OnTeacherChanged(data);
      return 0;
    case kLeftVoiceRoom:
      m_video.Close(true);
      return 0;
    case kLessonState:
      OnLessonState(data);
      return 0;
    case kLessonEnded:
      OnLessonEnded();
      return 0;
    case kRoomLessonState:
      OnRoomLessonState(data);
      return 0;
    case kLeftLesson:
      OnLeftLesson(data);
      return 0;
    case kAdminRight:
      OnAdminChanged(data);
      return 0;
    case kVoiceLink: {
      const DWORD state = Dword(data, u"wRoomReserve");
      if (bar && (state == kLinkUp || state == kLinkReconnecting)) bar->EnableExitButton(state == kLinkUp);
      return 0;
    }
    case RoomEvent::kPrompt: {
      QString text;
      if (data && BaseData::GetStr(data, u"@CallbackResult_strFailPrompt", text) && !text.isEmpty() && p.view)
        AppendPromptLine(*p.view, text);
      return 0;
    }
    case RoomEvent::kGiftPresented:
      if (p.view) AppendGiftLine(m_window.Services(), *p.view, data);
      return 0;
    case RoomEvent::kSelfLeft:
      m_window.RequestClose();
      return 0;
    default:
      return 0;
  }
}

// True for the group's owner and its administrators. Every failed lookup counts as an ordinary
// member, so the manager's controls are not offered on doubt.
bool LectureRoomEvents::IsGroupManager() const {
  const auto groups = FindService<IGroupMgr>(m_window.Services());
  ComPtr<IGroup> group;
  if (!groups || FAILED(groups->GetGroup(m_parts.key, group.Put())) || !group) return false;
  BOOL admin = FALSE;
  BOOL owner = FALSE;
  if (FAILED(group->GetMemberRole(ContactUtil::GetSelfUin(m_window.Services()), &admin, &owner))) return false;
  return admin || owner;
}

bool LectureRoomEvents::RoomInQueueMode() const {
  const lecture::LectureModel* model = m_lecture.tree ? m_lecture.tree->Model() : nullptr;
  // Any microphone mode other than 0 counts as queue mode. Without a tree or model the answer is
  // false.
  return model && model->Lesson().btMicMode != 0;
}

void LectureRoomEvents::SetLectureItemText(bool endsLesson) {
  // Item 0 is the lecture item. Its text should agree with lectureCommand, where 1 starts a lesson
  // and 0 ends it, so callers change the two together.
  if (CGroupToolBar* tools = m_parts.toolBar; tools && tools->m_hWnd)
    (void)tools->SetButtonText(0, endsLesson ? u"结束讲课"_s : u"发起讲课"_s);
}

void LectureRoomEvents::SetToolBarTeacher(DWORD uin) {
  CTeachToolBar* tool = m_lecture.bar ? m_lecture.bar->ToolBar() : nullptr;
  if (!tool) return;
  // The number is stored and the caption rebuilt from it; 0 is passed when the user gives up
  // teaching.
  tool->SetTeacherUin(uin);
  tool->UpdateCaption(uin);
}

void LectureRoomEvents::ShowListenerMode() {
  // Asking is disabled while the room is not in the chairman's mode.
  if (m_lecture.bar) m_lecture.bar->ShowListenerMode(RoomInQueueMode());
}

void LectureRoomEvents::OnLessonJoined(IBaseData* data) {
  LectureState& s = m_lecture.state;
  const DWORD teacher = Dword(data, u"dwTeacherUin");
  s.outOfClass = false;
  // For a manager the lecture item now ends the lesson. Listener mode is skipped only for a
  // manager who is the teacher, whose bar keeps its mode.
  if (IsGroupManager()) {
    s.lectureCommand = 0;
    SetLectureItemText(true);
    if (ContactUtil::GetSelfUin(m_window.Services()) != teacher) ShowListenerMode();
  } else {
    ShowListenerMode();
  }
  if (CTeachBarWnd* bar = m_lecture.bar) {
    bar->SetGroupId(m_parts.key);
    if (CTeachToolBar* tool = bar->ToolBar()) tool->SetRoomId(Dword(data, u"dwRoomId"));
  }
  // Marks this window as the one holding the lecture; OnLessonEnded and OnLeftLesson take the mark
  // away again.
  m_window.SetLectureHolder(true);
  m_controls.Enable(true);
  // Hands over the volumes chosen on the sliders, which the devices may not have received yet.
  m_controls.ApplyVolumes();
}

void LectureRoomEvents::OnVoiceLogin(IBaseData* data) {
  VideoRecord video;
  video.server = ServerAddressText(Dword(data, u"dwServerIP"));
  video.port = Word(data, u"wServerPort");
  // The event carries whether the own user teaches as a truth value, not as a Uin.
  video.teacher = lecture::ReadEventNumber(kVoiceLogin, data, u"dwTeacherUin").value_or(0) != 0 ? 1 : 0;
  video.videoOn = Byte(data, u"btVideoOnOffFlag");
  video.width = Word(data, u"wWindowWidth");
  video.height = Word(data, u"wWindowHeight");
  video.group = m_parts.key;
  video.room = Dword(data, u"dwRoomId");
  // The record is filled completely before the video area opens with it.
  m_video.Open(video);
  // The listener's video button follows the teacher's video flag. The teacher's own button is left
  // alone.
  if (!video.teacher && m_lecture.bar) m_lecture.bar->EnableVideoButton(video.videoOn != 0);
}

// If user 100 hands over to user 200, user 100 has recording stopped, gets the student role and
// listener mode, and passes 0 to SetTeacher. User 200 gets the record button, the teacher role and
// teacher mode. Everyone else has only the recording role and the toolbar's teacher updated.
void LectureRoomEvents::OnTeacherChanged(IBaseData* data) {
  const DWORD self = ContactUtil::GetSelfUin(m_window.Services());
  const DWORD oldTeacher = Dword(data, u"dwTeacherUin");
  const DWORD newTeacher = Dword(data, u"dwToTeacherUin");
  const bool isNew = self == newTeacher;
  if (isNew) m_controls.EnableRecordButton(true);
  if (self == oldTeacher) {
    // The flag keeps the worker from enabling the record button again when the stop completes,
    // which would undo the next call.
    m_controls.PostRecordStop(true);
    m_controls.EnableRecordButton(false);
  }
  // Also reaches listeners who are neither the old nor the new teacher; it has no effect unless a
  // recording runs.
  m_controls.SwitchRecordRole(isNew ? kRecordTeacher : kRecordStudent);
  const auto video = m_lecture.links.fauxcam();
  if (!video) return;
  SetToolBarTeacher(newTeacher);
  // From here on only the two people changing places are concerned.
  if (self != oldTeacher && !isNew) return;
  m_lecture.state.handState = kHandDown;
  CTeachBarWnd* bar = m_lecture.bar;
  if (CTeachToolBar* tool = bar ? bar->ToolBar() : nullptr) {
    // The video button is reset for the new role before the bar changes its mode.
    tool->ResetVideoButton(isNew);
    tool->RedrawWindow();
  }
  if (bar) {
    if (isNew)
      bar->ShowTeacherMode(RoomInQueueMode());
    else
      ShowListenerMode();
    bar->SetGroupId(m_parts.key);
    if (CTeachToolBar* tool = bar->ToolBar()) tool->SetRoomId(Dword(data, u"dwRoomId"));
  }
  // The video area is arranged again only if it is on show, since its layout depends on who
  // teaches.
  if (m_lecture.state.videoShown) m_video.Layout(1);
  (void)video->SetTeacher(isNew ? 1 : 0);
}

void LectureRoomEvents::OnLessonState(IBaseData* data) {
  LectureState& s = m_lecture.state;
  const bool manager = IsGroupManager();
  const BYTE teaching = Byte(data, u"btTeachingFlag");
  const DWORD teacher = Dword(data, u"dwTeacherUin");
  const BYTE micMode = Byte(data, u"btMicMode");
  // Set for everyone, but the lecture item's text changes for managers only.
  s.lectureCommand = 0;
  m_window.SetLectureHolder(true);
  if (ContactUtil::GetSelfUin(m_window.Services()) == teacher) m_controls.EnableRecordButton(true);
  // A window without the group tool bar takes only the lecture command, the holder mark and the
  // teacher's record button from this event.
  if (!m_parts.toolBar) return;
  m_controls.Enable(true);
  CTeachBarWnd* bar = m_lecture.bar;
  // A manager gets the teacher's bar unless the lesson can only be joined (flag 2).
  if (manager && teaching != kLessonJoinOnly) {
    s.outOfClass = false;
    SetLectureItemText(true);
    if (bar) bar->ShowTeacherMode(micMode != 0);
    SetToolBarTeacher(teacher);
  } else {
    bool outOfClass = false;
    if (teaching != kLessonJoinOnly) {
      ShowListenerMode();
    } else {
      // Takes back the Enable(true) above: a user who has yet to join has no voice controls, only
      // the join bar.
      m_controls.Enable(false);
      if (manager) SetLectureItemText(true);
      if (bar) bar->ShowJoinMode();
      outOfClass = true;
    }
    SetToolBarTeacher(teacher);
    s.outOfClass = outOfClass;
  }
  if (bar) {
    bar->SetGroupId(m_parts.key);
    if (CTeachToolBar* tool = bar->ToolBar()) tool->SetRoomId(Dword(data, u"dwRoomId"));
  }
  // Only a running lesson competes with another classroom, so the question is left out for the
  // other flags.
  if (teaching != kLessonRuns) return;
  const auto homedeck = FindService<IHomedeckMgr>(m_window.Services());
  auto* current = homedeck ? static_cast<CChannelDlg*>(homedeck->GetActiveClassroom()) : nullptr;
  // The stored classroom may be a window that has since closed, so it is checked before it is
  // used.
  if (!current || current == &m_window || !IsLiveChannelWindow(current)) return;
  const auto asked = port::ui::RunNested(&m_window, [&homedeck, this] {
    return homedeck->ShowMessageBox(u"提示:"_s, u"您正在听课，加入其他课堂会关闭当前课堂，是否继续"_s,
                                    homedeck::kBoxOkCancel, &m_window);
  });
  // Declining keeps the other classroom active; the controls set above stay as they are.
  if (asked.OwnerGone() || *asked != S_OK) return;
  // The other classroom's window may have gone while the question was open.
  // JoinRoomVoice does nothing for a window without its room tree.
  if (homedeck->GetActiveClassroom() == current && IsLiveChannelWindow(current))
    current->JoinRoomVoice(s.outOfClass ? 1 : 0);
  // Comes after the other window was told, because that step still needs it to be the active
  // classroom.
  m_window.SetCurrentClassroom(&m_window);
}

void LectureRoomEvents::OnLessonEnded() {
  LectureState& s = m_lecture.state;
  // Posted first, with the flag that keeps the record button off once the worker has stopped.
  m_controls.PostRecordStop(true);
  // The next press of the lecture item starts a lesson again.
  s.lectureCommand = 1;
  s.outOfClass = true;
  if (const auto homedeck = FindService<IHomedeckMgr>(m_window.Services());
      homedeck && homedeck->GetActiveClassroom() == &m_window)
    m_window.SetCurrentClassroom(nullptr);
  const bool manager = IsGroupManager();
  m_controls.Enable(false);
  if (manager) SetLectureItemText(false);
  s.handState = kHandDown;
  m_window.SetLectureHolder(false);
  if (m_lecture.bar) m_lecture.bar->ShowToolBar(SW_HIDE);
  m_controls.EnableRecordButton(false);
}

void LectureRoomEvents::OnRoomLessonState(IBaseData* data) {
  LectureState& s = m_lecture.state;
  CTeachBarWnd* bar = m_lecture.bar;
  // The bar starts hidden, and only the branches that find a running lesson bring it back.
  if (bar) bar->ShowToolBar(SW_HIDE);
  const bool manager = IsGroupManager();
  const BYTE micMode = Byte(data, u"btMicMode");
  const DWORD teacher = Dword(data, u"dwTeacherUin");
  const DWORD status = Dword(data, u"dwRoomUserStatus");
  const BYTE teaching = Byte(data, u"btTeachingFlag");
  const BYTE reserve = Byte(data, u"wRoomReserve");
  const bool hasTools = m_parts.toolBar != nullptr;
  if (teaching == kLessonRuns) {
    s.lectureCommand = 0;
    // A status of 0 means the lesson runs without this user. A member with teaching flag 1 and
    // status 0 gets the join bar, disabled voice controls and outOfClass set.
    const bool inLesson = status != 0;
    if (manager && hasTools) {
      SetLectureItemText(true);
      if (ContactUtil::GetSelfUin(m_window.Services()) == teacher) {
        // With reserve 1 the teacher's bar is shown again as it stands; otherwise its mode and
        // caption are set anew.
        if (reserve == 1) {
          if (bar) bar->ShowToolBar(SW_SHOW);
        } else {
          if (bar) bar->ShowTeacherMode(micMode != 0);
          SetToolBarTeacher(teacher);
        }
      } else if (inLesson) {
        // A manager who does not teach is treated as a listener while inside the lesson and is
        // offered to join while outside.
        ShowListenerMode();
      } else {
        if (bar) bar->ShowJoinMode();
        SetToolBarTeacher(teacher);
      }
    } else if (!manager) {
      if (inLesson) {
        ShowListenerMode();
      } else {
        if (bar) bar->ShowJoinMode();
        SetToolBarTeacher(teacher);
      }
    }
    // The voice controls and outOfClass come from the same value, so they cannot disagree.
    m_controls.Enable(inLesson);
    s.outOfClass = !inLesson;
  } else {
    m_controls.Enable(false);
    // No lesson runs, so the next lecture command is a start.
    s.lectureCommand = 1;
    if (manager && hasTools) SetLectureItemText(false);
    s.outOfClass = true;
  }
  if (CGroupToolBar* tools = m_parts.toolBar; tools && tools->m_hWnd) {
    // The label goes to a different item for each role: item 2 for managers and item 1 for
    // members.
    if (manager)
      (void)tools->SetButtonText(2, u"问题盒子"_s);
    else
      (void)tools->SetButtonText(1, u"提问"_s);
  }
}

void LectureRoomEvents::OnLeftLesson(IBaseData* data) {
  LectureState& s = m_lecture.state;
  // Recording is told to stop before the video closes, and the record button stays off.
  m_controls.PostRecordStop(true);
  m_video.Close(true);
  const bool manager = IsGroupManager();
  // The caption is cleared only if the leaving user was the teacher; a listener's bar keeps the
  // teacher's name.
  if (ContactUtil::GetSelfUin(m_window.Services()) == Dword(data, u"dwTeacherUin")) SetToolBarTeacher(0);
  s.outOfClass = true;
  // With flag 1 the bar disappears and a manager may start a new lesson. With any other flag the
  // join bar appears, so the user can come back.
  if (Byte(data, u"btTeachingFlag") == kLessonRuns) {
    if (manager) {
      s.lectureCommand = 1;
      SetLectureItemText(false);
    }
    if (m_lecture.bar) m_lecture.bar->ShowToolBar(SW_HIDE);
  } else {
    s.lectureCommand = 0;
    if (m_lecture.bar) m_lecture.bar->ShowJoinMode();
  }
  s.handState = kHandDown;
  m_window.SetLectureHolder(false);
  m_controls.Enable(false);
  m_controls.EnableRecordButton(false);
}

void LectureRoomEvents::OnAdminChanged(IBaseData* data) {
  const BYTE operation = Byte(data, u"cOpType");
  // 1 grants the administrator right and 2 withdraws it; other operations are ignored.
  if (operation != 1 && operation != 2) return;
  const bool granted = operation == 1;
  // The tool bar is rebuilt for the new right before its lecture item gets a text, since the item
  // to be labelled belongs to the rebuilt bar.
  if (CGroupToolBar* tools = m_parts.toolBar; tools && tools->m_hWnd) tools->Rebuild(granted, kGroupToolBarRect);
  if (granted) {
    const BYTE teaching = Byte(data, u"btTeachingFlag");
    // Only 0 and 1 say clearly whether a lesson runs. A flag of 2 leaves the text from the
    // rebuild.
    if (teaching == 1 || teaching == 0) SetLectureItemText(teaching == 1);
    return;
  }
  const auto video = m_lecture.links.fauxcam();
  // Losing the right matters further only to the current teacher, who is turned into a listener
  // below; this also needs the video service.
  if (ContactUtil::GetSelfUin(m_window.Services()) != Dword(data, u"dwTeacherUin") || !video) return;
  SetToolBarTeacher(0);
  m_lecture.state.handState = kHandDown;
  CTeachBarWnd* bar = m_lecture.bar;
  if (CTeachToolBar* tool = bar ? bar->ToolBar() : nullptr) {
    // The teacher's video is stopped before the bar changes to listener mode.
    tool->StopVideo();
    tool->RedrawWindow();
  }
  ShowListenerMode();
  if (bar) bar->SetGroupId(m_parts.key);
  if (m_lecture.state.videoShown) m_video.Layout(1);
  (void)video->SetTeacher(0);
}

}  // namespace talkpane
