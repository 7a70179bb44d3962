// Message numbers, control ids and template numbers of the group management dialog and its
// pages.
#pragma once

#include "picker/picked_contacts.h"
#include "port/messages.h"

namespace homedeck::groupmgmt {

// From a page to the dialog: the user changed the page's contents.
inline constexpr UINT UM_GROUP_PAGE_CHANGED = WM_USER + 200;  // 1224
// From the head-edit link to the dialog.
inline constexpr UINT UM_GROUP_HEAD_LINK = WM_USER + 201;  // 1225
// From the contact picker to the member page.
using ::UM_PICKED_CONTACTS;

inline constexpr UINT kTemplateGroupOption = 6192;
inline constexpr UINT kTemplateGroupInfo = 6193;
inline constexpr UINT kTemplateGroupMember = 6194;
inline constexpr UINT kTemplateGroupSetting = 6195;

// The dialog.
inline constexpr int kIdApply = 6002;
inline constexpr int kIdPageList = 6094;
inline constexpr int kIdHeadLink = 6284;

// The information page.
inline constexpr int kIdName = 6046;
inline constexpr int kIdNotice = 6088;
inline constexpr int kIdIntroduction = 6089;
inline constexpr int kIdGroupNumber = 6087;
inline constexpr int kIdOwner = 6022;

// The member page.
inline constexpr int kIdMemberList = 6045;
inline constexpr int kIdSetAdmin = 6002;
inline constexpr int kIdDeleteMembers = 6003;
inline constexpr int kIdAddMembers = 6064;

// The settings page.
inline constexpr int kIdReceivePrompt = 6090;
inline constexpr int kIdReceiveQuiet = 6091;
inline constexpr int kIdReceiveRefuse = 6092;
inline constexpr int kIdReceiveLabel = 6100;
inline constexpr int kIdJoinOption1 = 6097;
inline constexpr int kIdJoinOption2 = 6098;
inline constexpr int kIdJoinOption3 = 6099;

}  // namespace homedeck::groupmgmt
