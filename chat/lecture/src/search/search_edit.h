// The edit of the member search box: shows the placeholder while it is left empty, clears it
// when entered, and sends Enter, Up, Down and the wheel to the result list instead of using
// them. A text ending with ";" (a picked name) is selected whole by a click and erased whole
// by Backspace.
#pragma once

#include <QString>

#include "port/ui/edit.h"
#include "port/visibility.h"
#include "widgetry/select_edit_keys.h"

class ZV_TEST_API CSearchEdit : public CEdit {
 public:
  // The result list that hears the keys (messages 1133 and 1134).
  void SetListWnd(HWND list) { m_keys.SetNotifyWnd(list); }
  HWND ListWnd() const { return m_keys.notifyWnd(); }
  void SetPlaceholder(const QString& text) { m_placeholder = text; }
  const QString& Placeholder() const { return m_placeholder; }

  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void ApplyParentColours(CDC* dc);

  widgetry::SelectEditKeys m_keys;
  QString m_placeholder;
  COLORREF m_textColour = 0;
  bool m_colourSet = false;
};
