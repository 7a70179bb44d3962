// The chat window of one group: header, message view, input box with the group's quickbar,
// send and close buttons, the lecture room's voice controls and the gift button. The group
// session makes one per open group and drives it as its IGroupWindow; the window reports the
// user's events back to the session.
#pragma once

#include <memory>

#include <QString>

#include "lookkit/layout.h"
#include "module/talkpane_service.h"
#include "port/visibility.h"
#include "talkpane/group_window.h"
#include "window/talk_dlg.h"

class CChannelRightDlg;
class CChatRichEdit;
class CGiftDlg;
class CRoomTreeWnd;
class CTeachBarWnd;
class CVolumeSlider;
struct CHARFORMATW;
struct IBaseData;
struct IIMMsgPack;

namespace talkpane {
class ChannelBackImage;
class ChannelCommands;
class ChannelLecture;
class IChannelPanel;
class LectureControls;
class LectureRoomEvents;
class LectureVideoArea;
class ILessonRoom;
enum class RecordLook;
struct LectureLinks;
struct LectureState;
struct VideoRecord;
template <class>
class WindowSinks;
inline constexpr UINT kChannelDlgTemplate = 550;

// Controls of the group window.
inline constexpr UINT kChannelViewId = 659;
inline constexpr UINT kChannelHistoryId = 660;
inline constexpr UINT kChannelInputId = 661;
inline constexpr UINT kChannelCloseId = 662;
inline constexpr UINT kChannelSendId = 663;
inline constexpr UINT kChannelSendModeId = 664;
inline constexpr UINT kChannelBoundId = 665;
inline constexpr UINT kChannelPanelToggleId = 666;
inline constexpr UINT kChannelTopicEditId = 667;
inline constexpr UINT kChannelTopicLabelId = 668;
inline constexpr UINT kChannelSpeakerId = 701;
inline constexpr UINT kChannelMicrophoneId = 702;
inline constexpr UINT kChannelMicExtraId = 703;
inline constexpr UINT kChannelSpeakerVolumeId = 704;
inline constexpr UINT kChannelGiftId = 723;
inline constexpr UINT kChannelRecordId = 737;
inline constexpr UINT kChannelMicVolumeId = 652;

// Volume ranges of the two sliders.
inline constexpr int kSpeakerVolumeMax = 100;
inline constexpr int kMicVolumeMax = 30;

// Minimum track sizes while the right panel holds a page: plain, and with a large lecture
// video.
inline constexpr SIZE kChannelMinSize{745, 460};
inline constexpr SIZE kChannelMinSizeLargeVideo{815, 700};
}  // namespace talkpane

class ZV_TEST_API CChannelDlg : public CTalkDlg, public CDockPanel, public talkpane::IGroupWindow {
 public:
  explicit CChannelDlg(ServiceSource services = talkpane::PlatformService);
  ~CChannelDlg() override;

  // Binds the window to its session (the group number, kind 1) and builds the layout; once,
  // after creation.
  void InitSession(DWORD key, LONG kind);

  // The caption and the header's group name; a non-empty topic shows as " - topic".
  void SetTitleAndTopic(const QString& title, const QString& topic);
  void ShowInfoTip(POINT point, const QString& text, int arrowDirection);
  // The own sent message: `header` (nickname and Uin) with the time, then the parts.
  void ShowMessageWithHeader(IIMMsgPack* pack, const QString& header);
  // Text into the message view with its stock codes as links.
  void InsertTextWithStockLinks(const QString& text, const CHARFORMATW& format);
  // Sends the input box through the session, or tells an offline user it cannot.
  void Send();
  // Asks the session's close question, then has the session removed.
  void RequestClose() override;
  // The session's window command `code` with `data`; E_FAIL without the session.
  HRESULT SendSessionCommand(int code, IBaseData* data);

  // The right panel (not owned; null when it goes) and its window, which the layout docks at
  // the right edge, 260 pixels wide, inside the toggle strip.
  void SetRightPanel(talkpane::IChannelPanel* panel, CWnd* window = nullptr);
  // The teaching bar (not owned), laid out as a 33-pixel row above the message view.
  void SetTeachingBar(CWnd* bar);

  // --- Right panel ---
  // Makes the right panel with its side bar and docks it; once, from InitSession.
  void CreateRightPanel();
  // The toggle button's pictures for a shown or hidden panel.
  void SetPanelToggleImages(bool shown);
  CChannelRightDlg* RightPanel() const;
  // The toggle button 666: hides or shows the right panel.
  void TogglePanel();
  // Shows the right panel; a panel without its side bar asks the session for one (event 1002
  // with control 2005) first.
  void OpenSideBarFrame();
  // The frame pieces follow the right panel.
  void DrawBackImage(CDC* dc, CRect rc) override;

  // --- State, for the window's own parts and tests ---
  struct Parts;
  Parts& GetParts() { return *m_parts; }
  CVolumeSlider& SpeakerVolume();
  CVolumeSlider& MicrophoneVolume();
  // The smallest size the user can drag the window to; {0, 0} without a limit.
  SIZE MinTrackSize() const;
  QString GroupName() const;
  QString TopicLine() const;
  // Set while this window attends a lecture with its voice controls enabled.
  void SetLectureHolder(bool holder);
  // As the window system holds a resizable window to its minimum tracking size, a window placed
  // smaller grows to the minimum once it has one.
  void ApplyMinTrackSize();

  // talkpane::IGroupWindow
  void Init(LONG kind, DWORD key) override { InitSession(key, kind); }
  void ShowInfoTip(int x, int y, const QString& text) override;
  void OnRoomEvent(LONG code, DWORD id, IBaseData* data) override;
  void AppendTextWithStockCodes(const QString& text, const CHARFORMATW& format) override {
    InsertTextWithStockLinks(text, format);
  }
  void SetTitleAndNotice(const QString& title, const QString& notice) override { SetTitleAndTopic(title, notice); }
  void ShowMessage(IIMMsgPack* pack, const QString& senderName) override { ShowMessageWithHeader(pack, senderName); }
  void JoinLesson() override;
  void ShowSidePage(UINT pageId) override;
  void HandleGroupEvent(LONG event, IBaseData* data) override;
  void PassToMemberList(DWORD number, LONG event) override;
  void SetToolBar(CGroupToolBar* toolBar) override;
  void RedrawRightPanel() override;
  CChatRichEdit* MessageView() override;
  CChatRichEdit* InputBox() override;
  RECT SendButtonRect() override;
  HWND Hwnd() override { return m_hWnd; }

  // --- Lecture controls ---
  // The teaching bar and the right panel's room tree that the lecture controls drive (not
  // owned; null when they go).
  void SetLectureBar(CTeachBarWnd* bar);
  void SetRoomTree(CRoomTreeWnd* tree);
  // The media services the lecture controls reach (tests replace the shipped ones).
  void SetLectureLinks(talkpane::LectureLinks links);
  // A room event: 0 when handled, 1 for another group or before the window exists.
  HRESULT OnRoomEvt(DWORD event, DWORD group, IBaseData* data);
  // Stops a recording and the recording worker; the window's end does it too.
  void StopRecordWorker();
  // The application's one current classroom window, or none.
  void SetCurrentClassroom(CChannelDlg* window);
  // The recording's role (1 teacher, 2 student) while recording; always true.
  bool SwitchRecordRole(LONG role);
  void JoinRoomVoice(int join);
  // The lecture command (1 start, 0 end) with the lesson summary or the end reason.
  void ForwardLessonCommand(int command, const QString& text);
  void RefreshTreeGroupName();
  // The video window above the message view: mode 1 small, 2 large.
  void LayoutVideoArea(LONG mode);
  void OpenVideoArea(const talkpane::VideoRecord& video);
  void CloseVideoArea(bool closeDevice);
  talkpane::LectureState& Lecture();
  bool Recording() const;
  // For the recording worker, on the window's thread.
  QString ChooseRecordFile();
  void SetRecordLook(talkpane::RecordLook look, bool enabled);
  bool AskRecordBox(const QString& text, UINT kind);
  // The quick bar's font, face, picture and capture tools on the input box.
  void UseQuickBarTool(UINT tool);

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override {}
  // The close confirmation: in class the user is asked first.
  void OnBnClickedButtonClose() override;

 private:
  void CreateControls();
  void OnCaptureDone(LONG flag);
  void OnHotKeyChanged(const QString& name, BOOL off, DWORD modifiers, DWORD key);
  template <class>
  friend class talkpane::WindowSinks;
  // The frame.
  void BuildFrames();
  void OnResized() override;
  void DrawWindow(CDC* dc) override;
  RECT QuickbarRow() const override;
  void DrawHeader(CDC* dc);
  bool OnNonClientMouse(UINT message, CPoint client);
  // Keys and commands.
  enum class KeyRoute { kConsumed, kBase };
  KeyRoute TranslateKey(MSG* msg);
  bool HandleCommand(UINT id, UINT code);
  void OnFacePicked(WPARAM face, LPARAM path);
  void OnViewNotice(WPARAM type, LPARAM id);
  void SetPanelShown(bool shown);

  // --- Commands, menus and the lecture start, stop and join ---
 public:
  // The lecture room's lesson operations (not owned; null when the room goes).
  void SetLessonRoom(talkpane::ILessonRoom* room);
  // The quick bar's receive-type button after the group's stored receive type.
  void UpdateRecvMsgTypeButton();
  // Stores the group's receive type (0, 3 or 4) and shows it on the quick bar; E_FAIL without
  // the group.
  HRESULT SetRecvMsgType(BYTE type);
  // Joins the group's lecture; another group's lecture is left when the user agrees.
  void JoinLecture();
  // Starts or ends this group's lecture after asking for its summary or end reason.
  void StartStopLecture();
  // Whether the lecture item starts (1) or ends (0) a lecture.
  void SetLectureCommand(BYTE command);
  CTeachBarWnd* TeachingBar() const;
  CGiftDlg* GiftDialog() const;

 private:
  void CreateTeachingBar();
  void OnLectureItemTimer();
  bool LeaveOtherClassroom(const QString& question);

  // The jobs of the window, each on the shared parts and lecture state.
  std::unique_ptr<Parts> m_parts;
  std::unique_ptr<talkpane::ChannelLecture> m_lecture;
  std::unique_ptr<talkpane::LectureVideoArea> m_video;
  std::unique_ptr<talkpane::LectureControls> m_controls;
  std::unique_ptr<talkpane::LectureRoomEvents> m_roomEvents;
  std::unique_ptr<talkpane::ChannelCommands> m_commands;
  std::unique_ptr<talkpane::ChannelBackImage> m_backImage;
};
