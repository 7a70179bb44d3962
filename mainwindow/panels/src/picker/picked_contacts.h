// The message with which the contact picker hands the people chosen for a group to the window
// that asked (the group's member page).
#pragma once

#include "port/types.h"

// wParam points to a std::vector<DWORD> of the chosen Uins, valid only during the call.
inline constexpr UINT UM_PICKED_CONTACTS = 2029;
