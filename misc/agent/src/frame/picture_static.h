// A static control of the settings pages that shows one picture file over its client area
// (the skin library's picture drawing), with corners rounded by 2 pixels.
#pragma once

#include <QString>

#include "port/ui/wnd.h"
#include "port/visibility.h"

namespace sundrix {

class ZV_TEST_API CPictureStatic : public CWnd {
 public:
  BOOL Create(const RECT& rect, CWnd* parent, UINT id);
  // Stores the path and redraws at once.
  void SetPicture(const QString& path);
  const QString& Picture() const { return m_path; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint(CDC* dc);

  QString m_path;
};

}  // namespace sundrix
