// The edit of the member search box: shows the placeholder while it is left empty, clears it
// when entered, and sends Enter, Up, Down and the wheel to the result list (its notify window,
// messages 1133 and 1134) instead of using them. A text ending with ";" (a picked name) is
// selected whole by a click and erased whole by Backspace.
#pragma once

#include <QString>

#include "port/visibility.h"
#include "widgetry/select_edit_base.h"

class ZV_TEST_API CSearchEdit : public widgetry::SelectEditBase {
 public:
  void SetPlaceholder(const QString& text) { m_placeholder = text; }
  const QString& Placeholder() const { return m_placeholder; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void ApplyParentColours(CDC* dc);

  QString m_placeholder;
  COLORREF m_textColour = 0;
  bool m_colourSet = false;
};
