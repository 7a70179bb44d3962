#include "teachbar/teach_tool_bar.h"

#include "interfaces/fauxcam.h"
#include "interfaces/group.h"
#include "interfaces/room_events.h"
#include "interfaces/video_center.h"
#include "lookkit/button_ex.h"
#include "lookkit/drawing.h"
#include "lookkit/statics.h"
#include "model/group_reply_sink.h"
#include "port/messages.h"
#include "port/ui/static.h"
#include "shared/cs_cmd.h"
#include "storage/config.h"
#include "teachbar/teach_bar_ids.h"
#include "teachbar/teach_bar_sinks.h"

using namespace Qt::StringLiterals;
using namespace lecture::teachbar;

// One control of a mode as the mode creates it: its normal, hover and down pictures (skin
// paths) and a disabled one where it has one; a null text or tip means none.
struct CTeachToolBar::ControlEntry {
  UINT id;
  RECT rect;
  const char16_t* const* pictures;
  const char16_t* disabled;
  const char16_t* text;
  const char16_t* tip;
  bool enabled;
  bool visible;
};

namespace {

using Entry = CTeachToolBar::ControlEntry;

constexpr COLORREF kCaptionColour = 0xF62900;
constexpr COLORREF kLinkHoverColour = 0x0029FF;
constexpr int kCaptionIndent = 18;
constexpr int kMaxNameLength = 3;

using Pictures = const char16_t* const[3];
constexpr Pictures kShrinkPictures = {u"Chat\\Teach\\close-n.bmp", u"Chat\\Teach\\close-h.bmp",
                                      u"Chat\\Teach\\close-d.bmp"};
constexpr Pictures kExpandPictures = {u"Chat\\Teach\\expend-n.bmp", u"Chat\\Teach\\expend-h.bmp",
                                      u"Chat\\Teach\\expend-d.bmp"};
constexpr Pictures kNormalPictures = {u"Chat\\Teach\\normal-n.bmp", u"Chat\\Teach\\normal-h.bmp",
                                      u"Chat\\Teach\\normal-d.bmp"};
constexpr Pictures kZoomPictures = {u"Chat\\Teach\\zoom-n.bmp", u"Chat\\Teach\\zoom-h.bmp", u"Chat\\Teach\\zoom-d.bmp"};
constexpr Pictures kAskPictures = {u"Chat\\Teach\\ask-n.bmp", u"Chat\\Teach\\ask-h.bmp", u"Chat\\Teach\\ask-d.bmp"};
constexpr Pictures kExitPictures = {u"Chat\\Teach\\exit-n.bmp", u"Chat\\Teach\\exit-h.bmp", u"Chat\\Teach\\exit-d.bmp"};
constexpr Pictures kMusicPictures = {u"Chat\\Teach\\music-n.bmp", u"Chat\\Teach\\music-h.bmp",
                                     u"Chat\\Teach\\music-d.bmp"};
constexpr Pictures kSettingPictures = {u"Chat\\Teach\\setting-n.bmp", u"Chat\\Teach\\setting-h.bmp",
                                       u"Chat\\Teach\\setting-d.bmp"};

constexpr Entry kShrink = {kShrinkButton, {3, 3, 20, 23}, kShrinkPictures, nullptr, nullptr, u"收缩", true, true};

// In creation order.
constexpr Entry kListenerControls[] = {
    kShrink,
    {kAskButton,
     {143, 3, 168, 24},
     kAskPictures,
     u"Chat\\Teach\\ask-disable.bmp",
     nullptr,
     u"举手申请话筒",
     true,
     true},
    {kPopOutButton, {173, 3, 198, 24}, kZoomPictures, nullptr, nullptr, u"弹出视频", true, true},
    {kVideoButton, {25, 3, 80, 24}, kNormalPictures, nullptr, u"开始视频", nullptr, false, true},
    {kTakeOverButton, {85, 3, 110, 24}, kNormalPictures, nullptr, u"接管课堂", u"接管课堂", false, true},
    {kExitButton, {200, 3, 225, 24}, kExitPictures, nullptr, nullptr, u"退出课堂", true, true},
};

constexpr Entry kTeacherControls[] = {
    kShrink,
    {kSizeButton,
     {86, 3, 122, 24},
     kSettingPictures,
     u"Chat\\Teach\\setting-u.bmp",
     nullptr,
     u"开启视频后可设置尺寸",
     false,
     true},
    {kPopOutButton, {138, 3, 160, 24}, kZoomPictures, nullptr, nullptr, u"弹出视频", true, true},
    {kVideoButton, {25, 3, 80, 24}, kNormalPictures, nullptr, u"开启视频", nullptr, true, true},
    {kMusicButton, {124, 3, 136, 24}, kMusicPictures, nullptr, nullptr, u"播放音乐", true, true},
    {kEndLectureButton, {174, 3, 229, 24}, kNormalPictures, nullptr, u"结束讲课", nullptr, true, false},
    {kExitButton, {174, 3, 229, 24}, kNormalPictures, nullptr, u"退出课堂", nullptr, true, false},
};

constexpr RECT kJoinTextRect = {151, 5, 208, 20};

QString Text(const char16_t* text) { return text ? QString::fromUtf16(text) : QString(); }
QString Skin(const char16_t* relative) { return relative ? lookkit::SkinPath(Text(relative)) : QString(); }

}  // namespace

CTeachToolBar::CTeachToolBar(TeachBarLinks links)
    : m_links(std::move(links)),
      m_sizeSink(ReplySink::create(this, &CTeachToolBar::OnIgnoredReply)),
      m_onOffSink(ReplySink::create(this, &CTeachToolBar::OnIgnoredReply)),
      m_takeOverSink(ReplySink::create(this, &CTeachToolBar::OnTakeOverReply)),
      m_roomSink(RoomEventSink<CTeachToolBar>::create(this, &CTeachToolBar::OnRoomEvent)),
      m_videoSink(VideoEventSink<CTeachToolBar>::create(this, &CTeachToolBar::OnVideoEvent)) {
  m_font.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"宋体"_s);
  m_roomSinkRegistered = CsCmd::RegisterExtension(uuidof<IGroupRoomEventSink>(), nullptr, m_roomSink.get());
}

CTeachToolBar::~CTeachToolBar() {
  DetachSinks();
  UnregisterVideoSink();
  m_sizeSink->Detach();
  m_onOffSink->Detach();
  m_takeOverSink->Detach();
  m_joinLink.reset();
  m_joinText.reset();
  m_buttons.clear();
  DestroyWindow();
}

void CTeachToolBar::DetachSinks() {
  StopMusic();
  if (m_roomSinkRegistered) (void)CsCmd::UnregisterExtension(uuidof<IGroupRoomEventSink>(), m_roomSink.get());
  m_roomSinkRegistered = false;
  m_roomSink->Detach();
  m_videoSink->Detach();
  m_sizeSink->Detach();
  m_onOffSink->Detach();
  m_takeOverSink->Detach();
}

void CTeachToolBar::UnregisterVideoSink() {
  if (m_videoSinkRegistered) (void)CsCmd::UnregisterExtension(uuidof<IVideoEventSink>(), m_videoSink.get());
  m_videoSinkRegistered = false;
}

BOOL CTeachToolBar::CreateToolBar(CWnd* bar) {
  return CreateEx(0, u"TeachToolBar"_s, u"TeachToolBar"_s, WS_CHILD | WS_CLIPCHILDREN, CRect(), bar, kToolBarId);
}

// --- Modes ------------------------------------------------------------------------------------

void CTeachToolBar::ClearMode() {
  StopMusic();  // the broadcast ends with the teacher's bar
  m_videoType = 1;
  m_videoWidth = 394;
  m_videoHeight = 248;
  m_videoRunning = false;
  m_stoppedByUser = false;
  m_joinLink.reset();
  if (m_joinText) m_joinText->DestroyWindow();
  m_joinText.reset();
  for (auto& [id, button] : m_buttons) button->DestroyWindow();
  m_buttons.clear();
}

void CTeachToolBar::LoadBackgrounds(bool joinMode) {
  m_backLeft.DeleteObject();
  m_backCentre.DeleteObject();
  m_backRight.DeleteObject();
  if (joinMode) {
    (void)m_backLeft.LoadFromFile(Skin(u"Chat\\Teach\\BackgroundL_B.bmp"), std::nullopt);
    (void)m_backCentre.LoadFromFile(Skin(u"Chat\\Teach\\BackgroundC_B.bmp"), std::nullopt);
    (void)m_backRight.LoadFromFile(Skin(u"Chat\\Teach\\BackgroundR_B.bmp"), std::nullopt);
  } else {
    (void)m_backLeft.LoadFromFile(Skin(u"Chat\\Teach\\BackgroundL.bmp"), std::nullopt);
    (void)m_backCentre.LoadFromFile(Skin(u"Chat\\Teach\\BackgroundC.bmp"), std::nullopt);
    (void)m_backRight.LoadFromFile(Skin(u"Chat\\Teach\\BackgroundR.bmp"), std::nullopt);
  }
}

void CTeachToolBar::CreateButton(const ControlEntry& entry) {
  auto button = std::make_unique<CButtonEx>();
  const DWORD style = WS_CHILD | (entry.visible ? WS_VISIBLE : 0);
  if (!button->Create(Text(entry.text), style, entry.rect, this, entry.id)) return;
  (void)button->SetBitmaps(Skin(entry.pictures[0]), Skin(entry.pictures[1]), Skin(entry.pictures[2]), QString(),
                           Skin(entry.disabled));
  button->MoveWindow(entry.rect, FALSE);  // the table's size, whatever the pictures' size
  if (entry.tip) button->SetToolTip(Text(entry.tip));
  button->EnableWindow(entry.enabled);
  m_buttons[entry.id] = std::move(button);
}

void CTeachToolBar::CreateJoinText() {
  m_joinText = std::make_unique<CStatic>();
  if (!m_joinText->Create(DOR::LoadStringW(u"JoinTeach"_s), WS_CHILD | WS_VISIBLE, kJoinTextRect, this, kJoinText)) {
    m_joinText.reset();
    return;
  }
  m_joinLink = std::make_unique<CHyperLink>();
  (void)m_joinLink->Attach(m_joinText->GetSafeHwnd(), 1);
  m_joinLink->SetCorlor(kCaptionColour, kLinkHoverColour, 0);
  m_joinLink->SetBkBmp(Skin(u"Chat\\Teach\\st_bk.bmp"));
  m_joinLink->SetNotify(1, kMsgJoinLinkClicked, kJoinText);
}

void CTeachToolBar::BuildJoinMode() {
  ClearMode();
  LoadBackgrounds(true);
  CreateJoinText();
  UpdateCaption(m_teacherUin);
  m_canOpenVideo = false;
  m_mode = TeachMode::Join;
}

void CTeachToolBar::BuildListenerMode(bool askingDisabled) {
  ClearMode();
  LoadBackgrounds(false);
  for (const Entry& entry : kListenerControls) CreateButton(entry);
  if (askingDisabled) Enable(kAskButton, false);
  Redraw(kAskButton);
  m_canOpenVideo = false;
  m_mode = TeachMode::Listener;
}

void CTeachToolBar::BuildTeacherMode(bool showExit) {
  ClearMode();
  LoadBackgrounds(false);
  for (const Entry& entry : kTeacherControls) CreateButton(entry);
  if (CButtonEx* shown = Button(showExit ? kExitButton : kEndLectureButton)) shown->ShowWindow(SW_SHOW);
  m_canOpenVideo = true;
  m_mode = TeachMode::Teacher;
}

int CTeachToolBar::LayoutHeight() const { return m_mode == TeachMode::Join ? 28 : 30; }

void CTeachToolBar::UpdateCaption(DWORD teacherUin) {
  if (teacherUin) {
    QString name = m_links.contactName ? m_links.contactName(teacherUin) : QString::number(teacherUin);
    if (name.size() > kMaxNameLength) name = name.left(kMaxNameLength) + u"..."_s;
    m_caption = u"%1 老师正在讲课 - "_s.arg(name);
  } else {
    // Taking over a class without a teacher is a manager's right only.
    if (IsGroupManager()) Enable(kTakeOverButton, true);
    m_caption = u"课堂正在进行中 - "_s;
  }
  RedrawNow();
}

void CTeachToolBar::ApplyMicMode(BYTE micMode) {
  switch (m_mode) {
    case TeachMode::Teacher:
      if (CButtonEx* end = Button(kEndLectureButton)) end->ShowWindow(micMode ? SW_HIDE : SW_SHOW);
      if (CButtonEx* exit = Button(kExitButton)) exit->ShowWindow(micMode ? SW_SHOW : SW_HIDE);
      break;
    case TeachMode::Listener:
      Enable(kAskButton, micMode == 0);
      Redraw(kAskButton);
      break;
    default:
      break;
  }
}

bool CTeachToolBar::IsGroupManager() const {
  const ComPtr<IGroup> group = Group();
  if (!group) return false;
  BOOL admin = FALSE;
  BOOL owner = FALSE;
  (void)group->GetMemberRole(m_links.selfUin ? m_links.selfUin() : 0, &admin, &owner);
  return admin || owner;
}

ComPtr<IGroup> CTeachToolBar::Group() const { return m_links.group ? m_links.group(m_groupId) : nullptr; }

// --- Controls ---------------------------------------------------------------------------------

CButtonEx* CTeachToolBar::Button(UINT id) const {
  const auto found = m_buttons.find(id);
  return found != m_buttons.end() && found->second->GetSafeHwnd() ? found->second.get() : nullptr;
}

void CTeachToolBar::Enable(UINT id, bool enable) {
  if (CButtonEx* button = Button(id)) button->EnableWindow(enable);
}

void CTeachToolBar::SetText(UINT id, const QString& text) {
  if (CButtonEx* button = Button(id)) button->SetWindowText(text);
}

void CTeachToolBar::SetTip(UINT id, const QString& tip) {
  if (CButtonEx* button = Button(id)) button->SetToolTip(tip);
}

void CTeachToolBar::Redraw(UINT id) {
  if (CButtonEx* button = Button(id)) button->Invalidate();
}

void CTeachToolBar::RedrawNow() {
  if (m_hWnd) RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

LRESULT CTeachToolBar::SendToGroupWindow(UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* bar = GetParent();
  CWnd* groupWindow = bar ? bar->GetParent() : nullptr;
  return groupWindow ? groupWindow->SendMessage(message, wParam, lParam) : 0;
}

// --- Messages ---------------------------------------------------------------------------------

LRESULT CTeachToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      m_videoSinkRegistered = CsCmd::RegisterExtension(uuidof<IVideoEventSink>(), nullptr, m_videoSink.get());
      break;
    case WM_DESTROY:
      UnregisterVideoSink();
      break;
    case WM_ERASEBKGND:
      return EraseBackground(reinterpret_cast<CDC*>(wParam)) ? 1 : 0;
    case WM_PAINT:
      return 0;  // everything is drawn while erasing
    case kMsgJoinLinkClicked:
      if (wParam == kJoinText) SendToGroupWindow(WM_COMMAND, kCmdJoinOrLeaveClass, 0);
      return 0;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CTeachToolBar::OnCommand(WPARAM wParam, LPARAM) {
  if (HIWORD(wParam) != BN_CLICKED) return FALSE;
  switch (LOWORD(wParam)) {
    case kShrinkButton:
      ToggleShrink();
      return TRUE;
    case kVideoButton:
      ToggleOwnVideo();
      return TRUE;
    case kSizeButton:
      ChooseVideoSize();
      return TRUE;
    case kExitButton:
      SendToGroupWindow(WM_COMMAND, kCmdJoinOrLeaveClass, 0);
      return TRUE;
    case kEndLectureButton:
      SendToGroupWindow(WM_COMMAND, kCmdTeach, 0);
      return TRUE;
    case kPopOutButton:
      TogglePopOut();
      return TRUE;
    case kAskButton:
      SendToGroupWindow(WM_COMMAND, kCmdAskForMic, 0);
      return TRUE;
    case kTakeOverButton:
      TakeOverClass();
      return TRUE;
    case kMusicButton:
      ToggleMusic();
      return TRUE;
    default:
      return FALSE;
  }
}

void CTeachToolBar::ToggleShrink() {
  if (const ComPtr<IFauxcamMgr> fauxcam = m_links.fauxcam ? m_links.fauxcam() : nullptr) {
    LONG poppedOut = 0;
    (void)fauxcam->IsZoomed(&poppedOut);
    if (poppedOut) return;
  }
  m_expanded = !m_expanded;
  if (CButtonEx* shrink = Button(kShrinkButton)) {
    const char16_t* const* pictures = m_expanded ? kShrinkPictures : kExpandPictures;
    (void)shrink->SetBitmaps(Skin(pictures[0]), Skin(pictures[1]), Skin(pictures[2]));
    shrink->MoveWindow(kShrink.rect, FALSE);
    shrink->SetToolTip(m_expanded ? u"收缩"_s : u"展开"_s);
    shrink->Invalidate();
  }
  SendToGroupWindow(kMsgBarResized, 0, 0);
  if (CWnd* bar = GetParent()) bar->RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

// --- Drawing ----------------------------------------------------------------------------------

bool CTeachToolBar::EraseBackground(CDC* dc) {
  if (!dc || m_backLeft.IsNull() || m_backCentre.IsNull() || m_backRight.IsNull()) return false;
  CRect client;
  GetClientRect(&client);
  const int width = client.Width();
  const int height = client.Height();
  CBitmap buffer;
  if (!buffer.CreateCompatibleBitmap(dc, width, height)) return false;
  CDC memory;
  (void)memory.CreateCompatibleDC(dc);
  CBitmap* previous = memory.SelectObject(&buffer);
  const int left = m_backLeft.Width();
  const int right = m_backRight.Width();
  memory.DrawBitmap(CRect(0, 0, left, height), m_backLeft);
  memory.DrawBitmap(CRect(left, 0, width - right, height), m_backCentre);
  memory.DrawBitmap(CRect(width - right, 0, width, height), m_backRight);
  if (m_mode == TeachMode::Join) {
    memory.SetBkMode(TRANSPARENT);
    memory.SetTextColor(kCaptionColour);
    CFont* font = memory.SelectObject(&m_font);
    CRect text = client;
    text.left += kCaptionIndent;
    (void)memory.DrawText(m_caption, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    memory.SelectObject(font);
  }
  (void)dc->BitBlt(0, 0, width, height, &memory, 0, 0, SRCCOPY);
  memory.SelectObject(previous);
  return true;
}
