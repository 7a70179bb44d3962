#include "window/channel_dlg.h"

#include <algorithm>
#include <utility>

#include <QWidget>

#include "interfaces/chat_session.h"
#include "interfaces/fauxcam.h"
#include "interfaces/group_events.h"
#include "interfaces/homedeck.h"
#include "interfaces/homedeck_setting.h"
#include "interfaces/room_events.h"
#include "kernel/web/group_util.h"
#include "lookkit/dialog_frame.h"
#include "lookkit/drawing.h"
#include "port/ui/nested_loop.h"
#include "rightpanel/channel_right_dlg.h"
#include "shared/base_data.h"
#include "storage/config.h"
#include "talkpane/messageview/chat_rich_edit.h"
#include "talkpane/messageview/rich_edit_ops.h"
#include "toolbars/input_quick_bar.h"
#include "tree/room_tree_wnd.h"
#include "window/channel_back_image.h"
#include "window/channel_commands.h"
#include "window/channel_dlg_parts.h"
#include "window/channel_lecture.h"
#include "window/chat_dlg.h"
#include "window/chat_window_look.h"
#include "window/dock_frames.h"
#include "window/lecture_controls.h"
#include "window/lecture_room_events.h"
#include "window/lecture_video_area.h"
#include "window/send_mode.h"
#include "window/shared_commands.h"
#include "window/window_sinks.h"

using namespace Qt::StringLiterals;

namespace {

constexpr UINT_PTR kFirstTipTool = 19066;
constexpr COLORREF kViewBackground = 0xFCFBF4;
constexpr COLORREF kInputBackground = 0xFFFFFF;
constexpr SIZE kTemplateSize{745, 560};

}  // namespace

CChannelDlg::Parts::Parts(CWnd& window, const ServiceSource& services)
    : boxMenus(services), stockPopup(window, services) {}
CChannelDlg::Parts::~Parts() = default;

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
  m_parts->sinks = talkpane::WindowSinks<CChannelDlg>::Register(this);
}

CChannelDlg::~CChannelDlg() {
  // Other group windows reach the current classroom's room; a gone window must not stay it.
  if (const auto homedeck = Service<IHomedeckMgr>(); homedeck && homedeck->GetActiveClassroom() == this)
    (void)homedeck->SetActiveClassroom(nullptr);
  DestroyWindow();
  talkpane::WindowSinks<CChannelDlg>::Unregister(m_parts->sinks);
  if (m_parts->lectureHolder)
    if (const auto video = Service<IFauxcamMgr>()) (void)video->CloseVideo();
}

BOOL CChannelDlg::OnInitDialog() {
  CBaseDlg::OnInitDialog();
  Parts& p = *m_parts;
  (void)p.infoTip.Create(this);
  createControls();
  talkpane::ShowSendTip(Services(), p.send);
  talkpane::ApplyOwnCharFormat(Services(), p.input.get());
  talkpane::LoadQuickbarPieces(*this, p.quickbarLeft, p.quickbarMiddle, p.quickbarRight);
  p.keyWatch = std::make_unique<talkpane::KeyModifierWatch>(widget());
  talkpane::StyleTopicLabel(p.topicLabel);
  (void)p.toolTip.Create(this, TTS_ALWAYSTIP);
  p.toolTip.Activate(TRUE);
  const RECT none{};
  (void)p.toolTip.AddTool(this, DOR::LoadStringW(u"CFATIP"_s), &none, kFirstTipTool);
  m_controls->Create();
  return TRUE;
}

void CChannelDlg::createControls() {
  Parts& p = *m_parts;
  p.view = std::make_unique<CChatRichEdit>(Services());
  p.input = std::make_unique<CChatRichEdit>(Services());
  (void)p.view->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL, CRect(), this, talkpane::kChannelViewId);
  (void)p.input->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP, CRect(), this, talkpane::kChannelInputId);
  const auto button = [this](CButtonEx& b, UINT id, std::initializer_list<QString> pictures) {
    (void)b.Create(QString(), WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(), this, id);
    QString files[5];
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
  p.send.SetWindowRgn(lookkit::smallCornerRegion(60, 24), FALSE);
  p.sendMode.SetWindowRgn(lookkit::smallCornerRegion(24, 24), FALSE);
  p.close.SetWindowRgn(lookkit::smallCornerRegion(71, 24), FALSE);
  (void)p.topicEdit.Create(WS_CHILD | ES_AUTOHSCROLL, CRect(), this, talkpane::kChannelTopicEditId);
  p.topicEdit.ShowWindow(SW_HIDE);
  (void)p.topicLabel.Create(QString(), WS_CHILD, CRect(), this, talkpane::kChannelTopicLabelId);
}

void CChannelDlg::InitSession(DWORD key, LONG kind) {
  Parts& p = *m_parts;
  p.key = key;
  p.kind = kind;
  p.quickBar = std::make_unique<CInputQuickBar>(Services());
  (void)p.quickBar->Create(int(kind), key, this, CRect(0, 0, 250, 25));
  if (GroupUtil::GetGroupRecvMsgType(key) != 0) p.quickBar->SetForbidState(FALSE);
  // The gift button overlaps the quick bar's right end: it stays above it, seen and clicked.
  (void)p.gift.SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  buildFrames();
  CreateRightPanel();
  createTeachingBar();
  p.panelToggle.ShowWindow(SW_HIDE);
  p.view->SetOwnerWindow(m_hWnd);
  p.input->SetOwnerWindow(m_hWnd);
  p.view->SetNotifyMessage(talkpane::kMsgViewMenu);
  p.input->SetNotifyMessage(talkpane::kMsgInputMenu);
  p.view->SetBackgroundColor(kViewBackground);
  p.input->SetBackgroundColor(kInputBackground);
  SetBitMapPath(lookkit::SkinPath(u"chat\\"_s));
  (void)CLayoutPanel::Layout();
  if (p.input->widget()) p.input->SetFocus();
}

CChatRichEdit* CChannelDlg::MessageView() { return m_parts->view.get(); }
CChatRichEdit* CChannelDlg::InputBox() { return m_parts->input.get(); }
CVolumeSlider& CChannelDlg::SpeakerVolume() { return m_parts->speakerVolume; }
CVolumeSlider& CChannelDlg::MicrophoneVolume() { return m_parts->micVolume; }
RECT CChannelDlg::QuickbarRow() const { return talkpane::FrameRect(m_parts->quickbarRow); }
QString CChannelDlg::GroupName() const { return m_parts->groupName; }
QString CChannelDlg::TopicLine() const { return m_parts->topicLine; }
void CChannelDlg::SetLectureHolder(bool holder) { m_parts->lectureHolder = holder; }
void CChannelDlg::SetRightPanel(talkpane::IChannelPanel* panel, CWnd* window) {
  Parts& p = *m_parts;
  p.panel = panel;
  // The mode button goes disabled, not the whole panel.
  if (panel) panel->EnableModeButton(false);
  if (!window || !window->m_hWnd) return;
  p.rightPanel.AddElement(talkpane::DockElement(window, talkpane::kPointTopLeft, {260, 380}, {}, true, true));
  p.rightPanel.put_hidden(!p.panelShown);
  (void)CLayoutPanel::Layout();
}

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
  if (p.panel && p.panel->InClass()) {
    const auto homedeck = Service<IHomedeckMgr>();
    if (!homedeck ||
        FAILED(homedeck->ShowMessageBox(u"提示："_s, u"您在课堂中，真的要关闭吗？"_s, homedeck::kBoxOkCancel, this)))
      return;
  }
  RequestClose();
}

void CChannelDlg::RequestClose() {
  Parts& p = *m_parts;
  // The close query may ask the user (files still moving), and the window may go meanwhile.
  const auto allows = port::ui::RunNested(this, [this, &p] {
    return talkpane::CloseQueryAllows([this](int code, IBaseData* data) { (void)SendSessionCommand(code, data); },
                                      p.view.get(), p.input.get());
  });
  if (allows.OwnerGone() || !*allows) return;
  closeFacePicker();
  if (const auto sessions = Service<IChatSessionMgr>()) (void)sessions->RemoveSession(p.key, p.kind);
}

SIZE CChannelDlg::MinTrackSize() const {
  const Parts& p = *m_parts;
  SIZE minimum{0, 0};
  if (p.panel && p.panel->PageCount() >= 1) {
    LONG mode = 1;
    if (const auto video = Service<IFauxcamMgr>()) (void)video->GetSizeMode(&mode);
    minimum = p.lectureHolder && mode > 1 ? talkpane::kChannelMinSizeLargeVideo : talkpane::kChannelMinSize;
  }
  if (p.videoViewFrameMinimum > 0) {
    // Everything but the message-view frame keeps its height; the frame keeps the docked video
    // box and a readable chat under it.
    CRect place;
    GetWindowRect(&place);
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
  m_lecture->tree = tree;
  SetLessonRoom(tree);
}
void CChannelDlg::SetLectureLinks(talkpane::LectureLinks links) { m_lecture->links = std::move(links); }
talkpane::LectureState& CChannelDlg::Lecture() { return m_lecture->state; }
bool CChannelDlg::Recording() const { return m_lecture->worker->Recording(); }

void CChannelDlg::StopRecordWorker() { m_controls->StopRecordWorker(); }

void CChannelDlg::SetCurrentClassroom(CChannelDlg* window) {
  if (const auto homedeck = Service<IHomedeckMgr>()) (void)homedeck->SetActiveClassroom(window);
}

bool CChannelDlg::SwitchRecordRole(LONG role) {
  m_controls->SwitchRecordRole(role);
  return true;
}
QString CChannelDlg::ChooseRecordFile() { return m_controls->ChooseRecordFile(); }
void CChannelDlg::SetRecordLook(talkpane::RecordLook look, bool enabled) { m_controls->SetRecordLook(look, enabled); }
bool CChannelDlg::AskRecordBox(const QString& text, UINT kind) { return m_controls->AskRecordBox(text, kind); }

void CChannelDlg::JoinRoomVoice(int join) {
  if (m_lecture->tree) m_lecture->tree->JoinOrQuitLesson(join);
}

void CChannelDlg::ForwardLessonCommand(int command, const QString& text) {
  if (m_lecture->tree) m_lecture->tree->StartOrEndLesson(command, text);
}

void CChannelDlg::RefreshTreeGroupName() {
  if (m_hWnd && m_lecture->tree && m_lecture->tree->m_hWnd) m_lecture->tree->RefreshRootName();
}

void CChannelDlg::onCaptureDone(LONG flag) {
  CWnd* focus = GetFocus();
  const bool active = focus && (focus == this || IsChild(focus));
  if (flag == 0 && active && m_parts->input) (void)RichEditPasteBitmap(*m_parts->input);
}

void CChannelDlg::onHotKeyChanged(const QString& name, BOOL off, DWORD modifiers, DWORD key) {
  if (name != u"Camera"_s || !m_parts->quickBar || !m_parts->quickBar->m_hWnd) return;
  m_parts->quickBar->SetButtonTipById(1003, talkpane::CaptureTip(off, modifiers, key));
}

// --- What the session asks of the window ------------------------------------------------------

void CChannelDlg::OnRoomEvent(LONG code, DWORD id, IBaseData* data) { (void)OnRoomEvt(DWORD(code), id, data); }

void CChannelDlg::ShowSidePage(UINT pageId) {
  if (!m_parts->panelShown) OpenSideBarFrame();
  if (m_parts->panel) m_parts->panel->ShowPage(pageId);
  // The member page made the room tree, which runs this window's lessons.
  if (CChannelRightDlg* panel = RightPanel(); panel && panel->RoomTree()) SetRoomTree(panel->RoomTree());
  ApplyMinTrackSize();
}

void CChannelDlg::PassToMemberList(DWORD number, LONG event) {
  if (m_parts->panel) m_parts->panel->PassToMemberList(number, event);
}

void CChannelDlg::RedrawRightPanel() {
  if (m_parts->panel) m_parts->panel->Redraw();
}

void CChannelDlg::HandleGroupEvent(LONG event, IBaseData*) {
  if (event == GroupEvent::kReceiveSettingsChanged) UpdateRecvMsgTypeButton();
}

void CChannelDlg::SetToolBar(CGroupToolBar* toolBar) { m_parts->toolBar = toolBar; }

void CChannelDlg::DrawBackImage(CDC* dc, CRect rc) { m_backImage->Draw(dc, rc); }

HRESULT CChannelDlg::SetRecvMsgType(BYTE type) { return m_commands->SetRecvMsgType(type); }
void CChannelDlg::UpdateRecvMsgTypeButton() { m_commands->UpdateRecvMsgTypeButton(); }
CGiftDlg* CChannelDlg::GiftDialog() const { return m_parts->giftDialog.get(); }
