/*
 * Runs the group chat window: it creates the controls, docks them in frames, paints the header,
 * and routes keys, mouse and window messages. OnInitDialog makes the controls and InitSession must
 * come after it, since it docks them and stores the key and kind that later session calls use.
 * Lecture, video, command and background work is passed to helper objects that share the window's
 * Parts and lecture state by reference. WindowProc offers a message to the video area and lecture
 * controls first, then to its own switch, and what is left goes to the base class.
 */
#include "window/channel_dlg.h"

#include <algorithm>
#include <utility>

#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QWidget>

#include "interfaces/chat_session.h"
#include "interfaces/fauxcam.h"
#include "interfaces/group_events.h"
#include "interfaces/homedeck.h"
#include "interfaces/homedeck_setting.h"
#include "interfaces/room_events.h"
#include "interfaces/talkpane_setting.h"
#include "kernel/web/group_util.h"
#include "lookkit/dialog_frame.h"
#include "lookkit/dor_toolbar_ctrl.h"
#include "lookkit/drawing.h"
#include "lookkit/menu_xp.h"
#include "port/ui/menu.h"
#include "port/ui/nested_loop.h"
#include "rightpanel/channel_right_dlg.h"
#include "shared/base_data.h"
#include "sidebar/chat_side_bar.h"
#include "storage/config.h"
#include "sundrix/app_util.h"
#include "talkpane/messageview/chat_rich_edit.h"
#include "talkpane/messageview/rich_edit_ops.h"
#include "teachbar/teach_bar_wnd.h"
#include "toolbars/group_tool_bar.h"
#include "toolbars/input_quick_bar.h"
#include "tree/room_tree_wnd.h"
#include "window/box_menus.h"
#include "window/channel_back_image.h"
#include "window/channel_commands.h"
#include "window/channel_dlg_parts.h"
#include "window/channel_lecture.h"
#include "window/chat_dlg.h"
#include "window/chat_window_look.h"
#include "window/dock_frames.h"
#include "window/header_text.h"
#include "window/input_tools.h"
#include "window/lecture_controls.h"
#include "window/lecture_lines.h"
#include "window/lecture_room_events.h"
#include "window/lecture_video_area.h"
#include "window/lesson_room.h"
#include "window/send_mode.h"
#include "window/shared_commands.h"
#include "window/window_sinks.h"

using namespace Qt::StringLiterals;
using namespace talkpane;

namespace {

constexpr UINT_PTR kFirstTipTool = 19066;
// COLORREF keeps blue in the high byte, so this value is red 0xF4, green 0xFB, blue 0xFC.
constexpr COLORREF kViewBackground = 0xFCFBF4;
constexpr COLORREF kInputBackground = 0xFFFFFF;
constexpr SIZE kTemplateSize{745, 560};

constexpr COLORREF kHeaderTextColour = RGB(0x01, 0x1A, 0x2E);
constexpr POINT kNameOrigin{52, 10};
// Pixels at the header's right end that the topic text is kept out of: in a client area 800 wide
// the topic is cut at 650.
constexpr int kTopicRightKeepOff = 150;

// The Win32 value of EN_UPDATE. HandleCommand takes it and EN_CHANGE alike as a change of the
// input text.
constexpr WORD kEnUpdate = 0x0400;
constexpr LONG kLastSystemFace = 40;
constexpr UINT kMsgSendFilePath = 1330;

// The input box's last text, shared by all group windows, to see real changes.
QString& LastInputText() {
  // A function-local static is built on the first call, so no string object is constructed at
  // program start.
  static QString text;
  return text;
}

// How long the tool bar's lecture item stays disabled after a lecture is ended from this window.
constexpr UINT kLectureItemDelayMs = 5000;
constexpr int kLectureItem = 0;
constexpr LONG kInputBoxKind = 2;
constexpr int kTeachBarWidth = 214;
constexpr int kTeachBarHeight = 24;

}  // namespace

CChannelDlg::Parts::Parts(CWnd& window, const ServiceSource& services)
    : boxMenus(services), stockPopup(window, services) {}
// Destroying the unique_ptr members needs their complete types, which the includes above supply.
CChannelDlg::Parts::~Parts() = default;

// The helpers keep references to *m_parts and *m_lecture, and the room events also to *m_controls
// and *m_video, so those must exist first. Members are initialised in the order the class declares
// them, not in the order written here, so the declarations must keep this order too. The services
// parameter is moved into the base, which is why Parts is given Services() instead.
CChannelDlg::CChannelDlg(ServiceSource services)
    : CTalkDlg(talkpane::kChannelDlgTemplate, nullptr, talkpane::kChannelHeaderHeight, std::move(services)),
      m_parts(std::make_unique<Parts>(*this, Services())),
      m_lecture(std::make_unique<talkpane::ChannelLecture>(*this)),
      m_video(std::make_unique<talkpane::LectureVideoArea>(*this, *m_parts, *m_lecture)),
      m_controls(std::make_unique<talkpane::LectureControls>(*this, *m_parts, *m_lecture)),
      m_roomEvents(std::make_unique<talkpane::LectureRoomEvents>(*this, *m_parts, *m_lecture, *m_controls, *m_video)),
      m_commands(std::make_unique<talkpane::ChannelCommands>(*this, *m_parts)),
      m_backImage(std::make_unique<talkpane::ChannelBackImage>(*this, *m_parts)) {
  m_templateSize = CSize(kTemplateSize.cx, kTemplateSize.cy);
  m_templateStyle = WS_POPUP | WS_CLIPCHILDREN;
  // Registration comes after all helpers are built, so an event arriving through a sink finds them
  // in place.
  m_parts->sinks = talkpane::WindowSinks<CChannelDlg>::Register(this);
}

CChannelDlg::~CChannelDlg() {
  // Other group windows reach the current classroom's room; a gone window must not stay it.
  if (const auto homedeck = Service<IHomedeckMgr>(); homedeck && homedeck->GetActiveClassroom() == this)
    (void)homedeck->SetActiveClassroom(nullptr);
  // The window is destroyed here and not left to a base destructor, so messages sent during
  // destruction still reach this class while its parts and helpers are alive. The sinks are
  // unregistered only afterwards.
  DestroyWindow();
  talkpane::WindowSinks<CChannelDlg>::Unregister(m_parts->sinks);
  // Only the window that holds the lecture closes the video; closing another group's window leaves
  // it running.
  if (m_parts->lectureHolder)
    if (const auto video = Service<IFauxcamMgr>()) (void)video->CloseVideo();
}

BOOL CChannelDlg::OnInitDialog() {
  CBaseDlg::OnInitDialog();
  Parts& p = *m_parts;
  (void)p.infoTip.Create(this);
  // Has to run before the calls below, which use the send button and the input box it creates.
  CreateControls();
  talkpane::ShowSendTip(Services(), p.send);
  talkpane::ApplyOwnCharFormat(Services(), p.input.get());
  talkpane::LoadQuickbarPieces(*this, p.quickbarLeft, p.quickbarMiddle, p.quickbarRight);
  // TranslateKey reads Ctrl and Alt from this watch; until it exists, no modifier counts as
  // pressed.
  p.keyWatch = std::make_unique<talkpane::KeyModifierWatch>(Widget());
  talkpane::StyleTopicLabel(p.topicLabel);
  (void)p.toolTip.Create(this, TTS_ALWAYSTIP);
  p.toolTip.Activate(TRUE);
  const RECT none{};
  (void)p.toolTip.AddTool(this, DOR::LoadStringW(u"CFATIP"_s), &none, kFirstTipTool);
  // The lecture controls come last, when the speaker, microphone and record buttons already have
  // their windows.
  m_controls->Create();
  return TRUE;
}

// Creates the child controls with empty rectangles; they get their places when BuildFrames docks
// them and a layout runs. The panel toggle, the bound button and the topic controls are created
// without WS_VISIBLE and so start hidden.
void CChannelDlg::CreateControls() {
  Parts& p = *m_parts;
  p.view = std::make_unique<CChatRichEdit>(Services());
  p.input = std::make_unique<CChatRichEdit>(Services());
  (void)p.view->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL, CRect(), this, talkpane::kChannelViewId);
  (void)p.input->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP, CRect(), this, talkpane::kChannelInputId);
  // Creates one owner-drawn button and loads its pictures from skin file names. The list may hold
  // three or four names; slots without a name stay empty strings.
  const auto button = [this](CButtonEx& b, UINT id, std::initializer_list<QString> pictures) {
    (void)b.Create(QString(), WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(), this, id);
    QString files[5];
    // Four names first fill slots 0 to 3, and the swap below then moves the fourth to slot 4 and
    // leaves slot 3 empty. With three names, slots 3 and 4 both stay empty.
    std::transform(pictures.begin(), pictures.end(), files, [](const QString& f) { return lookkit::SkinPath(f); });
    // The disabled picture is the strip's fifth.
    if (pictures.size() == 4) std::swap(files[3], files[4]);
    b.SetBitmaps(files[0], files[1], files[2], files[3], files[4]);
  };
  button(p.send, talkpane::kChannelSendId, {u"Chat\\send_l_n.bmp"_s, u"Chat\\send_l_h.bmp"_s, u"Chat\\send_l_d.bmp"_s});
  button(p.sendMode, talkpane::kChannelSendModeId,
         {u"Chat\\send_r_n.bmp"_s, u"Chat\\send_r_h.bmp"_s, u"Chat\\send_r_d.bmp"_s});
  button(p.close, talkpane::kChannelCloseId,
         {u"public\\button\\btn-u.bmp"_s, u"public\\button\\btn-h.bmp"_s, u"public\\button\\btn-d.bmp"_s});
  button(p.history, talkpane::kChannelHistoryId,
         {u"Chat\\history1.bmp"_s, u"Chat\\history2.bmp"_s, u"Chat\\history3.bmp"_s});
  button(p.gift, talkpane::kChannelGiftId,
         {u"Chat\\gift_btn_n.bmp"_s, u"Chat\\gift_btn_h.bmp"_s, u"Chat\\gift_btn_d.bmp"_s});
  button(
      p.speaker, talkpane::kChannelSpeakerId,
      {u"Chat\\Speaker_n.bmp"_s, u"Chat\\Speaker_h.bmp"_s, u"Chat\\Speaker_d.bmp"_s, u"Chat\\Speaker_disable.bmp"_s});
  button(p.microphone, talkpane::kChannelMicrophoneId,
         {u"Chat\\Mic_n.bmp"_s, u"Chat\\Mic_h.bmp"_s, u"Chat\\Mic_d.bmp"_s, u"Chat\\Mic_disable.bmp"_s});
  button(p.micExtra, talkpane::kChannelMicExtraId,
         {u"Chat\\MicEx_n.bmp"_s, u"Chat\\MicEx_h.bmp"_s, u"Chat\\MicEx_d.bmp"_s});
  button(p.record, talkpane::kChannelRecordId,
         {u"Chat\\Record_n.bmp"_s, u"Chat\\Record_h.bmp"_s, u"Chat\\Record_d.bmp"_s, u"Chat\\Record_disable.bmp"_s});
  (void)p.panelToggle.Create(QString(), WS_CHILD | BS_OWNERDRAW, CRect(), this, talkpane::kChannelPanelToggleId);
  (void)p.bound.Create(QString(), WS_CHILD | BS_OWNERDRAW, CRect(), this, talkpane::kChannelBoundId);
  p.close.SetWindowText(u"关闭"_s);
  p.close.SetToolTip(u"关闭"_s);
  p.history.SetToolTip(u"消息记录"_s);
  p.gift.SetToolTip(u"礼物盒子"_s);
  // Send, close and the send-mode arrow have rounded corners at their laid-out sizes.
  p.send.SetWindowRgn(lookkit::SmallCornerRegion(60, 24), FALSE);
  p.sendMode.SetWindowRgn(lookkit::SmallCornerRegion(24, 24), FALSE);
  p.close.SetWindowRgn(lookkit::SmallCornerRegion(71, 24), FALSE);
  (void)p.topicEdit.Create(WS_CHILD | ES_AUTOHSCROLL, CRect(), this, talkpane::kChannelTopicEditId);
  // TranslateKey takes a visible topic edit as a sign that the topic is being edited, and Enter
  // then goes to it, so the edit must start hidden.
  p.topicEdit.ShowWindow(SW_HIDE);
  (void)p.topicLabel.Create(QString(), WS_CHILD, CRect(), this, talkpane::kChannelTopicLabelId);
}

// Binds the window to one group session and finishes building it. The view and input box must
// already exist, because their pointers are used here without a check.
void CChannelDlg::InitSession(DWORD key, LONG kind) {
  Parts& p = *m_parts;
  // Stored before anything else is built: the right panel and the teaching bar read both values
  // from Parts.
  p.key = key;
  p.kind = kind;
  p.quickBar = std::make_unique<CInputQuickBar>(Services());
  (void)p.quickBar->Create(int(kind), key, this, CRect(0, 0, 250, 25));
  // Only a non-zero receive type changes the bar here; with zero it stays as Create left it.
  if (GroupUtil::GetGroupRecvMsgType(Services(), key) != 0) p.quickBar->SetForbidState(FALSE);
  // The gift button overlaps the quick bar's right end: it stays above it, seen and clicked.
  (void)p.gift.SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // The frames must exist before the next two calls: CreateRightPanel docks its window into the
  // right frame, and CreateTeachingBar rearranges the view frame. The quick bar is made earlier
  // still, because its row is added only if the bar has a window.
  BuildFrames();
  CreateRightPanel();
  CreateTeachingBar();
  // The toggle stays hidden until OnNonClientMouse sees the mouse over its strip.
  p.panelToggle.ShowWindow(SW_HIDE);
  p.view->SetOwnerWindow(m_hWnd);
  p.input->SetOwnerWindow(m_hWnd);
  // The two boxes use different message numbers. WindowProc handles both in one case and passes
  // the number on to the menu code, which can so tell the boxes apart.
  p.view->SetNotifyMessage(talkpane::kMsgViewMenu);
  p.input->SetNotifyMessage(talkpane::kMsgInputMenu);
  p.view->SetBackgroundColor(kViewBackground);
  p.input->SetBackgroundColor(kInputBackground);
  SetBitMapPath(lookkit::SkinPath(u"chat\\"_s));
  (void)CLayoutPanel::Layout();
  if (p.input->Widget()) p.input->SetFocus();
}

// The box stays owned by Parts; the pointer is null until CreateControls has run.
CChatRichEdit* CChannelDlg::MessageView() { return m_parts->view.get(); }
CChatRichEdit* CChannelDlg::InputBox() { return m_parts->input.get(); }
CVolumeSlider& CChannelDlg::SpeakerVolume() { return m_parts->speakerVolume; }
CVolumeSlider& CChannelDlg::MicrophoneVolume() { return m_parts->micVolume; }
RECT CChannelDlg::QuickbarRow() const { return talkpane::FrameRect(m_parts->quickbarRow); }
QString CChannelDlg::GroupName() const { return m_parts->groupName; }
QString CChannelDlg::TopicLine() const { return m_parts->topicLine; }
// The holder flag decides three things: the close button gives up the current classroom, the
// destructor closes the video, and MinTrackSize may ask for the larger video minimum.
void CChannelDlg::SetLectureHolder(bool holder) { m_parts->lectureHolder = holder; }
// Takes the panel twice, as the interface to call and as the window to dock, and owns neither.
// Both must outlive their use here.
void CChannelDlg::SetRightPanel(talkpane::IChannelPanel* panel, CWnd* window) {
  Parts& p = *m_parts;
  p.panel = panel;
  // The mode button goes disabled, not the whole panel.
  if (panel) panel->EnableModeButton(false);
  // A panel without a window is still kept for calls, but there is nothing to dock.
  if (!window || !window->m_hWnd) return;
  p.rightPanel.AddElement(talkpane::DockElement(window, talkpane::kPointTopLeft, {260, 380}, {}, true, true));
  // BuildFrames left this frame hidden because it was empty; from here on panelShown decides.
  p.rightPanel.put_hidden(!p.panelShown);
  (void)CLayoutPanel::Layout();
}

// The rectangle is in screen coordinates, and empty while the button has no window.
RECT CChannelDlg::SendButtonRect() {
  CRect rect;
  if (m_parts->send.m_hWnd) m_parts->send.GetWindowRect(&rect);
  return rect;
}

HRESULT CChannelDlg::SendSessionCommand(int code, IBaseData* data) {
  return talkpane::SendWindowEvent(Services(), m_parts->key, m_parts->kind, code, data);
}

void CChannelDlg::OnBnClickedButtonClose() {
  Parts& p = *m_parts;
  if (p.lectureHolder)
    if (const auto homedeck = Service<IHomedeckMgr>()) (void)homedeck->SetActiveClassroom(nullptr);
  // Leaving during a lesson needs a yes. Cancel, a box that fails, and a missing service all keep
  // the window open, since in none of these cases has the user agreed.
  if (p.panel && p.panel->InClass()) {
    const auto homedeck = Service<IHomedeckMgr>();
    if (!homedeck ||
        FAILED(homedeck->ShowMessageBox(u"提示："_s, u"您在课堂中，真的要关闭吗？"_s, homedeck::kBoxOkCancel, this)))
      return;
  }
  RequestClose();
}

// Hands the closing to a shared routine together with a callback that sends commands to this
// session. The callback captures this, so it must not be kept after the window is gone.
void CChannelDlg::RequestClose() {
  const Parts& p = *m_parts;
  CloseSessionWhenAllowed([this](int code, IBaseData* data) { (void)SendSessionCommand(code, data); }, p.view.get(),
                          p.input.get(), p.key, p.kind);
}

// Works out the smallest window size from the panel's pages, the video size mode and the docked
// video box. A part that sets no limit leaves 0, which means no minimum in that direction.
SIZE CChannelDlg::MinTrackSize() const {
  const Parts& p = *m_parts;
  SIZE minimum{0, 0};
  if (p.panel && p.panel->PageCount() >= 1) {
    // Mode 1 is the default, so without a video service the normal minimum applies, not the large
    // one.
    LONG mode = 1;
    if (const auto video = Service<IFauxcamMgr>()) (void)video->GetSizeMode(&mode);
    minimum = p.lectureHolder && mode > 1 ? talkpane::kChannelMinSizeLargeVideo : talkpane::kChannelMinSize;
  }
  if (p.videoViewFrameMinimum > 0) {
    // Everything but the message-view frame keeps its height; the frame keeps the docked video
    // box and a readable chat under it.
    CRect place;
    GetWindowRect(&place);
    // With a window 700 high and a view frame of 300, the other rows take 400. A frame minimum of
    // 350 then asks for a window at least 750 high.
    const LONG others = place.Height() - talkpane::FrameRect(p.viewFrame).Height();
    minimum.cy = std::max<LONG>(minimum.cy, others + p.videoViewFrameMinimum);
  }
  return minimum;
}

HRESULT CChannelDlg::OnRoomEvt(DWORD event, DWORD group, IBaseData* data) {
  return m_roomEvents->OnRoomEvt(event, group, data);
}
void CChannelDlg::LayoutVideoArea(LONG mode) { m_video->Layout(mode); }
void CChannelDlg::OpenVideoArea(const talkpane::VideoRecord& video) { m_video->Open(video); }
void CChannelDlg::CloseVideoArea(bool closeDevice) { m_video->Close(closeDevice); }

// --- The lecture ----------------------------------------------------------------------------

void CChannelDlg::SetLectureBar(CTeachBarWnd* bar) { m_lecture->bar = bar; }
// The tree holds the room's lesson operations too.
void CChannelDlg::SetRoomTree(CRoomTreeWnd* tree) {
  // A null tree clears both links, after which joining and starting lessons from this window do
  // nothing.
  m_lecture->tree = tree;
  SetLessonRoom(tree);
}
void CChannelDlg::SetLectureLinks(talkpane::LectureLinks links) { m_lecture->links = std::move(links); }
talkpane::LectureState& CChannelDlg::Lecture() { return m_lecture->state; }
bool CChannelDlg::Recording() const { return m_lecture->worker->Recording(); }

void CChannelDlg::StopRecordWorker() { m_controls->StopRecordWorker(); }

// Null clears the current classroom, whichever window held it.
void CChannelDlg::SetCurrentClassroom(CChannelDlg* window) {
  if (const auto homedeck = Service<IHomedeckMgr>()) (void)homedeck->SetActiveClassroom(window);
}

// The result is true on every call, so it does not tell whether the role was switched.
bool CChannelDlg::SwitchRecordRole(LONG role) {
  m_controls->SwitchRecordRole(role);
  return true;
}
QString CChannelDlg::ChooseRecordFile() { return m_controls->ChooseRecordFile(); }
void CChannelDlg::SetRecordLook(talkpane::RecordLook look, bool enabled) { m_controls->SetRecordLook(look, enabled); }
bool CChannelDlg::AskRecordBox(const QString& text, UINT kind) { return m_controls->AskRecordBox(text, kind); }

// Passes 1 to join or 0 to leave, the values JoinLecture and LeaveOtherClassroom use. Without a
// room tree the call is dropped.
void CChannelDlg::JoinRoomVoice(int join) {
  if (m_lecture->tree) m_lecture->tree->JoinOrQuitLesson(join);
}

void CChannelDlg::ForwardLessonCommand(int command, const QString& text) {
  if (m_lecture->tree) m_lecture->tree->StartOrEndLesson(command, text);
}

// Does nothing until both this window and the tree have been created.
void CChannelDlg::RefreshTreeGroupName() {
  if (m_hWnd && m_lecture->tree && m_lecture->tree->m_hWnd) m_lecture->tree->RefreshRootName();
}

// The picture is pasted only if the flag is 0 and the focus is on this window or one of its
// children, so a group window the user is not working in does not take it.
void CChannelDlg::OnCaptureDone(LONG flag) {
  CWnd* focus = GetFocus();
  const bool active = focus && (focus == this || IsChild(focus));
  if (flag == 0 && active && m_parts->input) (void)RichEditPasteBitmap(*m_parts->input);
}

// Only the capture hot key matters here: its current keys are shown in the tip of quick bar button
// 1003. Other names, and calls before the quick bar exists, are ignored.
void CChannelDlg::OnHotKeyChanged(const QString& name, BOOL off, DWORD modifiers, DWORD key) {
  if (name != u"Camera"_s || !m_parts->quickBar || !m_parts->quickBar->m_hWnd) return;
  m_parts->quickBar->SetButtonTipById(1003, talkpane::CaptureTip(off, modifiers, key));
}

// --- What the session asks of the window ------------------------------------------------------

void CChannelDlg::OnRoomEvent(LONG code, DWORD id, IBaseData* data) { (void)OnRoomEvt(DWORD(code), id, data); }

// Opens the panel if needed, then selects the page, and only then looks for the room tree, because
// the tree may not exist before its page is shown.
void CChannelDlg::ShowSidePage(UINT pageId) {
  if (!m_parts->panelShown) OpenSideBarFrame();
  if (m_parts->panel) m_parts->panel->ShowPage(pageId);
  // The member page made the room tree, which runs this window's lessons.
  if (CChannelRightDlg* panel = RightPanel(); panel && panel->RoomTree()) SetRoomTree(panel->RoomTree());
  // The minimum size depends on the panel's page count, so it is worked out again after the page
  // is shown.
  ApplyMinTrackSize();
}

void CChannelDlg::PassToMemberList(DWORD number, LONG event) {
  if (m_parts->panel) m_parts->panel->PassToMemberList(number, event);
}

void CChannelDlg::RedrawRightPanel() {
  if (m_parts->panel) m_parts->panel->Redraw();
}

// Only a change of the receive settings matters to the window; other group events and the data are
// ignored.
void CChannelDlg::HandleGroupEvent(LONG event, IBaseData*) {
  if (event == GroupEvent::kReceiveSettingsChanged) UpdateRecvMsgTypeButton();
}

// Keeps the pointer only. StartStopLecture and OnLectureItemTimer use it to disable and enable the
// lecture item, and both accept null.
void CChannelDlg::SetToolBar(CGroupToolBar* toolBar) { m_parts->toolBar = toolBar; }

void CChannelDlg::DrawBackImage(CDC* dc, CRect rc) { m_backImage->Draw(dc, rc); }

HRESULT CChannelDlg::SetRecvMsgType(BYTE type) { return m_commands->SetRecvMsgType(type); }
void CChannelDlg::UpdateRecvMsgTypeButton() { m_commands->UpdateRecvMsgTypeButton(); }
// Null while no gift dialog is held. Moving the window destroys the dialog, so this pointer must
// not be kept across messages.
CGiftDlg* CChannelDlg::GiftDialog() const { return m_parts->giftDialog.get(); }

// --- The right panel: made once with the window's session, docked at the right edge, shown and
// hidden with the toggle button, and shown again for a side page -----------------------------

void CChannelDlg::CreateRightPanel() {
  Parts& p = *m_parts;
  auto panel = std::make_unique<CChannelRightDlg>(p.key, p.kind);
  // On failure the local pointer frees the panel and the window works on without one; the users of
  // the panel in this class test for null.
  if (!panel->CreatePanel(this)) return;
  panel->SetGroup(p.key);
  panel->ShowWindow(SW_SHOW);
  // Ownership goes to Parts first, so the plain pointers handed to SetRightPanel refer to an
  // object that stays alive.
  p.rightPanelWindow = std::move(panel);
  SetRightPanel(p.rightPanelWindow.get(), p.rightPanelWindow.get());
  SetPanelToggleImages(p.panelShown);
}

// The pictures show what a click will do: a shown panel gets the hide pictures and a hidden one
// the show pictures. The hover picture fills the first slot too, since the button appears only
// while the mouse is over its strip.
void CChannelDlg::SetPanelToggleImages(bool shown) {
  const QString stem = shown ? u"Chat\\hide"_s : u"Chat\\show"_s;
  const QString hover = lookkit::SkinPath(stem + u"_h.bmp"_s);
  (void)m_parts->panelToggle.SetBitmaps(hover, hover, lookkit::SkinPath(stem + u"_d.bmp"_s));
}

CChannelRightDlg* CChannelDlg::RightPanel() const { return m_parts->rightPanelWindow.get(); }

void CChannelDlg::TogglePanel() { SetPanelShown(!m_parts->panelShown); }

// If the panel has no side bar yet, asks the session for one with a control command, then shows
// the panel. The panel is shown even if the command's data could not be created.
void CChannelDlg::OpenSideBarFrame() {
  constexpr DWORD kSideBarControl = 2005;
  Parts& p = *m_parts;
  if (!p.panel || !p.panel->HasSideBar()) {
    ComPtr<IBaseData> data;
    if (BaseData::CreateData(data.Put())) {
      (void)data->SetDword(kChatControlIdKey, kSideBarControl);
      (void)SendSessionCommand(kChatEventControl, data.get());
    }
  }
  SetPanelShown(true);
}

// Keeps the flag, the docked frame, the panel window and the toggle's pictures in step. Change the
// panel's visibility through here, or these will disagree.
void CChannelDlg::SetPanelShown(bool shown) {
  Parts& p = *m_parts;
  p.panelShown = shown;
  p.rightPanel.put_hidden(!shown);
  if (p.rightPanelWindow) p.rightPanelWindow->ShowWindow(shown ? SW_SHOW : SW_HIDE);
  SetPanelToggleImages(shown);
  (void)CLayoutPanel::Layout();
  // The header and the quickbar row are painted by DrawWindow at positions that depend on the
  // layout, so a repaint has to follow it.
  Invalidate();
}

// --- The frame: docked layout, size limits, skin, background and header, and the mouse on the
// drawn header and the splitter -----------------------------------------------------------------

// Frames from the outside in: the header on top; on the right the right panel (empty and
// hidden until a panel joins) and the toggle strip; from the bottom edge up the button bar, the
// input box and the quickbar; the message view fills the rest.
void CChannelDlg::BuildFrames() {
  Parts& p = *m_parts;
  p.headerFrame.put_size({0, kChannelHeaderHeight});
  p.headerFrame.AddElement(DockElement(&p.topicLabel, kPointTopLeft, {0, 20}, {}, true));
  p.rightPanel.put_size({260, 380});
  p.rightPanel.put_margin(CRect(0, 0, 1, 1));
  p.rightPanel.put_hidden(TRUE);
  BuildToggleStrip(p.toggleStrip, &p.panelToggle);
  BuildButtonRow(p.buttonRow, &p.sendMode, &p.send, &p.close);
  struct Voice {
    CWnd* control;
    SIZE size;
    // Pixels from the bar's left edge. The controls stand side by side without overlap: the
    // speaker covers 2 to 30, its slider 34 to 89, the microphone 94 to 120, and the record button
    // ends at 297.
    LONG left;
  };
  // The bar is 34 high, so a button 27 high gets a bottom margin of 3 and a slider 16 high gets 9.
  for (const Voice& v :
       {Voice{&p.speaker, {28, 27}, 2}, Voice{&p.speakerVolume, {55, 16}, 34}, Voice{&p.microphone, {26, 27}, 94},
        Voice{&p.micVolume, {55, 16}, 122}, Voice{&p.micExtra, {17, 27}, 180}, Voice{&p.record, {86, 27}, 211}})
    // At the bottom-left point the right margin is the distance from the left edge; the
    // controls are centred in the bar's height.
    p.buttonRow.AddElement(DockElement(v.control, kPointBottomLeft, v.size, CRect(0, 0, v.left, (34 - v.size.cy) / 2)));
  p.inputFrame.put_size({392, 90});
  p.inputFrame.AddElement(DockElement(p.input.get(), kPointTopLeft, {371, 90}, CRect(2, 0, 0, 0), true, true));
  p.quickbarRow.put_size({392, 30});
  p.quickbarRow.put_margin(CRect(2, 0, 0, 0));
  p.quickbarRow.AddElement(DockElement(p.quickBar.get(), kPointTopLeft, {180, 28}, CRect(1, 0, 0, 1)));
  p.quickbarRow.AddElement(DockElement(&p.history, kPointBottomRight, {79, 24}, CRect(0, 0, 3, 3)));
  // The gift button starts 162 from the left, while the quick bar before it runs from 1 to 181.
  // The two overlap, and this is why InitSession raises the button to the top.
  p.quickbarRow.AddElement(DockElement(&p.gift, kPointBottomLeft, {27, 24}, CRect(0, -3, 162, 3)));
  p.viewFrame.put_size({372, 185});
  p.viewFrame.AddElement(DockElement(p.view.get(), kPointTopLeft, {}, CRect(1, 1, 0, 0), true, true));

  // Each added frame takes its share of the space that is left, so the order below is part of the
  // layout: the toggle strip lands to the left of the right panel, and the filling view frame has
  // to be last.
  SetHostWindow(m_hWnd);
  (void)AddFrame(&p.headerFrame, DockData(kDockTop).get());
  (void)AddFrame(&p.rightPanel, DockData(kDockRight).get());
  (void)AddFrame(&p.toggleStrip, DockData(kDockRight).get());
  (void)AddFrame(&p.buttonRow, DockData(kDockBottom).get());
  (void)AddFrame(&p.inputFrame, DockData(kDockBottom).get());
  // Without a quick bar window the whole row is left out, and with it the places of the history
  // and gift buttons.
  if (p.quickBar && p.quickBar->m_hWnd) (void)AddFrame(&p.quickbarRow, DockData(kDockBottom).get());
  (void)AddFrame(&p.viewFrame, DockData(kDockFill).get());
}

// Makes room for the bar at the top of the view frame. The view is taken out and docked again with
// a top margin of 33, the height given to the bar, so that its text starts below it. The bar is
// not owned here.
void CChannelDlg::SetTeachingBar(CWnd* bar) {
  Parts& p = *m_parts;
  if (!bar || !bar->m_hWnd || !p.view) return;
  p.viewFrame.DelElement(p.view->m_hWnd);
  p.viewFrame.AddElement(DockElement(bar, kPointTopLeft, {371, 33}, CRect(3, 1, 0, 0), true));
  p.viewFrame.AddElement(DockElement(p.view.get(), kPointTopLeft, {}, CRect(3, 33, 0, 0), true, true));
  (void)CLayoutPanel::Layout();
}

void CChannelDlg::OnResized() {
  Parts& p = *m_parts;
  // Any resize scrolls the view to its end, so the newest message stays in sight.
  if (QTextEdit* view = p.view ? p.view->GetTextEdit() : nullptr)
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
  (void)CLayoutPanel::Layout();
  // The layout before this must have run, because the splitter decides from the view frame's new
  // height whether the input box gets an earlier height back. If it does, a second layout applies
  // that height.
  if (const auto restored = InputSplitter::RestoreInput(FrameRect(p.viewFrame).Height())) {
    SIZE input;
    p.inputFrame.get_size(input);
    input.cy = *restored;
    p.inputFrame.put_size(input);
    (void)CLayoutPanel::Layout();
  }
  ApplyMinTrackSize();
  for (CButtonEx* b : {&p.send, &p.close, &p.sendMode})
    if (b->m_hWnd) b->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

// Puts the computed minimum on the Qt widget. It has to be called again whenever something
// MinTrackSize reads has changed, since the widget keeps the old value until then.
void CChannelDlg::ApplyMinTrackSize() {
  if (QWidget* w = Widget()) {
    const SIZE minimum = MinTrackSize();
    w->setMinimumSize(int(minimum.cx), int(minimum.cy));
  }
}

// Paints from back to front: the background covers the whole client area, so the header and the
// quickbar row must come after it. Nothing is drawn once the application is exiting.
void CChannelDlg::DrawWindow(CDC* dc) {
  if (AppUtil::QueryExitState()) return;
  CRect client;
  GetClientRect(&client);
  DrawBackImage(dc, client);
  DrawHeader(dc);
  talkpane::DrawQuickbarRow(*dc, FrameRect(m_parts->quickbarRow), m_parts->quickbarMiddle);
}

// Draws the group name and the topic and also stores their rectangles. OnNonClientMouse tests the
// mouse against these, so hits refer to the header as last painted.
void CChannelDlg::DrawHeader(CDC* dc) {
  Parts& p = *m_parts;
  CFont font;
  (void)font.CreateFont(16, 0, 0, 0, 900, 0, 0, 0, 0, 0, 0, 0, 0, u"宋体"_s);
  const COLORREF oldColour = dc->SetTextColor(kHeaderTextColour);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  CFont* oldFont = dc->SelectObject(&font);
  const CSize name = dc->GetTextExtent(p.groupName);
  const CSize topic = dc->GetTextExtent(p.topicLine);
  CRect client;
  GetClientRect(&client);
  p.nameRect = CRect(kNameOrigin.x, kNameOrigin.y, kNameOrigin.x + name.cx, kNameOrigin.y + name.cy);
  // With a name 100 wide the topic starts at 152. A topic 600 wide in a client of 700 would end at
  // 752, is cut at 550 and counts as truncated. In a client of 250 the limit is 100, left of the
  // name's end, so the topic rectangle becomes empty instead of inverted.
  const LONG topicRight = std::min<LONG>(p.nameRect.right + topic.cx, client.Width() - kTopicRightKeepOff);
  p.topicRect = CRect(p.nameRect.right, p.nameRect.top, std::max(p.nameRect.right, topicRight), p.nameRect.bottom);
  p.topicTruncated = p.nameRect.right + topic.cx > p.topicRect.right;
  dc->DrawText(p.groupName, p.nameRect, DT_SINGLELINE | DT_LEFT | DT_NOPREFIX);
  dc->DrawText(p.topicLine, p.topicRect, DT_SINGLELINE | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
  // The tool is removed and added again at each paint, because its rectangle and text may have
  // changed. mid(3) drops the " - " that SetTitleAndTopic puts before the topic.
  if (p.topicToolTip.m_hWnd && !p.topicLine.isEmpty()) {
    p.topicToolTip.DelTool(this, kChannelTopicToolId);
    (void)p.topicToolTip.AddTool(this, p.topicLine.mid(3), &p.topicRect, kChannelTopicToolId);
  }
  // FALSE moves the label without asking for another repaint while this one is running.
  if (p.topicLabel.m_hWnd) p.topicLabel.MoveWindow(p.topicRect, FALSE);
  // The old font has to be back in the device context before the local font is destroyed at the
  // end of this method.
  dc->SelectObject(oldFont);
  dc->SetBkMode(oldMode);
  dc->SetTextColor(oldColour);
}

// Handles the mouse on the painted header, the toggle strip and the splitter. The point must be in
// client coordinates, and true means the message goes no further.
bool CChannelDlg::OnNonClientMouse(UINT message, CPoint point) {
  Parts& p = *m_parts;
  // A double click on the group name does nothing; elsewhere it maximises or restores.
  if (message == WM_NCLBUTTONDBLCLK) return p.nameRect.PtInRect(point) != FALSE;
  if (message == WM_MOUSEMOVE && p.panelToggle.m_hWnd)
    p.panelToggle.ShowWindow(FrameRect(p.toggleStrip).PtInRect(point) ? SW_SHOW : SW_HIDE);
  // The session is told of a header event before the splitter is tried, so one message can serve
  // both.
  const BYTE code = HeaderMouseCode(message, point, p.nameRect, p.topicRect);
  if (code != kHeaderMouseNone) SendHeaderMouse(Services(), p.key, p.kind, code);
  if (SplitterMouse(p.splitter, message, point, {p.quickbarRow, p.inputFrame, p.viewFrame}, *this, *this)) return true;
  // A press outside the splitter closes the stock popup and goes on to move the window.
  if (message == WM_NCLBUTTONDOWN) {
    p.stockPopup.Cancel();
    return false;
  }
  // Only a right click on the header is used up here; other messages go on to the base class.
  return message == WM_NCRBUTTONUP && code != kHeaderMouseNone;
}

// --- Keys, window messages, sending, what the view shows, the title and topic, the info tip
// and the faces the picker hands over ---------------------------------------------------------

// --- Keys -----------------------------------------------------------------------------------

BOOL CChannelDlg::PreTranslateMessage(MSG* msg) {
  // The tips get each message before TranslateKey may consume it.
  Parts& p = *m_parts;
  for (CToolTipCtrl* tip : {&p.toolTip, &p.topicToolTip})
    if (tip->m_hWnd) tip->RelayEvent(msg);
  if (TranslateKey(msg) == KeyRoute::kConsumed) return TRUE;
  return CBaseDlg::PreTranslateMessage(msg);
}

// Decides whether a key belongs to the window or goes on to the base class. The tests run in
// order: Escape, Alt+S, Enter in the open topic edit, then Enter in the input box.
CChannelDlg::KeyRoute CChannelDlg::TranslateKey(MSG* msg) {
  Parts& p = *m_parts;
  const Qt::KeyboardModifiers modifiers = p.keyWatch ? p.keyWatch->Modifiers() : Qt::KeyboardModifiers();
  const bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
  if (keyDown && msg->wParam == VK_ESCAPE) return KeyRoute::kConsumed;  // Escape never closes the window
  // Windows sends a key pressed with Alt as WM_SYSKEYDOWN, which is why both key-down messages are
  // accepted here.
  if (keyDown && msg->wParam == 'S' && modifiers.testFlag(Qt::AltModifier)) {
    Send();
    return KeyRoute::kConsumed;
  }
  if (msg->message != WM_KEYDOWN || msg->wParam != VK_RETURN) return KeyRoute::kBase;
  // Enter while the topic is being edited is reported as a mouse press elsewhere in the header, so
  // it is not taken as a wish to send the message.
  if (p.topicEdit.m_hWnd && p.topicEdit.IsWindowVisible()) {
    SendHeaderMouse(Services(), p.key, p.kind, kHeaderMouseElsewhere);
    return KeyRoute::kConsumed;
  }
  const CWnd* target = CWnd::FromHandle(msg->hwnd);
  // The focus may be on a widget inside the input box, so its children count as the box itself.
  const bool inInput = p.input && target && (target == p.input.get() || p.input->IsChild(target));
  const auto settings = Service<ITalkpaneSetting>();
  if (!inInput || !settings) return KeyRoute::kBase;
  BOOL byEnter = FALSE;
  (void)settings->GetSendMsgByEnter(&byEnter);
  const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
  // If Enter sends, Ctrl+Enter makes a new line; if not, Ctrl+Enter sends and plain Enter makes
  // the line. Only Ctrl is looked at, so Shift+Enter acts like Enter.
  if (byEnter ? !ctrl : ctrl) {
    Send();
    return KeyRoute::kConsumed;
  }
  // Any other Enter starts a new line in the input box.
  if (QTextEdit* edit = p.input->GetTextEdit()) edit->textCursor().insertBlock();
  return KeyRoute::kConsumed;
}

// --- Window messages and commands -------------------------------------------------------------

LRESULT CChannelDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The video area and the lecture controls see each message first, and what they handle does not
  // reach the switch below.
  if (m_video->OnMessage(message, wParam) || m_controls->OnMessage(message, wParam, lParam)) return 0;
  // Worked out for each message but meaningful only for the mouse cases, where lParam carries a
  // point.
  const CPoint client(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  switch (message) {
    case WM_SYSCOMMAND:
      // A restored window owes the side bar's file page a relayout, as the chat window does.
      if (CChannelRightDlg* panel = RightPanel(); panel && panel->SideBar())
        panel->SideBar()->OnHostSysCommand(UINT(wParam));
      break;
    case WM_MOVE:
      // The face picker and the gift dialog are closed on a move, so they are not left behind at
      // the old place.
      CloseFacePicker();
      m_parts->giftDialog.reset();
      break;
    case WM_TIMER:
      if (wParam == kLectureItemTimer) {
        OnLectureItemTimer();
        return 0;
      }
      // A one-shot timer that makes a disabled window usable again; it is killed first so that it
      // does not fire a second time.
      if (wParam == kReenableTimer) {
        (void)KillTimer(kReenableTimer);
        EnableWindow(TRUE);
        return 0;
      }
      if (m_parts->stockPopup.OnTimer(wParam, m_parts->view.get())) return 0;
      break;
    case WM_COMMAND:
      // The teaching tool bar's commands do not fit in the low word.
      if (m_commands->OnWindowCommand(DWORD(wParam))) return 0;
      // Here the low word is the command or control id and the high word the notification code.
      if (HandleCommand(LOWORD(DWORD(wParam)), HIWORD(DWORD(wParam)))) return 0;
      break;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      // ENLINK begins with an NMHDR, so the same lParam can be read as the larger structure once
      // the code is known to be EN_LINK.
      if (header && header->idFrom == kChannelViewId && header->code == EN_LINK) {
        if (m_parts->view) m_parts->view->OnLinkNotify(*reinterpret_cast<const ENLINK*>(lParam));
        return 0;
      }
      if (header && header->code == DTBN_DROPDOWN &&
          m_commands->OnToolBarDropDown(UINT(header->idFrom),
                                        UINT(reinterpret_cast<const tagToolBarNotify*>(lParam)->nCommand)))
        return 0;
      break;
    }
    case kMsgGiftSent:
      // wParam points to zero-ended UTF-16 text, which the sender must keep alive until this
      // message is handled; fromUtf16 makes its own copy.
      if (const auto* text = reinterpret_cast<const char16_t*>(wParam); text && m_parts->view)
        AppendGiftNotice(Services(), *m_parts->view, QString::fromUtf16(text));
      return 0;
    case kMsgOpenQuestion:
      m_commands->OpenQuestion(wParam != 0);
      return 0;
    case kMsgOpenGroupManage:
      m_commands->OpenGroupManage(wParam);
      return 0;
    case kMsgSendFilePath:
      // Files go out only from person-to-person windows.
      return 0;
    case kMsgViewLinkEvent:
      OnViewNotice(wParam, lParam);
      return 0;
    case kMsgFacePicked:
      OnFacePicked(wParam, lParam);
      return 0;
    case kMsgInputMenu:
    case kMsgViewMenu: {
      Parts& p = *m_parts;
      // The menu returns the chosen command, or 0 if nothing was chosen, and the command then runs
      // like one from a button.
      const UINT chosen = p.boxMenus.Show(*this, message, wParam, lParam, p.view.get(), p.input.get());
      if (chosen) (void)HandleCommand(chosen, 0);
      return 0;
    }
    case kMsgPutStoredMessage:
      if (m_parts->input) QuoteStoredMessage(Services(), *m_parts->input, LONG(wParam));
      return 0;
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONUP:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCLBUTTONUP: {
      // The non-client messages carry screen coordinates, unlike the two mouse messages below, so
      // the point is converted before the hit test.
      CPoint point = client;
      ScreenToClient(&point);
      if (OnNonClientMouse(message, point)) return 0;
      break;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
      // Mouse moves go on to the base class even when the splitter used them; only a button
      // release can end here.
      if (OnNonClientMouse(message, client) && message == WM_LBUTTONUP) return 0;
      break;
    default:
      break;
  }
  return CTalkDlg::WindowProc(message, wParam, lParam);
}

// Runs a command by its id and returns false for one nobody takes, which WindowProc then passes to
// the base class. Send-mode commands are tried before the switch, and box menu commands after it.
bool CChannelDlg::HandleCommand(UINT id, UINT code) {
  if (id == kChannelInputId) {
    // Other notifications of the input box, such as focus changes, return false and are left to
    // the base class.
    const bool changed = code == kEnUpdate || code == EN_CHANGE;
    if (changed && m_parts->input) ReplaceFaceShortcutsOnChange(Services(), *m_parts->input, LastInputText());
    return changed;
  }
  if (RunSendModeCommand(Services(), id, m_parts->send)) return true;
  switch (id) {
    case kChannelSendId:
      Send();
      return true;
    case kChannelSendModeId:
      talkpane::TrackSendModeMenu(Services(), this, m_parts->sendMode);
      return true;
    case kChannelPanelToggleId:
      TogglePanel();
      return true;
    case kChannelCloseId:
      OnBnClickedButtonClose();
      return true;
    case kQuickFont:
    case kQuickFace:
    case kQuickPicture:
    case kQuickCapture:
      UseQuickBarTool(id);
      return true;
    case kMenuFont:
      UseQuickBarTool(kQuickFont);
      return true;
    default:
      return m_parts->boxMenus.Command(id, m_parts->view.get(), m_parts->input.get());
  }
}

// Runs one input tool and then lets its quick bar button come up again. The menu's font command
// comes through here as well, with the same id as the button.
void CChannelDlg::UseQuickBarTool(UINT tool) {
  Parts& p = *m_parts;
  if (!p.input) return;
  switch (tool) {
    case kQuickFont:
      // The window can be destroyed while the tool's dialog is open. OwnerGone reports this, and
      // then no member may be touched, not even to release the button.
      if (ChooseInputFont(Services(), *p.input, m_hWnd).OwnerGone()) return;
      break;
    case kQuickFace:
      // The picker answers with the picked face; its button stays pressed until then.
      OpenFacePicker();
      return;
    case kQuickPicture:
      if (InsertChosenPicture(*p.input, m_hWnd).OwnerGone()) return;
      break;
    case kQuickCapture:
      if (CaptureIntoInput(Services(), *p.input, this).OwnerGone()) return;
      break;
    default:
      return;
  }
  ReleaseQuickBarButton(p.quickBar.get(), tool);
}

// A hover over a stock link is handled inside the window with the popup; the other link events go
// to the session.
void CChannelDlg::OnViewNotice(WPARAM type, LPARAM id) {
  if (type == kLinkEventStockHover) {
    if (m_parts->view) m_parts->stockPopup.Hover(*m_parts->view, DWORD(id));
    return;
  }
  NotifyViewLink(Services(), m_parts->key, m_parts->kind, type, id);
}

void CChannelDlg::OnFacePicked(WPARAM face, LPARAM path) {
  Parts& p = *m_parts;
  if (!p.input) return;
  // Faces up to 40 are system faces; above, the picker hands over a picture's path.
  if (LONG(face) <= kLastSystemFace)
    (void)RichEditInsertSysFace(*p.input, LONG(face));
  else if (const auto* file = reinterpret_cast<const char16_t*>(path))
    (void)RichEditInsertPicture(*p.input, QString::fromUtf16(file));
  // The focus goes back to the input box so that typing can go on after the face.
  if (p.input->m_hWnd) p.input->SetFocus();
}

// --- Sending and send modes -------------------------------------------------------------------

void CChannelDlg::Send() {
  // The send button, Alt+S and the sending Enter key all end here.
  SendInputOrTellOffline(Services(), m_parts->view.get(), m_parts->input.get(), m_parts->key, m_parts->kind);
}

// --- What the view shows ----------------------------------------------------------------------

void CChannelDlg::ShowMessageWithHeader(IIMMsgPack* pack, const QString& header) {
  // New text moves what the view shows, so a stock popup opened over a link is closed first.
  m_parts->stockPopup.Cancel();
  if (pack && m_parts->view) AppendOwnMessage(Services(), *m_parts->view, pack, header);
}

void CChannelDlg::InsertTextWithStockLinks(const QString& text, const CHARFORMATW& format) {
  if (m_parts->view) AppendTextWithStockLinks(Services(), *m_parts->view, text, format);
}

// An empty topic keeps the line already shown. A topic "abc" is stored as " - abc", ready to be
// drawn directly after the name.
void CChannelDlg::SetTitleAndTopic(const QString& title, const QString& topic) {
  Parts& p = *m_parts;
  SetWindowText(title);
  p.groupName = title;
  if (!topic.isEmpty()) p.topicLine = u" - "_s + topic;
  // The tip is created on the first call only. Later topics reach it through DrawHeader, which
  // registers the tool again with the new text.
  if (!p.topicToolTip.m_hWnd) {
    (void)p.topicToolTip.Create(this, TTS_ALWAYSTIP);
    p.topicToolTip.SetMaxTipWidth(150);
    p.topicToolTip.Activate(TRUE);
    if (!topic.isEmpty()) {
      const RECT none{};
      (void)p.topicToolTip.AddTool(this, topic, &none, kChannelTopicToolId);
    }
  }
  if (p.toolTip.m_hWnd) p.toolTip.SetMaxTipWidth(300);
  // Repainting at once also refreshes the name and topic rectangles that the mouse tests use.
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CChannelDlg::ShowInfoTip(POINT point, const QString& text, int arrowDirection) {
  CXInfoTip& tip = m_parts->infoTip;
  if (!tip.m_hWnd) return;
  tip.SetIcon(nullptr);
  tip.SetAorrowDirection(arrowDirection);
  tip.Show(text, 1, &point);
}

void CChannelDlg::ShowInfoTip(int x, int y, const QString& text) {
  // The session's tips point down at the send button.
  ShowInfoTip(POINT{x, y}, text, 1);
}

// --- Starting, ending and joining the group's lecture. The application has one current
// classroom: starting or joining here first asks to leave another window's lesson -------------

void CChannelDlg::SetLessonRoom(talkpane::ILessonRoom* room) { m_parts->lessonRoom = room; }
// StartStopLecture takes 1 as start and any other value as end.
void CChannelDlg::SetLectureCommand(BYTE command) { m_lecture->state.lectureCommand = command; }
CTeachBarWnd* CChannelDlg::TeachingBar() const { return m_parts->teachBar.get(); }

void CChannelDlg::JoinLesson() { JoinLecture(); }

// Returns true when the caller may go on: there is no other classroom, or the user agreed to leave
// it. A refusal, a failed box or this window's closing during the question returns false.
bool CChannelDlg::LeaveOtherClassroom(const QString& question) {
  const auto homedeck = Service<IHomedeckMgr>();
  if (!homedeck) return true;
  // Only group windows are made the current classroom.
  auto* other = static_cast<CChannelDlg*>(homedeck->GetActiveClassroom());
  if (!other || other == this || !other->m_parts->lessonRoom) return true;
  // The box runs a nested message loop in which this window can be destroyed, so OwnerGone has to
  // be tested before the result or any member is used.
  const auto asked = port::ui::RunNested(
      this, [&] { return homedeck->ShowMessageBox(u"提示:"_s, question, homedeck::kBoxYesNo, this); });
  if (asked.OwnerGone() || FAILED(*asked)) return false;
  // The other classroom's window may have gone while the question was open.
  if (homedeck->GetActiveClassroom() == other && talkpane::IsLiveChannelWindow(other) && other->m_parts->lessonRoom)
    other->m_parts->lessonRoom->JoinOrQuitLesson(0);
  return true;
}

// The other classroom must be left before this window becomes the current one, because
// LeaveOtherClassroom finds the other window through that very setting.
void CChannelDlg::JoinLecture() {
  if (!LeaveOtherClassroom(u"你加入了其它群的课堂，再次加入会退出原来的课堂，是否继续?"_s)) return;
  if (const auto homedeck = Service<IHomedeckMgr>())
    (void)homedeck->SetActiveClassroom(static_cast<CChannelDlg*>(this));
  if (m_parts->lessonRoom) m_parts->lessonRoom->JoinOrQuitLesson(1);
}

void CChannelDlg::StartStopLecture() {
  Parts& p = *m_parts;
  const auto homedeck = Service<IHomedeckMgr>();
  if (!homedeck) return;
  // Chooses both the question's wording and the branch taken after it, and is read once before the
  // box opens.
  const bool start = m_lecture->state.lectureCommand == 1;
  QString text;
  const auto asked = port::ui::RunNested(this, [&] {
    return homedeck->InputBox(start ? u"您确定发起讲课吗"_s : u"您确定结束讲课吗"_s,
                              start ? u"课堂概述:"_s : u"结束原因:"_s, &text, kInputBoxKind);
  });
  // p refers into this window, so nothing below may run if the window closed during the question.
  // Cancelling changes nothing.
  if (asked.OwnerGone() || FAILED(*asked)) return;
  if (start) {
    // Asked only for a start: ending a lecture here does not touch a lesson in another window. If
    // the user declines, the lecture is not started.
    if (!LeaveOtherClassroom(u"你加入了其它群的课堂，再次开课会退出原来的课堂，是否继续?"_s)) return;
    (void)homedeck->SetActiveClassroom(static_cast<CChannelDlg*>(this));
  } else {
    // Cleared only if it is this window, so ending a lecture here does not take the classroom from
    // another group.
    if (homedeck->GetActiveClassroom() == static_cast<CChannelDlg*>(this)) (void)homedeck->SetActiveClassroom(nullptr);
    // The lecture item stays off for a while so the end request is not followed by a start.
    if (p.toolBar && p.toolBar->m_hWnd) {
      p.toolBar->EnableButton(kLectureItem, FALSE);
      (void)SetTimer(talkpane::kLectureItemTimer, kLectureItemDelayMs);
    }
  }
  // The text is the lecture's outline on a start and the reason on an end, as typed in the box.
  if (p.lessonRoom) p.lessonRoom->StartOrEndLesson(BYTE(m_lecture->state.lectureCommand), text);
}

// Ends the pause after a lecture was ended. The timer is killed so that it runs once, and the tool
// bar is tested again because it may have lost its window in the meantime.
void CChannelDlg::OnLectureItemTimer() {
  (void)KillTimer(talkpane::kLectureItemTimer);
  if (m_parts->toolBar && m_parts->toolBar->m_hWnd) m_parts->toolBar->EnableButton(kLectureItem, TRUE);
}

// Creates the teaching bar over the view's top right corner and then docks it. If the view has no
// window or the bar cannot be created, the window works on without one.
void CChannelDlg::CreateTeachingBar() {
  Parts& p = *m_parts;
  if (!p.view || !p.view->m_hWnd) return;
  CRect view;
  p.view->GetWindowRect(&view);
  ScreenToClient(&view);
  auto bar = std::make_unique<CTeachBarWnd>();
  // With the view's right edge at 600 and its top at 80, the bar starts out from 386 to 600 across
  // and from 80 to 104 down. SetTeachingBar then gives it its docked place.
  const RECT rect{view.right - kTeachBarWidth, view.top, view.right, view.top + kTeachBarHeight};
  if (!bar->Create(this, rect)) return;
  bar->SetGroupId(p.key);
  // Parts takes ownership before the frame and the lecture state get their plain pointers to the
  // bar.
  p.teachBar = std::move(bar);
  SetTeachingBar(p.teachBar.get());
  SetLectureBar(p.teachBar.get());
}
