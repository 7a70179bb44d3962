// The about box of the tray: a small top-most tool window naming the product and its version.
// Closing it destroys its window; the next request makes it again.
#pragma once

#include "port/ui/static.h"
#include "port/ui/wnd.h"
#include "port/visibility.h"

namespace notibar {

inline constexpr UINT kAboutBoxId = 7729;
inline constexpr UINT kAboutVersionId = 7718;

class ZV_TEST_API CAboutDlg : public CWnd {
 public:
  // Brings the box to the front, making it first (without a parent) when it has no window.
  void ShowBox();

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CStatic m_version;
};

}  // namespace notibar
