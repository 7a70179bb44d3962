// Control ids of the teaching bar and its tool bar, and the messages and commands they
// exchange with the group window (their parent).
#pragma once

#include "port/types.h"

namespace lecture::teachbar {

inline constexpr UINT kTeachBarId = 5023;
inline constexpr UINT kToolBarId = 6901;

// Tool-bar controls.
inline constexpr UINT kShrinkButton = 9001;
inline constexpr UINT kVideoButton = 9002;
inline constexpr UINT kSizeButton = 9004;
inline constexpr UINT kExitButton = 9005;
inline constexpr UINT kEndLectureButton = 9006;
inline constexpr UINT kPopOutButton = 9007;
inline constexpr UINT kJoinText = 9008;
inline constexpr UINT kAskButton = 9009;
inline constexpr UINT kTakeOverButton = 9010;
inline constexpr UINT kMusicButton = 9011;

// The join link's click, sent by the link to the tool bar (wParam the link's id).
inline constexpr UINT kMsgJoinLinkClicked = 1128;

// Window messages to the group window.
inline constexpr UINT kMsgBarResized = 2030;     // after shrinking or expanding (0, 0)
inline constexpr UINT kMsgPopOutVideo = 2031;    // pop the video out (0, 0)
inline constexpr UINT kMsgVideoSizeSet = 2032;   // wParam the video window type
inline constexpr UINT kMsgVideoRestored = 2039;  // from the video module, wParam the size mode

// WM_COMMAND values sent to the group window, carried whole in wParam (lParam 0).
inline constexpr WPARAM kCmdJoinOrLeaveClass = 120008;
inline constexpr WPARAM kCmdTeach = 120010;
inline constexpr WPARAM kCmdAskForMic = 1126;

// Commands of the video size menu.
inline constexpr UINT kMenuSmallVideo = 102;
inline constexpr UINT kMenuLargeVideo = 103;
inline constexpr UINT kMenuRegion = 104;

}  // namespace lecture::teachbar
