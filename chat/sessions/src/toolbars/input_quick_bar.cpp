/*
 * Builds the small button bar from the command list of the mode, then gives the buttons tips and
 * pictures. Four buttons have fixed roles, and a fifth, when present, depends on the chat: its tip
 * comes from the group's receive setting or from the temporary blacklist. Its picture lies last in
 * each image list, which lets SetForbidState swap it without rebuilding the rest. The services are
 * looked up at each use, and most tips have a fallback when one is missing.
 */
#include "toolbars/input_quick_bar.h"

#include <optional>
#include <utility>

#include "interfaces/group.h"
#include "interfaces/group_mgr.h"
#include "interfaces/hot_keys.h"
#include "interfaces/talkpane_setting.h"
#include "lookkit/drawing.h"
#include "port/ui/image_list.h"
#include "shared/base_data.h"
#include "storage/config.h"
#include "toolbars/toolbar_pictures.h"
#include "toolbars/toolbar_tables.h"

using namespace Qt::StringLiterals;
using namespace talkpane;

namespace {

constexpr DWORD kQuickBarStyle = 0x00512812;
constexpr DWORD kQuickBarWindowStyle = 0x50000000;
// Sized by the bar from their pictures: they carry no text.
constexpr DWORD kQuickButtonFlags = DTBB_AUTOWIDTH | DTBB_AUTOHEIGHT;

// The group's "cReceiveMsgType"; nullopt when the group or its information cannot be read.
std::optional<BYTE> GroupReceiveType(const ServiceSource& services, DWORD group) {
  ComPtr<IGroupMgr> groups = FindService<IGroupMgr>(services);
  ComPtr<IGroup> object;
  ComPtr<IBaseData> info;
  BYTE type = 0;
  // Each step needs the object from the one before, so the chain stops at the first failure or
  // null.
  if (!groups || FAILED(groups->GetGroup(group, object.Put())) || !object || FAILED(object->GetInfo(info.Put())) ||
      !info || FAILED(info->GetByte(u"cReceiveMsgType", &type)))
    return std::nullopt;
  return type;
}

}  // namespace

CInputQuickBar::CInputQuickBar(ServiceSource services) : m_services(std::move(services)) {}
CInputQuickBar::~CInputQuickBar() = default;

BOOL CInputQuickBar::Create(int mode, DWORD key, CWnd* parent, const RECT& rect) {
  // Key and mode are stored before the fill, which reads both for the commands and the fifth
  // button's tip.
  m_key = key;
  m_mode = mode;
  if (!CreateEx(parent, kQuickBarStyle, kQuickBarWindowStyle, rect, kInputQuickBarId)) return FALSE;
  Fill();
  return TRUE;
}

void CInputQuickBar::Fill() {
  DeleteAllButton();
  DeleteAllString();
  const std::vector<int> commands = QuickBarCommands(m_mode);
  std::vector<tagDORTBBUTTON> records;
  for (std::size_t i = 0; i < commands.size(); ++i) records.push_back({commands[i], int(i), -1, kQuickButtonFlags, 0});
  (void)AddButtons(int(records.size()), records.data());
  SetStartMargin(0, FALSE);
  SetButtonInterval(2, TRUE);
  AddStrings(DOR::LoadStringW(u"MemberMsg"_s));
  // A mode without commands ends with an empty bar, without tips, pictures or background.
  if (commands.empty()) return;

  SetButtonTipById(kCmdFont, DOR::LoadStringW(u"CharFont"_s));
  SetButtonTipById(kCmdFace, DOR::LoadStringW(u"CharFace"_s));
  SetButtonTipById(kCmdPicture, DOR::LoadStringW(u"PictrueTB"_s));
  SetButtonTipById(kCmdCapture, BuildCaptureTip());
  // The fifth command is at index 4, so this needs at least five entries.
  if (commands.size() > 4) {
    QString tip;
    // A false return ends the fill here, before pictures, background and colours are set.
    if (!FifthButtonTip(commands[4], tip)) return;
    SetButtonTipById(UINT(commands[4]), tip);
  }
  BuildPictures();
  SetBackImage(lookkit::SkinPath(u"chat\\quickbar_m.bmp"_s));
  SetButtonColor(RGB(45, 47, 52), 144);
  SetButtonColor(RGB(45, 47, 52), 2);
}

bool CInputQuickBar::FifthButtonTip(int command, QString& tip) const {
  if (command == kCmdGroupReceive) {
    // An unreadable type compares unequal to 3 and so gets the same text as the other types.
    tip =
        DOR::LoadStringW(GroupReceiveType(m_services, m_key) == 3 ? u"Group_Menu_MsgAccept"_s : u"Group_Menu_MsgNot"_s);
    // The method is const for its callers, but the group button also needs its drop icon, which is
    // set on the bar itself.
    const_cast<CInputQuickBar*>(this)->SetDropIconPath(ChatSkinPath(u"quickbar_drop"_s), SIZE{10, 20});
    return true;
  }
  ComPtr<ITalkpaneSetting> settings = FindService<ITalkpaneSetting>(m_services);
  if (!settings) return false;
  BOOL found = FALSE;
  LONG index = -1;
  // A failed look-up counts as not listed, whatever the call may have written to the flag.
  if (FAILED(settings->IsInTempBlackList(m_key, &found, &index))) found = FALSE;
  tip = DOR::LoadStringW(found ? u"ContactUndoPutOut"_s : u"ContactPutOut"_s);
  return true;
}

void CInputQuickBar::BuildPictures() {
  const StatePictures pictures = QuickBarPictures();
  // These two modes carry the fifth picture, and SetForbidState() tests the same modes; the two
  // conditions must stay in step.
  const bool fifth = m_mode == kModeGroup || m_mode == kModeTemp;
  const std::vector<QString> forbid = QuickBarForbidPictures(true);
  for (std::size_t state = 0; state < m_pictures.size(); ++state) {
    auto list = NewToolImageList(26, 24, 4);
    // The picture tables are indexed without a size check, so they need an entry for each state
    // held in m_pictures.
    AddChatPictures(*list, pictures[state]);
    if (fifth) AddChatPictures(*list, {forbid[state]});
    // The toolbar gets the new list before the assignment below frees the old one.
    SetImageList(list.get(), 1u << state);
    m_pictures[state] = std::move(list);
  }
}

void CInputQuickBar::SetForbidState(BOOL flag) {
  if (m_mode != kModeGroup && m_mode != kModeTemp) return;
  const std::vector<QString> names = QuickBarForbidPictures(flag != FALSE);
  for (std::size_t state = 0; state < m_pictures.size(); ++state) {
    // A state has no list when the fill ended before the pictures were built.
    if (!m_pictures[state]) continue;
    // Drops the picture at index 4 and adds the new one at the end. This lands at index 4 again as
    // long as that picture is the last of the list.
    auto list = CopyWithoutPicture(*m_pictures[state], 4);
    AddChatPictures(*list, {names[state]});
    SetImageList(list.get(), 1u << state);
    m_pictures[state] = std::move(list);
  }
  Invalidate();
}

// Names the hot key in the tip when one is set and enabled; a missing service, a failed query or a
// disabled key gives the general text.
QString CInputQuickBar::BuildCaptureTip() {
  ComPtr<IHotKeyMgr> hotKeys = FindService<IHotKeyMgr>(m_services);
  BOOL off = TRUE;
  DWORD modifiers = 0;
  DWORD key = 0;
  if (hotKeys) {
    BStr name(u"Camera"_s);
    // Set again on failure, because the call may have changed the flag.
    if (FAILED(hotKeys->GetHotKey(name.get(), &off, &modifiers, &key))) off = TRUE;
  }
  if (!hotKeys || off) return DOR::LoadStringW(u"CatchTip"_s);
  return HotKeyTip(modifiers, key);
}

void CInputQuickBar::SetButtonTipById(UINT commandId, const QString& tip) {
  const int index = CommandToIndex(int(commandId));
  // A command the bar does not hold has a negative index and is skipped, so Fill() can set the
  // fixed tips without checking the mode's commands.
  if (index >= 0) SetButtonTip(index, tip);
}
