// The teaching tool bar: the right-hand part of the teaching bar, whose buttons follow the
// user's part in the lesson (join, listener or teacher mode). It hands the class commands to
// the group window, drives the own lecture video through the video service, tells the group
// server about the teacher's video, and follows the lecture-room events of its group.
#pragma once

#include <map>
#include <memory>

#include <QString>

#include "port/com.h"
#include "port/ui/gdi.h"
#include "port/ui/wnd.h"
#include "port/visibility.h"
#include "teachbar/teach_bar_links.h"

class CButtonEx;
class CHyperLink;
class CStatic;
struct IBaseData;
struct IGroup;
struct IGroupRequestCallback;

namespace lecture {
template <typename Owner>
class GroupReplySink;
template <typename Owner>
class RoomEventSink;
}  // namespace lecture

namespace lecture::teachbar {
template <typename Owner>
class VideoEventSink;

enum class TeachMode { None = -1, Join = 0, Listener = 1, Teacher = 2 };
}  // namespace lecture::teachbar

class ZV_TEST_API CTeachToolBar : public CWnd {
 public:
  static constexpr int kWidth = 233;
  // One control of a mode, as the mode's table gives it.
  struct ControlEntry;

  explicit CTeachToolBar(lecture::teachbar::TeachBarLinks links);
  ~CTeachToolBar() override;

  // A hidden child of the teaching bar; registers the video event sink.
  BOOL CreateToolBar(CWnd* bar);

  // Each build clears the bar first (video state and every control) and makes the mode's controls.
  void BuildJoinMode();
  void BuildListenerMode(bool askingDisabled);
  void BuildTeacherMode(bool showExit);

  void SetTeacherUin(DWORD uin) { m_teacherUin = uin; }
  DWORD TeacherUin() const { return m_teacherUin; }
  void SetRoomId(DWORD room) { m_roomId = room; }
  DWORD RoomId() const { return m_roomId; }
  void SetGroupId(DWORD group) { m_groupId = group; }
  DWORD GroupId() const { return m_groupId; }

  // The caption of join mode names the teacher (or says that a class runs) and is redrawn.
  void UpdateCaption(DWORD teacherUin);
  // The room's microphone mode: the teacher's exit or end button, the listener's ask button.
  void ApplyMicMode(BYTE micMode);
  // The own user owns or administers the group.
  bool IsGroupManager() const;

  // The own video.
  void StartVideo();
  void StopVideo();
  void ResetVideoButton(bool canOpenVideo);
  void OnVideoRestored();

  // Call-backs of the sinks: 0 when handled, 1 when not (another group, no window).
  HRESULT OnRoomEvent(DWORD event, DWORD group, IBaseData* data);
  HRESULT OnVideoEvent(LONG event);
  HRESULT OnIgnoredReply(LONG result, DWORD group, IBaseData* reply);
  HRESULT OnTakeOverReply(LONG result, DWORD group, IBaseData* reply);

  // The teaching bar's teardown: the room events and the own music broadcast stop here, the
  // sinks reach nothing any more.
  void DetachSinks();

  // 28 in join mode, else 30.
  int LayoutHeight() const;
  CButtonEx* Button(UINT id) const;
  CStatic* JoinText() const { return m_joinText.get(); }

  lecture::teachbar::TeachMode Mode() const { return m_mode; }
  const QString& Caption() const { return m_caption; }
  bool IsExpanded() const { return m_expanded; }
  bool IsPoppedOut() const { return m_poppedOut; }
  bool IsVideoRunning() const { return m_videoRunning; }
  bool IsMusicPlaying() const { return m_musicPlaying; }
  bool IsStoppedByUser() const { return m_stoppedByUser; }
  bool CanOpenVideo() const { return m_canOpenVideo; }
  BYTE VideoType() const { return m_videoType; }
  WORD VideoWidth() const { return m_videoWidth; }
  WORD VideoHeight() const { return m_videoHeight; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  using ReplySink = lecture::GroupReplySink<CTeachToolBar>;

  // The video events come while the window lives.
  void UnregisterVideoSink();
  void ClearMode();
  void LoadBackgrounds(bool joinMode);
  void CreateButton(const ControlEntry& entry);
  void CreateJoinText();
  void Enable(UINT id, bool enable);
  void SetText(UINT id, const QString& text);
  void SetTip(UINT id, const QString& tip);
  void Redraw(UINT id);
  void RedrawNow();
  bool EraseBackground(CDC* dc);
  LRESULT SendToGroupWindow(UINT message, WPARAM wParam, LPARAM lParam);

  // Button handlers.
  void ToggleShrink();
  void ToggleOwnVideo();
  void ChooseVideoSize();
  void TogglePopOut();
  void TakeOverClass();
  // The teacher's music: broadcasts the MP3 files the user chooses to the room, or stops them.
  void ToggleMusic();
  void StopMusic();
  // The music button's pictures for the playing state, and its tip.
  void ShowMusicState(const QString& tip);
  void SetVideoSize(BYTE type, WORD width, WORD height);
  void StoreFauxcamSize(DWORD type);
  bool IsTeacher() const;
  ComPtr<IGroup> Group() const;

  // Room events.
  void OnAdminChanged(IBaseData* data);
  void OnLessonJoined(IBaseData* data);
  void OnLeftLesson();
  void OnOwnAdminChanged(IBaseData* data);
  void OnVideoSizeEvent(IBaseData* data);
  HRESULT OnVideoOnOffEvent(IBaseData* data);
  HRESULT OnMemberQuitLesson(IBaseData* data);
  void OnNewTeacher(IBaseData* data);
  // 9002 after the room's video stopped: its text follows can-open-video; without that right it
  // is disabled, and the teacher's leaving also lifts the user's own stop.
  void ShowVideoStopped(bool teacherLeft);

  lecture::teachbar::TeachBarLinks m_links;
  DWORD m_teacherUin = 0;
  DWORD m_groupId = 0;
  DWORD m_roomId = 0;
  BYTE m_videoType = 1;
  WORD m_videoWidth = 394;
  WORD m_videoHeight = 248;
  ComPtr<ReplySink> m_sizeSink;
  ComPtr<ReplySink> m_onOffSink;
  ComPtr<ReplySink> m_takeOverSink;
  ComPtr<lecture::RoomEventSink<CTeachToolBar>> m_roomSink;
  ComPtr<lecture::teachbar::VideoEventSink<CTeachToolBar>> m_videoSink;
  bool m_roomSinkRegistered = false;
  bool m_videoSinkRegistered = false;
  CBitmap m_backLeft;
  CBitmap m_backCentre;
  CBitmap m_backRight;
  std::map<UINT, std::unique_ptr<CButtonEx>> m_buttons;
  std::unique_ptr<CStatic> m_joinText;
  std::unique_ptr<CHyperLink> m_joinLink;
  CFont m_font;
  bool m_expanded = true;
  bool m_poppedOut = false;
  bool m_stoppedByUser = false;
  bool m_canOpenVideo = true;
  bool m_videoRunning = false;
  bool m_musicPlaying = false;
  QString m_caption;
  lecture::teachbar::TeachMode m_mode = lecture::teachbar::TeachMode::None;
};
