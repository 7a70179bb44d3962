/*
 * Holds the side bar's page rules as plain functions of a page id and the session type, with no
 * state kept between calls. The widths come from a fixed table, and the bar takes the largest
 * width among the pages that exist. The tabbed-page test also decides which base page an opened
 * page hides.
 */
#include "sidebar/side_bar_pages.h"

#include <algorithm>

#include "interfaces/chat_session.h"
#include "sidebar/chat_side_bar.h"

using namespace Qt::StringLiterals;

namespace talkpane {

namespace {

bool IsGroupOrDiscussion(LONG type) { return type == kChatSessionGroup || type == kChatSessionDiscussion; }

int PageWidth(UINT pageId, LONG type) {
  switch (pageId) {
    case kSidePageFiles:
      return 231;
    case kSidePageRecords:
      return 384;
    case kSidePageMembers:
      return type == kChatSessionGroup ? 260 : kSideBarDefaultWidth;
    case kSidePageVideo:
      return 384;
    default:
      return kSideBarDefaultWidth;  // profile, audio; the lecture member list is not counted
  }
}

}  // namespace

bool IsTabbedSidePage(UINT pageId) {
  return pageId == kSidePageFiles || pageId == kSidePageRecords || pageId == kSidePageVideo || pageId == kSidePageAudio;
}

UINT CoveredBasePage(UINT pageId, LONG sessionType) {
  // Tested first, because the record page is also a tabbed page and would otherwise cover the
  // profile in groups and discussions.
  if (pageId == kSidePageRecords && IsGroupOrDiscussion(sessionType)) return kSidePageMembers;
  return IsTabbedSidePage(pageId) ? kSidePageProfile : 0;
}

QString SidePageTabText(UINT pageId) {
  switch (pageId) {
    case kSidePageFiles:
      return u"传文件"_s;
    case kSidePageRecords:
      return u"消息记录"_s;
    case kSidePageVideo:
      return u"视频"_s;
    case kSidePageAudio:
      return u"音频"_s;
    default:
      return {};
  }
}

// For a group with the file and member pages the steps are 146, 231, 260, so 260; in a discussion
// the member page counts 146 and the result is 231.
int SideBarWidth(const std::set<UINT>& existingPages, LONG sessionType) {
  int width = kSideBarDefaultWidth;
  for (UINT page : existingPages) width = std::max(width, PageWidth(page, sessionType));
  return width;
}

}  // namespace talkpane
