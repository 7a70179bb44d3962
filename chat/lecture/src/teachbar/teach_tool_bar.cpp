/*
 * Runs the row of lesson controls: it builds the buttons of one of three modes, carries out their
 * clicks and keeps them in step with room and video events. A Build call tears down the old
 * controls, makes new ones and sets m_mode last. Clicks arrive in OnCommand and either act on a
 * service from m_links or go up to the group window. Events arrive through sinks that point back
 * to this object, update fields such as m_teacherUin and m_stoppedByUser, and touch buttons
 * through helpers that skip absent ones. The sinks must be detached before the object goes.
 */
#include "teachbar/teach_tool_bar.h"

#include <QFileInfo>

#include "interfaces/fauxcam.h"
#include "interfaces/group.h"
#include "interfaces/group_notices.h"
#include "interfaces/homedeck_setting.h"
#include "interfaces/room_events.h"
#include "interfaces/tonejack.h"
#include "interfaces/video_center.h"
#include "lookkit/button_ex.h"
#include "lookkit/drawing.h"
#include "lookkit/menu_xp.h"
#include "lookkit/statics.h"
#include "model/group_reply_sink.h"
#include "model/lecture_events.h"
#include "model/room_event_sink.h"
#include "port/hresult.h"
#include "port/messages.h"
#include "port/ui/dialog_service.h"
#include "port/ui/static.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"
#include "shared/field_read.h"
#include "shared/module_log.h"
#include "storage/config.h"
#include "teachbar/teach_bar_ids.h"
#include "teachbar/teach_bar_sinks.h"

using namespace Qt::StringLiterals;
using namespace lecture::teachbar;

// One control of a mode as the mode creates it: its normal, hover and down pictures (skin
// paths) and a disabled one where it has one; a null text or tip means none.
struct CTeachToolBar::ControlEntry {
  UINT id;
  // Left, top, right, bottom in the tool bar's client coordinates: {25, 3, 80, 24} is 55 wide and
  // 21 high.
  RECT rect;
  // Points to exactly three paths in the order normal, hover, down; CreateButton indexes 0 to 2
  // without a check.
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
// The caption starts at x = 18 and the join link at x = 151 (kJoinTextRect), so the caption has
// 133 pixels before the two overlap.
constexpr int kCaptionIndent = 18;
// Counted in UTF-16 units, as QString::size does; UpdateCaption cuts longer names and adds three
// dots.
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

// Shared by both tables and by ToggleShrink, which puts the button back to this rectangle after
// changing its pictures.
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

// The end and exit buttons share one rectangle and both start hidden. BuildTeacherMode and
// ApplyMicMode show one of them at a time; showing both would stack them.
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

// Null becomes an empty QString, which lets the tables use nullptr for a missing text or picture.
QString Text(const char16_t* text) { return text ? QString::fromUtf16(text) : QString(); }
QString Skin(const char16_t* relative) { return relative ? lookkit::SkinPath(Text(relative)) : QString(); }

}  // namespace

CTeachToolBar::CTeachToolBar(TeachBarLinks links)
    : m_links(std::move(links)),
      m_sizeSink(ReplySink::Make(this, &CTeachToolBar::OnIgnoredReply)),
      m_onOffSink(ReplySink::Make(this, &CTeachToolBar::OnIgnoredReply)),
      m_takeOverSink(ReplySink::Make(this, &CTeachToolBar::OnTakeOverReply)),
      m_roomSink(lecture::RoomEventSink<CTeachToolBar>::Make(this, &CTeachToolBar::OnRoomEvent)),
      m_videoSink(VideoEventSink<CTeachToolBar>::Make(this, &CTeachToolBar::OnVideoEvent)) {
  m_font.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"宋体"_s);
  // Room events are heard from construction on, before any window exists; OnRoomEvent turns them
  // away until m_hWnd is set. The flag records whether there is a registration to undo.
  m_roomSinkRegistered = CsCmd::RegisterExtension(uuidof<IGroupRoomEventSink>(), nullptr, m_roomSink.get());
}

// Events are cut off first so that none can reach a half-destroyed object. The link goes before
// the static control it is attached to, and the children go before the tool bar's own window.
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

// May run more than once: the strip calls it on WM_DESTROY and again when it drops the tool bar,
// and the destructor calls it too. The flag keeps the room sink from being unregistered twice. The
// video sink is only detached here; UnregisterVideoSink ends its registration.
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
  // These defaults equal the small entry of kMenuSizes: type 1, 394 by 248. m_teacherUin is left
  // alone, since BuildJoinMode needs it for the caption right after this.
  m_videoType = 1;
  m_videoWidth = 394;
  m_videoHeight = 248;
  m_videoRunning = false;
  m_stoppedByUser = false;
  // The link is attached to the text's window, so it is released while that window still exists.
  m_joinLink.reset();
  if (m_joinText) m_joinText->DestroyWindow();
  m_joinText.reset();
  // Windows are destroyed before the map frees their objects. From here until the next
  // CreateButton, Button() returns null for every id.
  for (auto& [id, button] : m_buttons) button->DestroyWindow();
  m_buttons.clear();
}

void CTeachToolBar::LoadBackgrounds(bool joinMode) {
  // The old pictures are dropped before loading. Load results are ignored because EraseBackground
  // checks all three bitmaps for null before it draws.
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
  // A button that cannot be created never enters m_buttons, so later Enable, SetText or Redraw
  // calls for its id do nothing.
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
    // Reset to null so that ClearMode does not try to destroy a window that was never made.
    m_joinText.reset();
    return;
  }
  m_joinLink = std::make_unique<CHyperLink>();
  (void)m_joinLink->Attach(m_joinText->GetSafeHwnd(), 1);
  m_joinLink->SetCorlor(kCaptionColour, kLinkHoverColour, 0);
  m_joinLink->SetBkBmp(Skin(u"Chat\\Teach\\st_bk.bmp"));
  // The link will send kMsgJoinLinkClicked with kJoinText as wParam; WindowProc checks that id
  // before it passes the click on.
  m_joinLink->SetNotify(1, kMsgJoinLinkClicked, kJoinText);
}

// The caption is made from the teacher already known, or from 0 for none. The mode is set last,
// and callers must ask for LayoutHeight only after this returns.
void CTeachToolBar::BuildJoinMode() {
  ClearMode();
  LoadBackgrounds(true);
  CreateJoinText();
  UpdateCaption(m_teacherUin);
  m_canOpenVideo = false;
  m_mode = TeachMode::Join;
}

// The table creates the ask button enabled, so `askingDisabled` only has to switch it off. With
// m_canOpenVideo false, the listener's video button stays disabled until a video event enables it.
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
  // Both candidates were created hidden; this reveals the one that fits, exit when `showExit` is
  // true and end-lecture otherwise.
  if (CButtonEx* shown = Button(showExit ? kExitButton : kEndLectureButton)) shown->ShowWindow(SW_SHOW);
  m_canOpenVideo = true;
  m_mode = TeachMode::Teacher;
}

// Join mode is 28 high and the other modes are 30, so a mode change must be followed by a new
// placement.
int CTeachToolBar::LayoutHeight() const { return m_mode == TeachMode::Join ? 28 : 30; }

// Without a contactName link the number itself stands in for the name and is cut the same way:
// 10001 becomes "100...". A uin of 0 means that nobody teaches, which also opens the take-over
// button to a manager.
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

// For the teacher, a non-zero `micMode` swaps the end-lecture button for the exit button, and 0
// swaps them back. A listener may ask for the microphone only at 0. Join mode has none of these
// buttons.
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
  // Both flags start FALSE, so a role call that writes nothing counts as an ordinary member. The
  // role is asked for on every call, never cached, and follows the current m_groupId.
  BOOL admin = FALSE;
  BOOL owner = FALSE;
  (void)group->GetMemberRole(m_links.selfUin ? m_links.selfUin() : 0, &admin, &owner);
  return admin || owner;
}

ComPtr<IGroup> CTeachToolBar::Group() const { return m_links.group ? m_links.group(m_groupId) : nullptr; }

// --- Controls ---------------------------------------------------------------------------------

CButtonEx* CTeachToolBar::Button(UINT id) const {
  // Null stands both for an id that the present mode does not have and for a button whose window
  // is gone. The helpers below rely on this, so event handlers can address a button without
  // checking the mode first.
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
  // Only marks the button for repainting, whereas RedrawNow paints the tool bar before it returns.
  if (CButtonEx* button = Button(id)) button->Invalidate();
}

void CTeachToolBar::RedrawNow() {
  if (m_hWnd) RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

LRESULT CTeachToolBar::SendToGroupWindow(UINT message, WPARAM wParam, LPARAM lParam) {
  // The group window is two levels up: tool bar, strip, group window. SendMessage returns only
  // after the group window has handled the message, so code after a call here sees the state it
  // left behind. Without a parent the result is 0.
  CWnd* bar = GetParent();
  CWnd* groupWindow = bar ? bar->GetParent() : nullptr;
  return groupWindow ? groupWindow->SendMessage(message, wParam, lParam) : 0;
}

// --- Messages ---------------------------------------------------------------------------------

LRESULT CTeachToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      // The video sink is registered for the life of the window, unlike the room sink, which is
      // registered for the life of the object.
      m_videoSinkRegistered = CsCmd::RegisterExtension(uuidof<IVideoEventSink>(), nullptr, m_videoSink.get());
      break;
    case WM_DESTROY:
      UnregisterVideoSink();
      break;
    case WM_ERASEBKGND:
      // 0 tells Windows that the background was not erased, which happens when a picture or the
      // buffer is missing.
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
  // wParam packs two values: the low word is the control id and the high word the notification. A
  // click on the video button is 9002, since BN_CLICKED is 0. FALSE leaves the command unhandled.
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
      // The receiver must compare the whole wParam: 120008 does not fit in 16 bits, and its low
      // word alone would read 54472.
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
    // Stays 0 if the call writes nothing, so shrinking is refused only when the video is reported
    // as popped out.
    LONG poppedOut = 0;
    (void)fauxcam->IsZoomed(&poppedOut);
    if (poppedOut) return;
  }
  // The state flips even when the mode has no shrink button, as in join mode; only the button's
  // look depends on the button being there.
  m_expanded = !m_expanded;
  if (CButtonEx* shrink = Button(kShrinkButton)) {
    // The picture shows what the next click does: an expanded bar offers shrinking, a shrunk one
    // expanding.
    const char16_t* const* pictures = m_expanded ? kShrinkPictures : kExpandPictures;
    (void)shrink->SetBitmaps(Skin(pictures[0]), Skin(pictures[1]), Skin(pictures[2]));
    shrink->MoveWindow(kShrink.rect, FALSE);
    shrink->SetToolTip(m_expanded ? u"收缩"_s : u"展开"_s);
    shrink->Invalidate();
  }
  // The flag is already flipped here, so the group window can lay out by it. The strip is redrawn
  // afterwards because its background colour depends on IsExpanded.
  SendToGroupWindow(kMsgBarResized, 0, 0);
  if (CWnd* bar = GetParent()) bar->RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

// --- Drawing ----------------------------------------------------------------------------------

bool CTeachToolBar::EraseBackground(CDC* dc) {
  // All three pictures are needed; if one is missing nothing is drawn and the caller reports the
  // background as not erased.
  if (!dc || m_backLeft.IsNull() || m_backCentre.IsNull() || m_backRight.IsNull()) return false;
  CRect client;
  GetClientRect(&client);
  const int width = client.Width();
  const int height = client.Height();
  // Everything is composed in memory and copied over in one step, so the background and the
  // caption do not flicker.
  CBitmap buffer;
  if (!buffer.CreateCompatibleBitmap(dc, width, height)) return false;
  CDC memory;
  (void)memory.CreateCompatibleDC(dc);
  CBitmap* previous = memory.SelectObject(&buffer);
  const int left = m_backLeft.Width();
  const int right = m_backRight.Width();
  // The ends keep their picture's width and the centre fills what is left: in a client 230 wide
  // with ends 6 wide, the centre runs from 6 to 224.
  memory.DrawBitmap(CRect(0, 0, left, height), m_backLeft);
  memory.DrawBitmap(CRect(left, 0, width - right, height), m_backCentre);
  memory.DrawBitmap(CRect(width - right, 0, width, height), m_backRight);
  // Only join mode has a caption; in the other modes the buttons occupy this space.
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
  // The buffer must not be selected in the DC when it is deleted, as GDI refuses to delete a
  // selected bitmap.
  memory.SelectObject(previous);
  return true;
}

// The teacher's music button: the chosen MP3 files become the player's play list, which it
// broadcasts to the room; a second click stops it. While it plays, the button shows a stop
// mark and its tip names the files.
namespace {

// The teacher hears the room, not a second local copy; played files leave the list.
constexpr LONG kPlayLocal = 0;
constexpr LONG kKeepPlayed = 0;

// One item with "MP3_FilePath" per file, in the chosen order; null when a list cannot be made.
ComPtr<IBaseArray> PlayList(const QStringList& files) {
  ComPtr<IBaseArray> list;
  if (!BaseData::CreateArray(list.Put())) return nullptr;
  for (const QString& file : files) {
    ComPtr<IBaseData> item;
    // One item that cannot be made gives up the whole list, so the player never gets a play list
    // with silent gaps.
    if (FAILED(list->CreateData(item.Put())) || !item) return nullptr;
    (void)item->SetStr(u"MP3_FilePath", reinterpret_cast<LPCWSTR>(file.utf16()));
  }
  return list;
}

}  // namespace

void CTeachToolBar::ToggleMusic() {
  if (m_musicPlaying) {
    StopMusic();
    return;
  }
  const ComPtr<ITonejackMgr> music = m_links.music ? m_links.music() : nullptr;
  if (!music) return;
  const auto chosen = port::ui::OpenFiles(GetSafeHwnd(), u"MP3 文件(*.mp3)|*.mp3||"_s, true);
  // The dialog runs its own message loop, during which the owner window can go away. OwnerGone is
  // therefore asked first, before any member is touched again; an empty choice ends here as well.
  if (chosen.OwnerGone() || chosen->isEmpty()) return;
  const QStringList& files = *chosen;
  const ComPtr<IBaseArray> list = PlayList(files);
  if (!list) return;
  (void)music->AddMp3File(list.get(), kPlayLocal, kKeepPlayed);
  // Anything but 0 counts as not started: the flag stays false and the button keeps its play look.
  if (music->StartFilePlay(GetSafeHwnd()) != 0) return;
  // Set before ShowMusicState, which picks the pictures by this flag.
  m_musicPlaying = true;
  QStringList names;
  // The tip shows file names without their folders, for example "停止音乐: a.mp3, b.mp3".
  for (const QString& file : files) names << QFileInfo(file).fileName();
  ShowMusicState(u"停止音乐: "_s + names.join(u", "_s));
}

void CTeachToolBar::StopMusic() {
  // This test makes the call harmless when nothing plays, so ClearMode and DetachSinks can call it
  // without asking first.
  if (!m_musicPlaying) return;
  // Cleared before the other steps, because ShowMusicState reads it and a nested call must find
  // nothing left to stop.
  m_musicPlaying = false;
  ShowMusicState(u"播放音乐"_s);
  if (const ComPtr<ITonejackMgr> music = m_links.music ? m_links.music() : nullptr) (void)music->StopFilePlay();
}

void CTeachToolBar::ShowMusicState(const QString& tip) {
  CButtonEx* button = Button(kMusicButton);
  if (!button) return;
  // The name completes the three paths: "musicstop" gives musicstop-n.bmp, -h and -d while
  // playing, "music" the ordinary set.
  const QString name = m_musicPlaying ? u"musicstop"_s : u"music"_s;
  (void)button->SetBitmaps(lookkit::SkinPath(u"Chat\\Teach\\%1-n.bmp"_s.arg(name)),
                           lookkit::SkinPath(u"Chat\\Teach\\%1-h.bmp"_s.arg(name)),
                           lookkit::SkinPath(u"Chat\\Teach\\%1-d.bmp"_s.arg(name)));
  RECT rect{};
  button->GetWindowRect(&rect);
  ScreenToClient(&rect);
  button->MoveWindow(rect, FALSE);  // the bar's size, whatever the pictures' size
  button->SetToolTip(tip);
  button->Invalidate();
}

// The teaching tool bar's own video (on and off, size, pop-out), the class take-over, and its
// reactions to the lecture-room and video-server events of its group.
namespace Event = lecture::LectureEvent;

namespace {

// The on and off values serve both the notice ToggleOwnVideo sends and the btOnOffFlag field that
// OnVideoOnOffEvent reads; 0 is neither, so a missing field changes nothing.
constexpr BYTE kVideoOn = 1;
constexpr BYTE kVideoOff = 2;
constexpr BYTE kOpRemoved = 2;

struct VideoSize {
  UINT command;
  BYTE type;
  WORD width;
  WORD height;
};
// Maps a menu command to the type and size that are stored and sent: 103 gives type 2 at 504 by
// 376. The region command has no entry because ChooseVideoSize deals with it before searching
// here.
constexpr VideoSize kMenuSizes[] = {{kMenuSmallVideo, 1, 394, 248}, {kMenuLargeVideo, 2, 504, 376}};

// The text is passed as an argument and not as the format, so a percent sign in it is written as
// it is.
void Log(const char16_t* text) { ModuleLog::Write(u"-", 0, u"--", 2, u"CTeachToolBar", u"%s", text); }

// A lecture event's number under its table's type; 0 when missing.
DWORD Read(DWORD event, IBaseData* data, const char16_t* key) {
  return lecture::ReadEventNumber(event, data, key).value_or(0);
}

}  // namespace

// Decides whether changes are announced to the group. Without a selfUin link nobody counts as the
// teacher.
bool CTeachToolBar::IsTeacher() const { return m_links.selfUin && m_links.selfUin() == m_teacherUin; }

void CTeachToolBar::StoreFauxcamSize(DWORD type) {
  if (const ComPtr<IHomedeckSetting> setting = m_links.setting ? m_links.setting() : nullptr)
    (void)setting->SetVideoWindowSize(type);
}

// --- The own video ----------------------------------------------------------------------------

void CTeachToolBar::StartVideo() {
  // Without the video service nothing changes, neither the running flag nor the button.
  const ComPtr<IFauxcamMgr> fauxcam = m_links.fauxcam ? m_links.fauxcam() : nullptr;
  if (!fauxcam) return;
  m_videoRunning = true;
  (void)fauxcam->StartVideo();
  SetText(kVideoButton, u"停止视频"_s);
  // Only a user who may open video has a size to set; the size button is useful once the video
  // runs.
  if (m_canOpenVideo) {
    Enable(kSizeButton, true);
    SetTip(kSizeButton, u"设置捕抓视频的尺寸"_s);
    Redraw(kSizeButton);
  }
  Log(u"开始视频");
}

// Mirrors StartVideo. It leaves m_stoppedByUser alone, because only the caller knows whether the
// user asked for the stop.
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

void CTeachToolBar::ToggleOwnVideo() {
  BYTE onOff = kVideoOn;
  if (m_videoRunning) {
    StopVideo();
    // Remembers the user's own choice: while it is set, OnVideoOnOffEvent does not start the video
    // again when an "on" event arrives.
    m_stoppedByUser = true;
    onOff = kVideoOff;
  } else {
    StartVideo();
    m_stoppedByUser = false;
  }
  // A listener's click changes only the local video; the teacher's click is also announced with
  // the current type and size.
  if (IsTeacher())
    if (const ComPtr<IGroup> group = Group())
      (void)group->VideoOnOffNotify(m_roomId, onOff, m_videoType, m_videoWidth, m_videoHeight, m_onOffSink.get());
  Redraw(kVideoButton);
}

// Takes `canOpenVideo` as the new permission and puts the button back to its not-running look. The
// permission also steers later StartVideo, StopVideo and ShowVideoStopped calls.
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
  // Only teacher mode creates the size button, so this part is skipped elsewhere.
  if (Button(kSizeButton)) {
    SetTip(kSizeButton, canOpenVideo ? u"设置捕抓视频的尺寸"_s : u"开启视频后可设置尺寸"_s);
    Enable(kSizeButton, canOpenVideo);
    Redraw(kSizeButton);
  }
  Redraw(kVideoButton);
}

void CTeachToolBar::ChooseVideoSize() {
  // Type 1, the small size, is the one marked when no setting can be read.
  DWORD choice = 1;
  if (const ComPtr<IHomedeckSetting> setting = m_links.setting ? m_links.setting() : nullptr)
    (void)setting->GetVideoWindowSize(&choice);
  const auto mark = [](bool checked) { return MF_STRING | (checked ? MF_CHECKED : MF_UNCHECKED); };
  CMenuXP menu;
  (void)menu.CreatePopupMenu();
  (void)menu.AppendODMenu(mark(choice == 1), new CMenuXPText(kMenuSmallVideo, u"320*240"_s));
  (void)menu.AppendODMenu(mark(choice == 2), new CMenuXPText(kMenuLargeVideo, u"640*480"_s));
  // Any stored type other than 1 or 2 counts as a region: its entry gets the check mark and a text
  // saying that it can be changed.
  const QString region = choice == 1 || choice == 2 ? u"区域选择"_s : u"区域选择 - 可修改"_s;
  (void)menu.AppendODMenu(mark(choice != 1 && choice != 2), new CMenuXPText(kMenuRegion, region));
  CRect button;
  if (CButtonEx* size = Button(kSizeButton)) size->GetWindowRect(&button);
  // TPM_RETURNCMD makes the menu return the chosen command instead of sending WM_COMMAND.
  // Dismissing the menu gives 0, which matches no entry below, so nothing changes.
  const UINT chosen = UINT(*menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, button.left, button.bottom + 1, this));
  if (chosen == kMenuRegion) {
    // The region's size is not known at this point, so the stored width and height stay and
    // nothing is announced here.
    m_videoType = 3;
    if (const ComPtr<IFauxcamMgr> fauxcam = m_links.fauxcam ? m_links.fauxcam() : nullptr)
      (void)fauxcam->SelectRegion();
    return;
  }
  for (const VideoSize& size : kMenuSizes)
    if (size.command == chosen) SetVideoSize(size.type, size.width, size.height);
}

// A size chosen from the menu: the capture, the group window's layout, the listeners and the
// frames already queued all follow.
void CTeachToolBar::SetVideoSize(BYTE type, WORD width, WORD height) {
  // Stored first, since a later ToggleOwnVideo announces the video with these three fields.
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

// The two directions differ. Popping out changes the button and the flag at once, while closing
// only asks the video module; the flag and the button follow when OnVideoRestored is called.
void CTeachToolBar::TogglePopOut() {
  if (m_poppedOut) {
    // The video module answers the group window with message 2039, which calls OnVideoRestored.
    if (const ComPtr<IFauxcamMgr> fauxcam = m_links.fauxcam ? m_links.fauxcam() : nullptr) (void)fauxcam->CloseZoom();
    return;
  }
  SendToGroupWindow(kMsgPopOutVideo, 0, 0);
  // The bar cannot be shrunk while the video is out; ToggleShrink refuses it too, by asking the
  // service.
  Enable(kShrinkButton, false);
  if (CButtonEx* popOut = Button(kPopOutButton)) {
    // The place is read before the pictures change and restored afterwards. GetWindowRect answers
    // in screen coordinates but MoveWindow takes the parent's, hence the conversion; reading it
    // from the window also suits both modes, whose pop-out buttons lie at different places.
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

// Undoes what TogglePopOut did: the flag, the shrink button, the pictures and the tip. If the mode
// has changed to one without these buttons, only the flag is reset.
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
  // Without the group object no request can be sent, so the button stays enabled for another try.
  const ComPtr<IGroup> group = Group();
  if (!group) return;
  const HRESULT sent = group->AdmTakeOverLesson(m_roomId, m_takeOverSink.get());
  // Only a request on its way (or one still outstanding) brings the reply that enables it again.
  if (SUCCEEDED(sent) || sent == E_PENDING) Enable(kTakeOverButton, false);
}

// --- Replies and events -----------------------------------------------------------------------

HRESULT CTeachToolBar::OnIgnoredReply(LONG, DWORD group, IBaseData*) { return group == m_groupId ? S_OK : S_FALSE; }

// The result code is not read: any reply for this group enables the button again, which ends the
// wait begun in TakeOverClass. A reply for another group is answered with S_FALSE and changes
// nothing.
HRESULT CTeachToolBar::OnTakeOverReply(LONG, DWORD group, IBaseData*) {
  if (group != m_groupId) return S_FALSE;
  Enable(kTakeOverButton, true);
  return S_OK;
}

// The event carries no group, so none is checked. A failed login enables the video button just as
// a successful one does; a dropped connection is only logged.
HRESULT CTeachToolBar::OnVideoEvent(LONG event) {
  switch (event) {
    case kVideoEventLoggedIn:
      Enable(kVideoButton, true);
      Log(u"视频服务器 登录成功！");
      break;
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
  // Events of other groups are turned away, as are those that arrive while there is no window to
  // update.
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
      // Needs no mode check: only listener mode has this button, and Enable skips it elsewhere.
      Enable(kTakeOverButton, true);
      break;
    case GroupNotice::kTeacherChanged:
      OnNewTeacher(data);
      break;
    default:
      break;
  }
  // A handler that returns S_FALSE could not finish its work, so that answer is passed on and the
  // repaint is skipped.
  if (handled != S_OK) return handled;
  Invalidate(TRUE);
  return S_OK;
}

void CTeachToolBar::OnAdminChanged(IBaseData* data) {
  const BYTE opType = BaseData::ReadByte(data, u"cOpType");
  const DWORD admin = BaseData::ReadDword(data, u"dwAdminUin");
  // Losing the admin role matters only when it hits the present teacher: if that is 10001 and
  // 10001 is removed, a manager may take the class over.
  if (opType == kOpRemoved && admin == m_teacherUin && IsGroupManager()) Enable(kTakeOverButton, true);
}

void CTeachToolBar::OnLessonJoined(IBaseData* data) {
  // Read without a default, because a missing field must keep the known teacher while a field
  // holding 0 means that there is none.
  if (const auto teacher = lecture::ReadEventNumber(Event::kLessonJoined, data, u"dwTeacherUin"))
    m_teacherUin = *teacher;
  if (IsGroupManager() && m_teacherUin == 0) Enable(kTakeOverButton, true);
}

void CTeachToolBar::OnLeftLesson() {
  // The test comes before the reset, since IsTeacher compares against m_teacherUin and would fail
  // once it is 0. A listener who leaves keeps the known teacher and the caption.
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
  // Missing fields read as 0, so an event without dwToTeacherUin counts as having no teacher.
  // opType 1 can only enable the button and opType 2 only disable it, so at most one of the two
  // lines acts.
  if (opType == 1 && micStatus != 0 && toTeacher == 0) Enable(kTakeOverButton, true);
  if (opType == 2 && teaching == 1) Enable(kTakeOverButton, false);
}

void CTeachToolBar::OnVideoSizeEvent(IBaseData* data) {
  const DWORD userStatus = Read(Event::kVideoSize, data, u"dwRoomUserStatus");
  // The cast keeps the low 16 bits: 394 passes unchanged, while 70000 would become 4464. A missing
  // field gives 0.
  const auto height = WORD(Read(Event::kVideoSize, data, u"wWindowHeight"));
  const auto width = WORD(Read(Event::kVideoSize, data, u"wWindowWidth"));
  const auto type = BYTE(Read(Event::kVideoSize, data, u"btVideoWindowType"));
  StoreFauxcamSize(type);
  m_videoType = type;
  m_videoWidth = width;
  m_videoHeight = height;
  // The size is stored even for a user status of 0, so a later start uses it; only the running
  // video and the group window's layout are left alone.
  if (!userStatus) return;
  if (const ComPtr<IFauxcamMgr> fauxcam = m_links.fauxcam ? m_links.fauxcam() : nullptr)
    (void)fauxcam->SetSizeMode(type, width, height);
  SendToGroupWindow(kMsgVideoSizeSet, type, 0);
}

HRESULT CTeachToolBar::OnVideoOnOffEvent(IBaseData* data) {
  if (!Read(Event::kVideoOnOff, data, u"dwRoomUserStatus")) return S_OK;
  const ComPtr<IFauxcamMgr> fauxcam = m_links.fauxcam ? m_links.fauxcam() : nullptr;
  if (!fauxcam) return S_FALSE;
  const DWORD onOff = Read(Event::kVideoOnOff, data, u"btOnOffFlag");
  // The stop comes from outside, so m_stoppedByUser is not set and a later "on" event can start
  // the video again.
  if (onOff == kVideoOff) {
    m_videoRunning = false;
    (void)fauxcam->StopVideo();
    ShowVideoStopped(false);
  } else if (onOff == kVideoOn) {
    // The announced size is taken over even when the user keeps the own video off.
    if (const auto h = lecture::ReadEventNumber(Event::kVideoOnOff, data, u"wWindowHeight")) m_videoHeight = WORD(*h);
    // As with the height, a missing field keeps the former value instead of setting it to 0.
    if (const auto w = lecture::ReadEventNumber(Event::kVideoOnOff, data, u"wWindowWidth")) m_videoWidth = WORD(*w);
    if (const auto t = lecture::ReadEventNumber(Event::kVideoOnOff, data, u"btVideoWindowType")) m_videoType = BYTE(*t);
    // A user who stopped the video keeps it stopped. Otherwise the size mode and the group
    // window's layout are set before the video starts, so that it starts at the announced size.
    if (!m_stoppedByUser) {
      m_videoRunning = true;
      (void)fauxcam->SetSizeMode(m_videoType, m_videoWidth, m_videoHeight);
      SendToGroupWindow(kMsgVideoSizeSet, m_videoType, 0);
      (void)fauxcam->StartVideo();
      SetText(kVideoButton, u"停止视频"_s);
      Redraw(kVideoButton);
    }
    // Enabled in either case, so a user who had stopped the video can start it again by hand.
    Enable(kVideoButton, true);
  }
  return S_OK;
}

HRESULT CTeachToolBar::OnMemberQuitLesson(IBaseData* data) {
  if (!Read(Event::kMemberQuitLesson, data, u"dwRoomUserStatus")) return S_OK;
  const DWORD member = Read(Event::kMemberQuitLesson, data, u"dwGroupMemUin");
  // Other members leaving does not concern the bar; only the teacher's departure stops the video.
  if (member != m_teacherUin) return S_OK;
  // Done before the service is looked up, so a manager gets the take-over button even when the
  // video service is missing.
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
  // Whoever may open video keeps an enabled button for the next start. A listener's is disabled
  // until an "on" event or a login result enables it.
  if (m_canOpenVideo) {
    SetText(kVideoButton, u"开启视频"_s);
  } else {
    SetText(kVideoButton, u"开始视频"_s);
    Enable(kVideoButton, false);
    // The user's choice to stop lasts through the teacher's own pauses but ends when the teacher
    // leaves, so the next teacher's video starts by itself.
    if (teacherLeft) m_stoppedByUser = false;
  }
  Redraw(kVideoButton);
}

void CTeachToolBar::OnNewTeacher(IBaseData* data) {
  const DWORD toTeacher = BaseData::ReadDword(data, u"dwToTeacherUin");
  const DWORD self = m_links.selfUin ? m_links.selfUin() : 0;
  // Once somebody else teaches, a listening manager can no longer take over through this button.
  // Without a selfUin link, `self` is 0 and any real teacher counts as somebody else.
  if (m_mode == TeachMode::Listener && IsGroupManager() && toTeacher != self) Enable(kTakeOverButton, false);
  // An earlier choice to stop the video does not carry over to the new teacher.
  m_stoppedByUser = false;
}
