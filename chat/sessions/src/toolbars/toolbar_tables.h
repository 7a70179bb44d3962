// The buttons and pictures of the chat toolbars, as data: which commands each mode shows, with
// their button flags, text and tip keys, and the picture files of each button state.
#pragma once

#include <span>
#include <vector>

#include <QString>

#include "port/types.h"

namespace talkpane {

// Session types, which are also the toolbar modes.
inline constexpr int kModeBuddy = 0;
inline constexpr int kModeGroup = 1;
inline constexpr int kModeTemp = 2;
inline constexpr int kModeDiscuss = 3;

// Commands of the session and group toolbars.
inline constexpr int kCmdSendFile = 33297;
inline constexpr int kCmdInvite = 120003;
inline constexpr int kCmdExitDiscuss = 120006;
inline constexpr int kCmdSettings = 120007;
inline constexpr int kCmdAddOrAsk = 120009;
inline constexpr int kCmdTeach = 120010;
inline constexpr int kCmdRecharge = 120012;
inline constexpr int kCmdReport = 120013;

// Commands of the input quickbar.
inline constexpr int kCmdFont = 1000;
inline constexpr int kCmdFace = 1001;
inline constexpr int kCmdPicture = 1002;
inline constexpr int kCmdCapture = 1003;
inline constexpr int kCmdGroupReceive = 1004;
inline constexpr int kCmdPutOut = 1006;

struct ToolButton {
  int command;
  int image;
  // The button's flags: sized by the toolbar from picture and text, the file button with a
  // drop-down arrow of its own.
  DWORD flags;
  const char16_t* textKey;
  const char16_t* tipKey;
};

// Picture file names under the skin's "Chat" folder, one list per state the toolbar numbers
// (normal, hot, pressed and, for the group toolbar, disabled).
using StatePictures = std::vector<std::vector<QString>>;

std::span<const ToolButton> SessionToolButtons(int mode);
StatePictures SessionToolPictures(int mode);

std::span<const ToolButton> GroupToolButtons(int mode, bool teaching);
StatePictures GroupToolPictures(int mode);

// The quickbar's buttons of a mode: the four common ones, then the group's receive button or
// the temporary chat's put-out button. Empty for unknown modes.
std::vector<int> QuickBarCommands(int mode);
// Normal, hot and pressed pictures of the four common buttons.
StatePictures QuickBarPictures();
// The fifth picture of modes 1 and 2 in its three states: "unforbiden" when the flag is set,
// else "forbiden".
std::vector<QString> QuickBarForbidPictures(bool flag);

// The capture tip for a hot key (modifiers: shift 1, control 2, alt 4): "Ctrl+", "Alt+" and
// "Shift+" for the keys held ("ALT+" for Alt alone), then the key.
QString HotKeyTip(DWORD modifiers, DWORD key);

}  // namespace talkpane
