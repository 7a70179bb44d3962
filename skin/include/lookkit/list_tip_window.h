// The tip windows of the lists: a small input-transparent pop-up box with one line of text.
// A label tip is shown at once over a cell (ShowAt) and stays until it is hidden; a tool tip
// appears one initial delay after the mouse came to rest (ShowLater) and hides itself after
// the automatic pop delay. Both delays run on window timers, so tests drive them by hand.
#pragma once

#include <QString>

#include "port/ui/wnd.h"
#include "port/visibility.h"

namespace lookkit {

class ZV_TEST_API ListTipWindow : public CWnd {
 public:
  static constexpr UINT_PTR kShowTimer = 1;
  static constexpr UINT_PTR kPopTimer = 2;
  static constexpr UINT kInitialDelay = 500;
  static constexpr UINT kAutoPop = 5000;

  // A hidden pop-up owned by `owner`; tool texts by call-back are asked of the owner.
  BOOL Create(CWnd* owner);
  void SetText(const QString& text) { m_text = text; }
  const QString& Text() const { return m_text; }
  // Space before and after the text.
  void SetMargins(int left, int right);
  // The box size the text needs with the margins (at least `minHeight` high).
  CSize BoxSize(int minHeight = 0);

  // Shows the box now with its top-left at the rectangle's (screen), as high as the
  // rectangle and as wide as the text needs.
  void ShowAt(const RECT& screen);
  // Shows the box below-right of `screen` after the initial delay. A nonzero `toolId` asks
  // the owner for the text then (WM_NOTIFY TTN_NEEDTEXTW with idFrom = the id); an empty
  // answer shows nothing.
  void ShowLater(POINT screen, UINT_PTR toolId = 0);
  // Hides the box and drops a pending show.
  void Hide();

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void ShowPending();

  QString m_text;
  int m_leftMargin = 3;
  int m_rightMargin = 3;
  POINT m_pendingPoint{};
  UINT_PTR m_pendingTool = 0;
};

}  // namespace lookkit
