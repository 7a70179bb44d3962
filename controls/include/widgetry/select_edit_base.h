// The edit of a select or search box: the select edits' key handling (SelectEditKeys), a
// click that selects a picked name (a text ending with ";") whole, and text the program sets
// telling the parent of a change (EN_CHANGE) like typed text. The select and search edits add
// their prompt and their look and pass every other message here.
#pragma once

#include "port/types.h"
#include "port/ui/edit.h"
#include "port/visibility.h"
#include "widgetry/select_edit_keys.h"

namespace widgetry {

class ZV_API SelectEditBase : public CEdit {
 public:
  // Where Enter, Up, Down and the wheel go; none unless set.
  void SetNotifyWnd(HWND window) { m_keys.SetNotifyWnd(window); }
  HWND NotifyWnd() const { return m_keys.NotifyWnd(); }

  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  SelectEditKeys m_keys;
};

}  // namespace widgetry
