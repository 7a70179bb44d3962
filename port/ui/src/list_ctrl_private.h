// The records of the report list and its label editor.
#pragma once

#include <vector>

#include <QString>

#include "port/ui/edit.h"
#include "port/ui/list_ctrl.h"

// inputMessage's answer for a message that is not input.
inline constexpr LRESULT kNotInput = LRESULT(0x7EADBEEF);

// Enter commits, Escape cancels, leaving the editor commits.
class CListCtrl::LabelEdit : public CEdit {
 public:
  explicit LabelEdit(CListCtrl* list) : m_list(list) {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
      m_list->endEdit(wParam == VK_ESCAPE);
      return 0;
    }
    if (message == WM_KILLFOCUS && IsWindowVisible()) {
      const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
      m_list->endEdit(false);
      return result;
    }
    return CEdit::WindowProc(message, wParam, lParam);
  }

 private:
  CListCtrl* m_list;
};
