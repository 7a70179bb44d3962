// The info tip: a balloon of its own drawing (a rounded box with a pointed tail, an optional
// icon and a text) shown one delay after a request with its tail on a screen point, and
// hidden as soon as the mouse moves away. Owners show texts on demand, or register tool
// windows whose texts appear while the mouse rests on them (RelayEvent fed from the owner's
// PreTranslateMessage).
#pragma once

#include <map>

#include <QString>

#include "port/ui/gdi.h"
#include "port/ui/wnd.h"
#include "port/visibility.h"

inline constexpr UINT_PTR kInfoTipShowTimer = 100;
inline constexpr UINT_PTR kInfoTipWatchTimer = 101;

class ZV_API CXInfoTip : public CWnd {
 public:
  CXInfoTip();
  ~CXInfoTip() override;

  // A hidden pop-up owned by `owner`, drawn with the tip's own font.
  BOOL Create(CWnd* owner);
  // Restart (nonzero, unless the mouse-move mode is on) hides the tip and drops a pending
  // show; the anchor becomes `point` (null: the cursor) and the text is kept; a show is
  // scheduled after the show delay unless a timer already runs.
  void Show(const QString& text, BOOL restart, const POINT* point = nullptr);
  // The icon's size is twice its hot spot, each kept in 8 bits; null for none.
  void SetIcon(HICON icon);
  // Hides the window; a running timer keeps running.
  ZV_LOCAL void Hide();
  // The caller keeps the font alive.
  ZV_LOCAL void SetFont(CFont* font);
  void SetHasMouseMove(BOOL) { m_bMouseMove = TRUE; }
  void SetShowDelay(int delay) { m_nShowDelay = delay; }
  // How often (ms) a shown tip checks whether the mouse is still on its anchor.
  void SetTimerHide(int time) { m_nTimerHide = time; }
  // Nonzero: the tail at the bottom (box above the point); 0: the tail at the top.
  void SetAorrowDirection(int direction) { m_nArrowDirection = direction; }

  // Tools: the window's text and icon appear while the mouse rests on it.
  ZV_LOCAL void AddTool(CWnd* window, const QString& text, HICON icon = nullptr);
  ZV_LOCAL void RemoveTool(CWnd* window);
  // Mouse moves show the tip of the tool under the cursor (or hide it); clicks hide it.
  ZV_LOCAL void RelayEvent(const MSG* msg);

  const QString& Text() const { return m_strText; }
  POINT Position() const { return m_ptOrigin; }
  int ShowDelay() const { return m_nShowDelay; }
  CSize IconSize() const { return m_iconSize; }
  // The window's size and shape for the current text, icon and direction.
  ZV_LOCAL CSize WindowSize();
  ZV_LOCAL QRegion WindowRegion();

  ZV_LOCAL LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  struct Tool {
    QString text;
    HICON icon = nullptr;
  };
  ZV_LOCAL CSize BoxSize();
  ZV_LOCAL void OnShowTimer();
  ZV_LOCAL void Paint(CDC* dc);

  QString m_strText;
  POINT m_ptOrigin{};
  UINT_PTR m_timer = 0;
  HICON m_hIcon = nullptr;
  CSize m_iconSize;
  CFont m_ownFont;
  CFont* m_pFont = nullptr;
  CWnd* m_pOwner = nullptr;
  int m_nShowDelay = 1000;
  int m_nTimerHide = 200;
  int m_nArrowDirection = 1;
  BOOL m_bMouseMove = FALSE;
  std::map<HWND, Tool> m_tools;
};
