// The teaching tool bar's own video (on and off, size, pop-out), the class take-over, and its
// reactions to the lecture-room and video-server events of its group.
#include "interfaces/fauxcam.h"
#include "interfaces/group.h"
#include "interfaces/group_notices.h"
#include "interfaces/homedeck_setting.h"
#include "interfaces/room_events.h"
#include "interfaces/video_center.h"
#include "lookkit/button_ex.h"
#include "lookkit/drawing.h"
#include "lookkit/menu_xp.h"
#include "model/group_reply_sink.h"
#include "model/lecture_events.h"
#include "port/hresult.h"
#include "shared/field_read.h"
#include "shared/module_log.h"
#include "teachbar/teach_bar_ids.h"
#include "teachbar/teach_tool_bar.h"

using namespace Qt::StringLiterals;
using namespace lecture::teachbar;
namespace Event = lecture::LectureEvent;

namespace {

// These two values serve both ways: ToggleOwnVideo sends them in VideoOnOffNotify, and
// OnVideoOnOffEvent compares them with btOnOffFlag. Any other flag value there changes nothing.
constexpr BYTE kVideoOn = 1;
constexpr BYTE kVideoOff = 2;
constexpr BYTE kOpRemoved = 2;

// Ties a menu command to the type, width and height that ChooseVideoSize hands to SetVideoSize.
struct VideoSize {
  UINT command;
  BYTE type;
  WORD width;
  WORD height;
};
// The first row equals the start values of m_videoType, m_videoWidth and m_videoHeight, so a
// teacher who never chose a size announces type 1 with 394 by 248. Keep the two in step.
constexpr VideoSize kMenuSizes[] = {{kMenuSmallVideo, 1, 394, 248}, {kMenuLargeVideo, 2, 504, 376}};

void Log(const char16_t* text) { ModuleLog::Write(u"-", 0, u"--", 2, u"CTeachToolBar", u"%s", text); }

// A lecture event's number under its table's type; 0 when missing.
DWORD Read(DWORD event, IBaseData* data, const char16_t* key) {
  // A caller cannot tell a missing field from a real 0. Where that matters, as for the teacher in
  // OnLessonJoined or the size in OnVideoOnOffEvent, ReadEventNumber is called directly and the
  // old value stays.
  return lecture::ReadEventNumber(event, data, key).value_or(0);
}

}  // namespace

// Compares with the current m_teacherUin, so ask before that member is overwritten. Without the
// selfUin link the answer is false.
bool CTeachToolBar::IsTeacher() const { return m_links.selfUin && m_links.selfUin() == m_teacherUin; }

void CTeachToolBar::StoreFauxcamSize(DWORD type) {
  if (const ComPtr<IHomedeckSetting> setting = m_links.setting ? m_links.setting() : nullptr)
    (void)setting->SetVideoWindowSize(type);
}

// --- The own video ----------------------------------------------------------------------------

void CTeachToolBar::StartVideo() {
  // The link itself and the service it returns may both be missing. Then the method leaves before
  // the flag, the text or the size button changes.
  const ComPtr<IFauxcamMgr> fauxcam = m_links.fauxcam ? m_links.fauxcam() : nullptr;
  if (!fauxcam) return;
  // The flag records the request: it is set before the call, and the service's result is not read.
  m_videoRunning = true;
  (void)fauxcam->StartVideo();
  SetText(kVideoButton, u"停止视频"_s);
  // Without can-open-video the size button is left exactly as it was.
  if (m_canOpenVideo) {
    Enable(kSizeButton, true);
    SetTip(kSizeButton, u"设置捕抓视频的尺寸"_s);
    Redraw(kSizeButton);
  }
  Log(u"开始视频");
}

// Does not touch m_stoppedByUser. The caller sets it, because it marks a stop by the user's own
// click.
void CTeachToolBar::StopVideo() {
  const ComPtr<IFauxcamMgr> fauxcam = m_links.fauxcam ? m_links.fauxcam() : nullptr;
  if (!fauxcam) return;
  m_videoRunning = false;
  (void)fauxcam->StopVideo();
  SetText(kVideoButton, u"开启视频"_s);
  if (m_canOpenVideo) {
    SetTip(kSizeButton, u"开启视频后可设置尺寸"_s);
    Enable(kSizeButton, false);
    Redraw(kSizeButton);
  }
  Log(u"结束视频");
}

// A click on the video button. The choice is remembered in m_stoppedByUser: after a stop, a later
// "on" event from the room updates the size but does not start the video again, until the user
// clicks start or another path clears the flag.
void CTeachToolBar::ToggleOwnVideo() {
  BYTE onOff = kVideoOn;
  if (m_videoRunning) {
    StopVideo();
    m_stoppedByUser = true;
    onOff = kVideoOff;
  } else {
    StartVideo();
    m_stoppedByUser = false;
  }
  // Only the teacher's video concerns the room. The current size goes along with the flag, so a
  // size change must be stored in the members before this point.
  if (IsTeacher())
    if (const ComPtr<IGroup> group = Group())
      (void)group->VideoOnOffNotify(m_roomId, onOff, m_videoType, m_videoWidth, m_videoHeight, m_onOffSink.get());
  Redraw(kVideoButton);
}

// Puts the buttons back to the stopped state and records whether the user may open the video. It
// sends nothing to the group and keeps m_stoppedByUser. Without the video service even the new
// right is not stored.
void CTeachToolBar::ResetVideoButton(bool canOpenVideo) {
  const ComPtr<IFauxcamMgr> fauxcam = m_links.fauxcam ? m_links.fauxcam() : nullptr;
  if (!fauxcam) return;
  m_canOpenVideo = canOpenVideo;
  m_videoRunning = false;
  (void)fauxcam->StopPreview(0);
  if (canOpenVideo) {
    SetText(kVideoButton, u"开启视频"_s);
    Log(u"重新设置 按钮为 开启视频");
  } else {
    SetText(kVideoButton, u"开始视频"_s);
  }
  Enable(kVideoButton, canOpenVideo);
  if (Button(kSizeButton)) {
    SetTip(kSizeButton, canOpenVideo ? u"设置捕抓视频的尺寸"_s : u"开启视频后可设置尺寸"_s);
    Enable(kSizeButton, canOpenVideo);
    Redraw(kSizeButton);
  }
  Redraw(kVideoButton);
}

void CTeachToolBar::ChooseVideoSize() {
  // Stays 1 when there is no setting service, so the small size is ticked. Types 1 and 2 tick the
  // fixed sizes; another value, such as 3, ticks the region entry and gives it the longer caption.
  DWORD choice = 1;
  if (const ComPtr<IHomedeckSetting> setting = m_links.setting ? m_links.setting() : nullptr)
    (void)setting->GetVideoWindowSize(&choice);
  const auto mark = [](bool checked) { return MF_STRING | (checked ? MF_CHECKED : MF_UNCHECKED); };
  CMenuXP menu;
  (void)menu.CreatePopupMenu();
  (void)menu.AppendODMenu(mark(choice == 1), new CMenuXPText(kMenuSmallVideo, u"320*240"_s));
  (void)menu.AppendODMenu(mark(choice == 2), new CMenuXPText(kMenuLargeVideo, u"640*480"_s));
  const QString region = choice == 1 || choice == 2 ? u"区域选择"_s : u"区域选择 - 可修改"_s;
  (void)menu.AppendODMenu(mark(choice != 1 && choice != 2), new CMenuXPText(kMenuRegion, region));
  CRect button;
  if (CButtonEx* size = Button(kSizeButton)) size->GetWindowRect(&button);
  // TPM_RETURNCMD makes the call return the chosen command instead of posting it to the window.
  // The menu opens one pixel below the size button.
  const UINT chosen = UINT(*menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, button.left, button.bottom + 1, this));
  // A region bypasses SetVideoSize: the type becomes 3, width and height keep their last values,
  // and neither the setting nor the room is told here.
  if (chosen == kMenuRegion) {
    m_videoType = 3;
    if (const ComPtr<IFauxcamMgr> fauxcam = m_links.fauxcam ? m_links.fauxcam() : nullptr)
      (void)fauxcam->SelectRegion();
    return;
  }
  // The large entry, for example, becomes SetVideoSize(2, 504, 376).
  for (const VideoSize& size : kMenuSizes)
    if (size.command == chosen) SetVideoSize(size.type, size.width, size.height);
}

// A size chosen from the menu: the capture, the group window's layout, the listeners and the
// frames already queued all follow.
void CTeachToolBar::SetVideoSize(BYTE type, WORD width, WORD height) {
  // Stored first, since later on/off notices announce the size from these members.
  m_videoType = type;
  m_videoWidth = width;
  m_videoHeight = height;
  StoreFauxcamSize(type);
  if (const ComPtr<IFauxcamMgr> fauxcam = m_links.fauxcam ? m_links.fauxcam() : nullptr)
    (void)fauxcam->SetCaptureSize(type, width, height);
  SendToGroupWindow(kMsgVideoSizeSet, type, 0);
  if (IsTeacher())
    if (const ComPtr<IGroup> group = Group())
      (void)group->VideoSizeNotify(m_roomId, type, width, height, m_sizeSink.get());
  if (const ComPtr<IVideoCenter> center = m_links.videoCenter ? m_links.videoCenter() : nullptr)
    (void)center->ClearImages();
}

// The two directions differ. Popping out is finished here at once, while closing is merely
// requested: m_poppedOut stays true and the pictures stay until OnVideoRestored runs.
void CTeachToolBar::TogglePopOut() {
  if (m_poppedOut) {
    // The video module answers the group window with message 2039, which calls OnVideoRestored.
    if (const ComPtr<IFauxcamMgr> fauxcam = m_links.fauxcam ? m_links.fauxcam() : nullptr) (void)fauxcam->CloseZoom();
    return;
  }
  SendToGroupWindow(kMsgPopOutVideo, 0, 0);
  Enable(kShrinkButton, false);
  if (CButtonEx* popOut = Button(kPopOutButton)) {
    // The place is taken before the pictures change and applied again afterwards, so the button
    // keeps its size and position. GetWindowRect gives screen coordinates but MoveWindow on a
    // child expects the parent's: with the bar's client area at screen x 500, a button at 20 reads
    // as 520 and would land there without ScreenToClient.
    CRect place;
    popOut->GetWindowRect(&place);
    ScreenToClient(&place);
    (void)popOut->SetBitmaps(lookkit::SkinPath(u"Chat\\Teach\\zoomclose-n.bmp"_s),
                             lookkit::SkinPath(u"Chat\\Teach\\zoomclose-h.bmp"_s),
                             lookkit::SkinPath(u"Chat\\Teach\\zoomclose-d.bmp"_s));
    popOut->MoveWindow(place, FALSE);
    popOut->SetToolTip(u"收起视频"_s);
  }
  m_poppedOut = true;
}

// Completes the closing half of TogglePopOut and undoes its changes: flag, shrink button, pictures
// and tip.
void CTeachToolBar::OnVideoRestored() {
  m_poppedOut = false;
  Enable(kShrinkButton, true);
  if (CButtonEx* popOut = Button(kPopOutButton)) {
    CRect place;
    popOut->GetWindowRect(&place);
    ScreenToClient(&place);
    (void)popOut->SetBitmaps(lookkit::SkinPath(u"Chat\\Teach\\zoom-n.bmp"_s),
                             lookkit::SkinPath(u"Chat\\Teach\\zoom-h.bmp"_s),
                             lookkit::SkinPath(u"Chat\\Teach\\zoom-d.bmp"_s));
    popOut->MoveWindow(place, FALSE);
    popOut->SetToolTip(u"弹出视频"_s);
  }
}

void CTeachToolBar::TakeOverClass() {
  const ComPtr<IGroup> group = Group();
  if (!group) return;
  const HRESULT sent = group->AdmTakeOverLesson(m_roomId, m_takeOverSink.get());
  // Only a request on its way (or one still outstanding) brings the reply that enables it again.
  if (SUCCEEDED(sent) || sent == E_PENDING) Enable(kTakeOverButton, false);
}

// --- Replies and events -----------------------------------------------------------------------

HRESULT CTeachToolBar::OnIgnoredReply(LONG, DWORD group, IBaseData*) { return group == m_groupId ? S_OK : S_FALSE; }

// The result is not looked at: the button comes back after a refusal as well as after a success,
// which ends the block set by TakeOverClass.
HRESULT CTeachToolBar::OnTakeOverReply(LONG, DWORD group, IBaseData*) {
  if (group != m_groupId) return S_FALSE;
  Enable(kTakeOverButton, true);
  return S_OK;
}

HRESULT CTeachToolBar::OnVideoEvent(LONG event) {
  switch (event) {
    case kVideoEventLoggedIn:
      Enable(kVideoButton, true);
      Log(u"视频服务器 登录成功！");
      break;
    // A failed login enables the button too, so the own video can still be switched.
    case kVideoEventLoginFailed:
      Enable(kVideoButton, true);
      Log(u"视频服务器 登录失败！");
      break;
    case kVideoEventGivenUp:
      Log(u"视频服务器 掉线！");
      break;
    default:
      break;
  }
  return S_OK;
}

HRESULT CTeachToolBar::OnRoomEvent(DWORD event, DWORD group, IBaseData* data) {
  // S_FALSE tells the sink that the event was not handled here. The window check keeps the
  // handlers from working on controls without a window.
  if (group != m_groupId || !m_hWnd) return S_FALSE;
  HRESULT handled = S_OK;
  switch (event) {
    case RoomEvent::kAdminChanged:
      OnAdminChanged(data);
      break;
    case Event::kLessonJoined:
      OnLessonJoined(data);
      break;
    case Event::kLeftLesson:
      OnLeftLesson();
      break;
    case Event::kOwnAdminChanged:
      OnOwnAdminChanged(data);
      break;
    case Event::kVideoSize:
      OnVideoSizeEvent(data);
      break;
    case Event::kVideoOnOff:
      handled = OnVideoOnOffEvent(data);
      break;
    case Event::kMemberQuitLesson:
      handled = OnMemberQuitLesson(data);
      break;
    case Event::kTeacherLeft:
      Enable(kTakeOverButton, true);
      break;
    case GroupNotice::kTeacherChanged:
      OnNewTeacher(data);
      break;
    default:
      break;
  }
  // A handler that could not do its part passes its code on, and the repaint is skipped. Unknown
  // events count as handled and do repaint.
  if (handled != S_OK) return handled;
  Invalidate(TRUE);
  return S_OK;
}

void CTeachToolBar::OnAdminChanged(IBaseData* data) {
  const BYTE opType = BaseData::ReadByte(data, u"cOpType");
  const DWORD admin = BaseData::ReadDword(data, u"dwAdminUin");
  // The class becomes free to take over when the removed administrator is the one teaching, and
  // the own user still manages the group.
  if (opType == kOpRemoved && admin == m_teacherUin && IsGroupManager()) Enable(kTakeOverButton, true);
}

void CTeachToolBar::OnLessonJoined(IBaseData* data) {
  // A missing field keeps the known teacher. Through Read it would become 0, which the next check
  // takes as a class without a teacher and would offer the take-over.
  if (const auto teacher = lecture::ReadEventNumber(Event::kLessonJoined, data, u"dwTeacherUin"))
    m_teacherUin = *teacher;
  if (IsGroupManager() && m_teacherUin == 0) Enable(kTakeOverButton, true);
}

void CTeachToolBar::OnLeftLesson() {
  // Must be asked before m_teacherUin is cleared. A listener who leaves keeps the teacher's number
  // and the own stop.
  if (IsTeacher()) {
    m_teacherUin = 0;
    UpdateCaption(0);
    m_stoppedByUser = false;
  }
  m_poppedOut = false;
}

void CTeachToolBar::OnOwnAdminChanged(IBaseData* data) {
  const DWORD teaching = Read(Event::kOwnAdminChanged, data, u"btTeachingFlag");
  const DWORD opType = Read(Event::kOwnAdminChanged, data, u"cOpType");
  const DWORD micStatus = Read(Event::kOwnAdminChanged, data, u"btMicStatus");
  const DWORD toTeacher = Read(Event::kOwnAdminChanged, data, u"dwToTeacherUin");
  // The two conditions exclude each other by opType, and other combinations leave the button
  // alone. A missing dwToTeacherUin reads as 0 and so counts as no teacher.
  if (opType == 1 && micStatus != 0 && toTeacher == 0) Enable(kTakeOverButton, true);
  if (opType == 2 && teaching == 1) Enable(kTakeOverButton, false);
}

void CTeachToolBar::OnVideoSizeEvent(IBaseData* data) {
  const DWORD userStatus = Read(Event::kVideoSize, data, u"dwRoomUserStatus");
  const auto height = WORD(Read(Event::kVideoSize, data, u"wWindowHeight"));
  const auto width = WORD(Read(Event::kVideoSize, data, u"wWindowWidth"));
  const auto type = BYTE(Read(Event::kVideoSize, data, u"btVideoWindowType"));
  StoreFauxcamSize(type);
  m_videoType = type;
  m_videoWidth = width;
  m_videoHeight = height;
  // With status 0 the size is still remembered and saved in the setting, but the capture and the
  // group window stay untouched.
  if (!userStatus) return;
  // A received size is applied without VideoSizeNotify, so it is not announced back to the room.
  if (const ComPtr<IFauxcamMgr> fauxcam = m_links.fauxcam ? m_links.fauxcam() : nullptr)
    (void)fauxcam->SetSizeMode(type, width, height);
  SendToGroupWindow(kMsgVideoSizeSet, type, 0);
}

HRESULT CTeachToolBar::OnVideoOnOffEvent(IBaseData* data) {
  if (!Read(Event::kVideoOnOff, data, u"dwRoomUserStatus")) return S_OK;
  const ComPtr<IFauxcamMgr> fauxcam = m_links.fauxcam ? m_links.fauxcam() : nullptr;
  if (!fauxcam) return S_FALSE;
  const DWORD onOff = Read(Event::kVideoOnOff, data, u"btOnOffFlag");
  if (onOff == kVideoOff) {
    // The room's stop leaves m_stoppedByUser as it is, so a later "on" event can start the video
    // again if the user had not stopped it.
    m_videoRunning = false;
    (void)fauxcam->StopVideo();
    ShowVideoStopped(false);
  } else if (onOff == kVideoOn) {
    // The announced size is taken over even when the user keeps the own video off.
    if (const auto h = lecture::ReadEventNumber(Event::kVideoOnOff, data, u"wWindowHeight")) m_videoHeight = WORD(*h);
    if (const auto w = lecture::ReadEventNumber(Event::kVideoOnOff, data, u"wWindowWidth")) m_videoWidth = WORD(*w);
    if (const auto t = lecture::ReadEventNumber(Event::kVideoOnOff, data, u"btVideoWindowType")) m_videoType = BYTE(*t);
    if (!m_stoppedByUser) {
      // The size is set before StartVideo, so the video starts in the announced size, for example
      // type 2 with 504 by 376.
      m_videoRunning = true;
      (void)fauxcam->SetSizeMode(m_videoType, m_videoWidth, m_videoHeight);
      SendToGroupWindow(kMsgVideoSizeSet, m_videoType, 0);
      (void)fauxcam->StartVideo();
      SetText(kVideoButton, u"停止视频"_s);
      Redraw(kVideoButton);
    }
    // Enabled even when the user's own stop holds, so that the video can be started by a click.
    Enable(kVideoButton, true);
  }
  return S_OK;
}

HRESULT CTeachToolBar::OnMemberQuitLesson(IBaseData* data) {
  if (!Read(Event::kMemberQuitLesson, data, u"dwRoomUserStatus")) return S_OK;
  const DWORD member = Read(Event::kMemberQuitLesson, data, u"dwGroupMemUin");
  // Other members leaving do not affect the video.
  if (member != m_teacherUin) return S_OK;
  // Comes before the service check, so the take-over is offered even without a video service.
  if (m_mode == TeachMode::Listener && IsGroupManager()) Enable(kTakeOverButton, true);
  m_videoRunning = false;
  const ComPtr<IFauxcamMgr> fauxcam = m_links.fauxcam ? m_links.fauxcam() : nullptr;
  if (!fauxcam) return S_FALSE;
  (void)fauxcam->StopVideo();
  ShowVideoStopped(true);
  return S_OK;
}

void CTeachToolBar::ShowVideoStopped(bool teacherLeft) {
  if (!Button(kVideoButton)) return;
  if (m_canOpenVideo) {
    SetText(kVideoButton, u"开启视频"_s);
  } else {
    SetText(kVideoButton, u"开始视频"_s);
    Enable(kVideoButton, false);
    // The button has just been disabled, so the user could not lift the stop by a click. Clearing
    // it lets the next "on" event start the video.
    if (teacherLeft) m_stoppedByUser = false;
  }
  Redraw(kVideoButton);
}

void CTeachToolBar::OnNewTeacher(IBaseData* data) {
  const DWORD toTeacher = BaseData::ReadDword(data, u"dwToTeacherUin");
  const DWORD self = m_links.selfUin ? m_links.selfUin() : 0;
  // Someone else now teaches, so a managing listener loses the take-over button. If the new
  // teacher is the own user, the button is left alone.
  if (m_mode == TeachMode::Listener && IsGroupManager() && toTeacher != self) Enable(kTakeOverButton, false);
  // A stop made under the previous teacher does not hold back the new teacher's video.
  m_stoppedByUser = false;
}
