// The edit control: a CWnd whose text field fills the client area, a QLineEdit or, with
// ES_MULTILINE, a QPlainTextEdit (lines wrap unless ES_AUTOHSCROLL; WS_VSCROLL and WS_HSCROLL
// show scroll bars as needed; Enter ends a line, and ES_WANTRETURN keeps it from the dialog).
// Typing arrives as WM_KEYDOWN and WM_CHAR (Ctrl+C, Ctrl+V, Ctrl+X as 3, 22, 24, Enter as 13),
// presses as the mouse messages, the context menu as WM_CONTEXTMENU, so a derived class
// filters them in its WindowProc; the base handling edits the text. Clipboard work goes
// through WM_COPY, WM_CUT and WM_PASTE. ES_PASSWORD (single-line only, as in the system's
// edit) shows bullets, refuses copy and cut and gives accessibility tools no text.
#pragma once

#include "port/ui/commctrl.h"
#include "port/ui/wnd.h"
#include "port/visibility.h"

class QLineEdit;
class QPlainTextEdit;
class QWidget;

class ZV_API CEdit : public CWnd {
 public:
  CEdit();
  ~CEdit() override;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  void SetLimitText(UINT max) { SendMessage(EM_LIMITTEXT, max, 0); }
  UINT GetLimitText() const;
  void SetSel(int start, int end) { SendMessage(EM_SETSEL, WPARAM(start), LPARAM(end)); }
  void GetSel(int& start, int& end) const;
  BOOL SetReadOnly(BOOL readOnly = TRUE) { return BOOL(SendMessage(EM_SETREADONLY, readOnly, 0)); }
  void SetMargins(UINT left, UINT right) {
    SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, LPARAM(MAKELONG(WORD(left), WORD(right))));
  }
  void Copy() { SendMessage(WM_COPY); }
  void Cut() { SendMessage(WM_CUT); }
  void Paste() { SendMessage(WM_PASTE); }

  // The text field (tests and drawing): the single-line one, or the multi-line one; null
  // before creation and for the other kind.
  QLineEdit* GetLineEdit() const { return m_line; }
  QPlainTextEdit* GetTextBox() const { return m_box; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  // Whether Shift was held with the key being handled now.
  bool ShiftHeld() const { return m_shiftHeld; }

 private:
  class InputFilter;
  friend class InputFilter;
  ZV_LOCAL void CreateLine();
  ZV_LOCAL void CreateTextBox();
  ZV_LOCAL void TakeInput(QWidget* field);
  ZV_LOCAL void SyncText();
  ZV_LOCAL void LayoutLine();
  // The text field of either kind, its text and whether it takes typing.
  ZV_LOCAL QWidget* Field() const;
  ZV_LOCAL QString FieldText() const;
  ZV_LOCAL bool FieldReadOnly() const;
  // Types text at the selection; the multi-line field keeps to the limit itself.
  ZV_LOCAL void TypeText(const QString& text);
  ZV_LOCAL void SelectRange(int start, int end);
  // One handler each for the messages that do more than read or set a field.
  ZV_LOCAL LRESULT SetText(WPARAM wParam, const char16_t* text);
  ZV_LOCAL void ApplyReadOnly(bool readOnly);
  ZV_LOCAL void SetSelection(int start, int end);
  ZV_LOCAL void OnChar(char16_t c);
  ZV_LOCAL void ChangeSelection(UINT message);
  ZV_LOCAL void EraseBackground(CDC* dc);
  ZV_LOCAL void ReleaseFields();

  QLineEdit* m_line = nullptr;
  QPlainTextEdit* m_box = nullptr;
  int m_limit = 30000;
  InputFilter* m_filter = nullptr;
  int m_leftMargin = 1;
  int m_rightMargin = 1;
  // Set by the base handling of a key, press or menu message: the text field may act on it.
  bool m_defaultRan = false;
  bool m_settingText = false;
  bool m_shiftHeld = false;
};

namespace port::ui {
// Plays the system's default beep.
ZV_API void MessageBeep();
}  // namespace port::ui
