// The dialog template numbers of Homedeck's windows. Each dialog class builds its template in
// code (size, style, controls with their ids and rectangles) and is found by its number; the
// numbers are fixed, the layouts beyond the bound controls are the classes' own.
#pragma once

#include "port/types.h"

namespace homedeck::templates {

inline constexpr UINT kLogin = 4657;
inline constexpr UINT kRegister = 6010;
// The hidden owner window of the login dialog and the main window.
inline constexpr UINT kOwner = 6011;
inline constexpr UINT kMainWindow = 6012;
inline constexpr UINT kDeleteAccount = 6116;
// The skinned message box and the tray pop-up.
inline constexpr UINT kMessageBox = 6096;
inline constexpr UINT kCloseChoice = 6232;
inline constexpr UINT kLectureNotice = 3837;
inline constexpr UINT kFolderName = 6020;
inline constexpr UINT kRemark = 6184;
inline constexpr UINT kAbout = 7238;
inline constexpr UINT kOwnCard = 6021;
inline constexpr UINT kOwnProfile = 6022;
inline constexpr UINT kContactInfo = 6026;
inline constexpr UINT kGroupOption = 6192;
inline constexpr UINT kGroupHall = 6240;
inline constexpr UINT kMessageRecord = 6181;
inline constexpr UINT kMessageManager = 6183;
inline constexpr UINT kAddOwnStock = 6231;
inline constexpr UINT kAskQuestion = 661;
inline constexpr UINT kQuestionCentre = 662;

}  // namespace homedeck::templates
