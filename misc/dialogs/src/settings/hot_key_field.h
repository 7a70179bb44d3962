// The hot-key field: one key chord typed by the user, exchanged as a word whose low byte is
// the virtual-key code and whose high byte the modifier flags (shift 1, control 2, alt 4).
#pragma once

#include "port/ui/wnd.h"
#include "port/visibility.h"

class QKeySequenceEdit;

namespace sundrix::dialogs {

// The word of a Qt key combination (Qt::Key with Qt::KeyboardModifiers), 0 for a key
// without a virtual-key code; and back.
ZV_TEST_API WORD HotKeyWord(int qtCombination);
ZV_TEST_API int QtCombinationOfHotKey(WORD word);

class ZV_TEST_API CHotKeyField : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  WORD GetHotKey() const;
  void SetHotKey(WORD word);
  QKeySequenceEdit* Editor() const { return m_editor; }

 private:
  QKeySequenceEdit* m_editor = nullptr;  // owned by the window's widget
};

}  // namespace sundrix::dialogs
