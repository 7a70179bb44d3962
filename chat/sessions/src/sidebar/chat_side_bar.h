// The side bar of the chat window: the profile or member-list base page and the pages that
// open over it (message records, file sending, video, audio), with a tab strip once more than
// one is open. The host window grows by the change of Width() after OpenPage and ClosePage.
#pragma once

#include "port/ui/wnd.h"

namespace talkpane {

// Page ids.
inline constexpr UINT kSidePageFiles = 30583;
inline constexpr UINT kSidePageRecords = 30584;
inline constexpr UINT kSidePageProfile = 30585;
inline constexpr UINT kSidePageMembers = 30586;
inline constexpr UINT kSidePageVideo = 30587;
inline constexpr UINT kSidePageAudio = 30588;
inline constexpr UINT kSidePageLectureMembers = 30589;

}  // namespace talkpane

class CChatSideBar : public CWnd {
 public:
  CChatSideBar();
  ~CChatSideBar() override;

  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void SetSession(DWORD key, LONG type);
  // Loads the background picture.
  void PrepareBackground();
  void OpenPage(UINT pageId);
  // Only the file, record, video and audio pages close; other ids are ignored.
  void ClosePage(UINT pageId);
  // True when the bar is no window, the profile page shows, or no page is open.
  bool HasNoOpenPage() const;
  // The host's system command (restoring re-lays the file page).
  void OnHostSysCommand(UINT command);
  // The width the bar needs for its open pages.
  int Width() const;
};
