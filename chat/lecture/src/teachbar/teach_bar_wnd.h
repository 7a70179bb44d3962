// The teaching bar: a strip over the upper edge of the group window's message view with a
// flag, a promotional line and, at its right end, the teaching tool bar. The group window
// chooses the tool bar's mode through the operations below; each does nothing while the tool
// bar does not exist.
#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "port/ui/gdi.h"
#include "port/ui/wnd.h"
#include "port/visibility.h"
#include "teachbar/teach_bar_links.h"

class CTeachToolBar;

class ZV_TEST_API CTeachBarWnd : public CWnd {
 public:
  CTeachBarWnd();
  explicit CTeachBarWnd(lecture::teachbar::TeachBarLinks links);
  ~CTeachBarWnd() override;

  // A visible child of the group window at `rect` (client coordinates); makes the tool bar.
  BOOL Create(CWnd* parent, const RECT& rect);

  void ShowJoinMode();
  void ShowListenerMode(bool askingDisabled);
  void ShowTeacherMode(bool showExit);
  // Shows or hides the tool bar (a ShowWindow command).
  void ShowToolBar(int command);
  void EnableExitButton(bool enable);
  void EnableVideoButton(bool enable);
  void SetAskTip(const QString& text);
  void SetGroupId(DWORD group);

  CTeachToolBar* ToolBar() const { return m_toolBar.get(); }
  COLORREF BarColour() const { return m_colour; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void PlaceToolBar();
  // Builds the tool bar's buttons of a lesson mode and shows the bar on the lesson colour;
  // false without a tool bar.
  bool ShowBuiltToolBar(const std::function<void(CTeachToolBar&)>& build);
  void Paint(CDC* dc);
  void RedrawNow();
  void DestroyToolBar();

  lecture::teachbar::TeachBarLinks m_links;
  std::unique_ptr<CTeachToolBar> m_toolBar;
  CFont m_font;
  COLORREF m_colour;
};
