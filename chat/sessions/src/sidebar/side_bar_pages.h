// The side bar's page rules that need no window: which base page a page covers, the tab text
// of a page and the width the existing pages ask for.
#pragma once

#include <set>

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

namespace talkpane {

// The extended style of a window whose children take part in tab navigation.
inline constexpr DWORD kExControlParent = 0x00010000;
inline constexpr int kSideBarDefaultWidth = 146;

// The file, record, video and audio pages: they close, and get tabs when more than one is open.
ZV_TEST_API bool IsTabbedSidePage(UINT pageId);
// The base page that opening the page hides: the member list for a record page of a group or
// discussion, the profile page for the other tabbed pages; 0 for other pages.
ZV_TEST_API UINT CoveredBasePage(UINT pageId, LONG sessionType);
// "传文件", "消息记录", "视频", "音频"; empty for other pages.
ZV_TEST_API QString SidePageTabText(UINT pageId);
// The widest of the existing pages' widths, 146 when none asks for more.
ZV_TEST_API int SideBarWidth(const std::set<UINT>& existingPages, LONG sessionType);

}  // namespace talkpane
