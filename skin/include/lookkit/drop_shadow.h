// The soft drop shadow of a skinned dialog: a mouse-transparent top-level window with
// per-pixel alpha behind the dialog, following it as it moves, resizes, hides and shows.
#pragma once

#include <memory>

#include "port/ui/wnd.h"

class CDropShadow {
 public:
  enum Status : BYTE { kEnabled = 1, kVisible = 2, kParentVisible = 4, kDisabledByComposition = 8 };

  CDropShadow() = default;
  virtual ~CDropShadow();
  CDropShadow(const CDropShadow&) = delete;
  CDropShadow& operator=(const CDropShadow&) = delete;

  // Creates the shadow window for `parent` and shows it when the parent is visible and
  // neither minimized nor maximized.
  void Create(CWnd* parent);
  void Render(CWnd* parent);
  void Show(CWnd* parent, BOOL force);
  void ParentShown(CWnd* parent, BOOL shown);
  // Follows a message of the parent, after the parent handled it.
  void ParentMessage(CWnd* parent, UINT message, WPARAM wParam, LPARAM lParam);
  void Destroy();

  CWnd* Window() const { return m_window.get(); }
  BYTE GetStatus() const { return m_status; }

  BYTE m_darkness = 150;
  BYTE m_sharpness = 5;
  signed char m_size = 0;
  signed char m_xOffset = 5;
  signed char m_yOffset = 5;
  LPARAM m_lastSize = 0;
  bool m_updatePending = false;
  COLORREF m_colour = 0;

 private:
  void MoveBeside(CWnd* parent);

  std::unique_ptr<CWnd> m_window;
  BYTE m_status = 0;
};

// Messages of the parent that the shadow follows, beyond those of winuser.h.
namespace lookkit {
inline constexpr UINT kWmNcDestroy = 0x0082;
inline constexpr UINT kWmExitSizeMove = 0x0232;
}  // namespace lookkit
