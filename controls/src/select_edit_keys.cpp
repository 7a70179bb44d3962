/*
 * Decides which keys a search edit handles itself and which go to a notify window, normally as
 * messages sent synchronously. A true result tells the edit that the input is used up.
 */
#include "widgetry/select_edit_keys.h"

#include "port/ui/edit.h"
#include "widgetry/messages.h"

namespace widgetry {

namespace {
constexpr UINT kSemicolonKey = 186;
}

void SelectEditKeys::Forward(UINT message, WPARAM wParam) const {
  if (m_notify) ::SendMessage(m_notify, message, wParam, 0);
}

bool SelectEditKeys::OnKeyDown(CEdit& edit, UINT key) {
  switch (key) {
    case VK_BACK:
      // A text ending in a semicolon is dropped whole; returning false then lets Backspace run on
      // the empty edit.
      if (edit.GetWindowText().endsWith(u';')) edit.SetWindowText(QString());
      return false;
    case VK_RETURN:
    case VK_UP:
    case VK_DOWN:
      Forward(kMsgSearchKey, key);
      return true;
    case kSemicolonKey:
      return true;
    default:
      return false;
  }
}

bool SelectEditKeys::OnChar(UINT character) const { return character == u';'; }

bool SelectEditKeys::PreTranslate(const MSG& msg, HWND edit) {
  // Enter is left to normal dispatch while no notify window is set.
  if (msg.message != WM_KEYDOWN || msg.wParam != VK_RETURN || msg.hwnd != edit || !m_notify) return false;
  Forward(kMsgSearchKey, VK_RETURN);
  return true;
}

bool SelectEditKeys::OnWheel(WPARAM wParam) {
  // The wheel delta travels as an unsigned word, so -120 arrives as 65416 and the receiver has to
  // cast it back to a signed short.
  Forward(kMsgSearchWheel, WPARAM(WORD(HIWORD(DWORD(wParam)))));
  return true;
}

}  // namespace widgetry
