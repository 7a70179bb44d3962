// The side bar of the chat window: the profile or member-list base page and the pages that
// open over it (message records, file sending, video, audio), with a tab strip once more than
// one is open. The host window grows by the change of Width() after OpenPage and ClosePage.
#pragma once

#include <map>
#include <memory>

#include "port/ui/gdi.h"
#include "port/ui/wnd.h"
#include "port/visibility.h"

class CTabCtrlX;

namespace talkpane {

// Page ids.
inline constexpr UINT kSidePageFiles = 30583;
inline constexpr UINT kSidePageRecords = 30584;
inline constexpr UINT kSidePageProfile = 30585;
inline constexpr UINT kSidePageMembers = 30586;
inline constexpr UINT kSidePageVideo = 30587;
inline constexpr UINT kSidePageAudio = 30588;
inline constexpr UINT kSidePageLectureMembers = 30589;

inline constexpr UINT kSideBarId = 5019;
inline constexpr UINT kSideBarTabsId = 34305;

}  // namespace talkpane

class ZV_TEST_API CChatSideBar : public CWnd {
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

  // The page's window while it exists, else null.
  CWnd* Page(UINT pageId) const;
  // The tab strip while more than one page is open, else null.
  CTabCtrlX* TabStrip() const { return m_tabs.get(); }
  int OpenCount() const { return m_openCount; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  // Makes the page's window with the bar as parent; null when it cannot be made.
  virtual std::unique_ptr<CWnd> MakePage(UINT pageId);

 private:
  bool EnsurePage(UINT pageId);
  bool IsVisible(UINT pageId) const;
  // Shows or hides the page when it exists.
  void SetVisible(UINT pageId, bool visible);
  void EnsureTabs();
  void AddTab(UINT pageId);
  void DestroyTabs();
  // Shows the tabbed page and hides the other three.
  void ShowTabbedPage(UINT pageId);
  void FitWidth();
  void LayoutPages();
  void PaintBackground(CDC* dc);

  DWORD m_key = 0;
  LONG m_type = 0;
  int m_openCount = 0;
  std::map<UINT, std::unique_ptr<CWnd>> m_pages;
  std::unique_ptr<CTabCtrlX> m_tabs;
  CBitmap m_background;
};
