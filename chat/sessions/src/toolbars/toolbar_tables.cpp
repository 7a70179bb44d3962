/*
 * Holds the buttons and picture files of the chat toolbars as constant tables and picks among them
 * by mode. A button's image number is a position in the picture list that the matching pictures
 * function returns, so the table and the file names must be changed together. The functions keep
 * no state, and a mode a toolbar does not serve gets an empty answer.
 */
#include "toolbars/toolbar_tables.h"

#include <array>

#include "lookkit/dor_toolbar_ctrl.h"

using namespace Qt::StringLiterals;

namespace talkpane {

namespace {

constexpr DWORD kSized = DTBB_AUTOWIDTH | DTBB_AUTOHEIGHT;
constexpr DWORD kSizedSplit = kSized | DTBB_SPLIT;

constexpr ToolButton kBuddyButtons[] = {
    {kCmdSendFile, 0, kSizedSplit, u"SendFile", u"SendFileTip"},
    {kCmdInvite, 1, kSized, u"InviteTB", u"InviteFriend"},
    {kCmdReport, 2, kSized, u"AIOReport", u"AIOReport"},
};
constexpr ToolButton kTempButtons[] = {
    {kCmdSendFile, 0, kSizedSplit, u"SendFile", u"SendFileTip"},
    {kCmdAddOrAsk, 1, kSized, u"Member_Menu_Add", u"Member_Menu_Add"},
    {kCmdReport, 2, kSized, u"AIOReport", u"AIOReport"},
};
// Image numbers follow the seven group pictures of GroupToolPictures, not the button order: 6 is
// the settings picture and 2 the recharge one. Pictures 4 and 5 have no button in either group
// table.
constexpr ToolButton kTeachingButtons[] = {
    {kCmdTeach, 0, kSized, u"Teach", u"StartTeach"},
    {kCmdInvite, 1, kSized, u"Contact", u"InviteGroupFriend"},
    {kCmdAddOrAsk, 3, kSized, u"AskQuestion", u"UserAskQuestion"},
    {kCmdSettings, 6, kSized, u"Settings", u"SomeSettings"},
    {kCmdRecharge, 2, kSized, u"Recharge", u"RechargeCenter"},
};
constexpr ToolButton kLectureButtons[] = {
    {kCmdInvite, 1, kSized, u"Contact", u"InviteGroupFriend"},
    {kCmdAddOrAsk, 3, kSizedSplit, u"AskQuestion", u"UserAskQuestion"},
    {kCmdSettings, 6, kSized, u"Settings", u"SomeSettings"},
    {kCmdRecharge, 2, kSized, u"Recharge", u"RechargeCenter"},
};
// Here the images run 0 to 3 in button order, because the discussion pictures start with the
// settings file.
constexpr ToolButton kDiscussButtons[] = {
    {kCmdSettings, 0, kSized, u"Settings", u"SomeSettings"},
    {kCmdInvite, 1, kSized, u"Contact", u"InviteFriend"},
    {kCmdExitDiscuss, 2, kSized, u"ExitDiscuss", u"ExitChatting"},
    {kCmdReport, 3, kSized, u"AIOReport", u"AIOReport"},
};

// Each base name with a state suffix.
std::vector<QString> Suffixed(std::span<const QString> bases, const QString& suffix) {
  std::vector<QString> names;
  for (const QString& base : bases) names.push_back(base + suffix);
  return names;
}

}  // namespace

std::span<const ToolButton> SessionToolButtons(int mode) {
  if (mode == kModeBuddy) return kBuddyButtons;
  if (mode == kModeTemp) return kTempButtons;
  return {};
}

StatePictures SessionToolPictures(int mode) {
  if (mode != kModeBuddy && mode != kModeTemp) return {};
  // The first and third pictures are the same in both modes; the second differs because that
  // button invites in buddy chats and adds a contact in temporary ones.
  const std::array<QString, 3> bases = {u"bigtb_send"_s, mode == kModeBuddy ? u"Invite"_s : u"bigtb_Add"_s,
                                        u"report"_s};
  return {Suffixed(bases, u"_n.bmp"_s), Suffixed(bases, u"_h.bmp"_s), Suffixed(bases, u"_d.bmp"_s)};
}

std::span<const ToolButton> GroupToolButtons(int mode, bool teaching) {
  // The two tables have different lengths, five and four buttons, so one branch names the span
  // type to give the conditional a common type.
  if (mode == kModeGroup) return teaching ? std::span<const ToolButton>(kTeachingButtons) : kLectureButtons;
  if (mode == kModeDiscuss) return kDiscussButtons;
  return {};
}

StatePictures GroupToolPictures(int mode) {
  if (mode == kModeGroup) {
    const std::array<QString, 7> bases = {u"Star_Teach"_s, u"Invite"_s,     u"Recharge"_s, u"ask"_s,
                                          u"Vote"_s,       u"Offic_Stok"_s, u"setting"_s};
    std::vector<QString> disabled = Suffixed(bases, u"_disab.bmp"_s);
    // The settings entry is last in the list, and its disabled picture is replaced by the normal
    // file. A base name added after it would make this line change the wrong entry.
    disabled.back() = u"setting_n.bmp"_s;
    return {Suffixed(bases, u"_n.bmp"_s), Suffixed(bases, u"_h.bmp"_s), Suffixed(bases, u"_d.bmp"_s),
            std::move(disabled)};
  }
  if (mode == kModeDiscuss)
    return {{u"setting_n.bmp"_s, u"Invite_n.bmp"_s, u"exit_dis1.bmp"_s, u"report_n.bmp"_s},
            {u"setting_h.bmp"_s, u"Invite_h.bmp"_s, u"exit_dis2.bmp"_s, u"report_h.bmp"_s},
            {u"setting_d.bmp"_s, u"Invite_d.bmp"_s, u"exit_dis3.bmp"_s, u"report_d.bmp"_s}};
  return {};
}

std::vector<int> QuickBarCommands(int mode) {
  std::vector<int> commands = {kCmdFont, kCmdFace, kCmdPicture, kCmdCapture};
  if (mode == kModeGroup) commands.push_back(kCmdGroupReceive);
  if (mode == kModeTemp) commands.push_back(kCmdPutOut);
  // Unknown modes lose the four common commands too: mode 2 gives 1000, 1001, 1002, 1003 and 1006,
  // while mode 4 gives an empty list.
  if (mode < kModeBuddy || mode > kModeDiscuss) commands.clear();
  return commands;
}

StatePictures QuickBarPictures() {
  const std::array<QString, 4> bases = {u"font"_s, u"face"_s, u"pic"_s, u"catch"_s};
  return {Suffixed(bases, u".bmp"_s), Suffixed(bases, u"2.bmp"_s), Suffixed(bases, u"3.bmp"_s)};
}

std::vector<QString> QuickBarForbidPictures(bool flag) {
  const QString base = flag ? u"unforbiden"_s : u"forbiden"_s;
  return {base + u".bmp"_s, base + u"2.bmp"_s, base + u"3.bmp"_s};
}

QString HotKeyTip(DWORD modifiers, DWORD key) {
  // The key code is taken as one UTF-16 unit, so 65 reads "A".
  const QChar keyText{char16_t(key)};
  // Alt alone keeps the settings' spelling; otherwise each key held is named, so the default
  // Ctrl+Shift reads as such.
  if (modifiers == 4) return u"ALT+"_s + keyText;
  // The names are added in a fixed order whatever the bits: modifiers 3 with key 65 give
  // "Ctrl+Shift+A", 6 gives "Ctrl+Alt+A", and 0 leaves the key alone.
  QString prefix;
  if (modifiers & 2) prefix += u"Ctrl+"_s;
  if (modifiers & 4) prefix += u"Alt+"_s;
  if (modifiers & 1) prefix += u"Shift+"_s;
  return prefix + keyText;
}

}  // namespace talkpane
