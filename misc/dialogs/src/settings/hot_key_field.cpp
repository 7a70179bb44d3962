/*
 * Converts a key chord between Qt's combined value and a 16-bit hot-key word, and hosts a Qt key
 * editor inside a window to enter one. Create builds the editor; until then GetHotKey returns 0
 * and SetHotKey does nothing. Both use the two free conversion functions, in which 0 means no
 * chord.
 */
#include "settings/hot_key_field.h"

#include <QKeySequenceEdit>
#include <QWidget>

#include "port/ui/winuser.h"

using namespace Qt::StringLiterals;

namespace sundrix::dialogs {

namespace {
constexpr WORD kShift = 1;
constexpr WORD kControl = 2;
constexpr WORD kAlt = 4;
}  // namespace

WORD HotKeyWord(int qtCombination) {
  const UINT key = VirtualKeyFromQtKey(qtCombination & ~int(Qt::KeyboardModifierMask));
  // A code above 0xFF would spill into the flag byte. For Ctrl+Shift+Z the flags are 2 + 1 = 3 and
  // the key is 0x5A, so the word is 0x035A, or 858.
  if (key == 0 || key > 0xFF) return 0;
  WORD flags = 0;
  if (qtCombination & Qt::ShiftModifier) flags |= kShift;
  if (qtCombination & Qt::ControlModifier) flags |= kControl;
  if (qtCombination & Qt::AltModifier) flags |= kAlt;
  return WORD(flags << 8 | key);
}

int QtCombinationOfHotKey(WORD word) {
  const int key = QtKeyFromVirtualKey(word & 0xFF);
  if (key == 0) return 0;
  const WORD flags = word >> 8;
  int combination = key;
  if (flags & kShift) combination |= Qt::ShiftModifier;
  if (flags & kControl) combination |= Qt::ControlModifier;
  if (flags & kAlt) combination |= Qt::AltModifier;
  return combination;
}

BOOL CHotKeyField::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (!CreateEx(0, u"msctls_hotkey32"_s, {}, style, rect, parent, id)) return FALSE;
  m_editor = new QKeySequenceEdit(Widget());
  m_editor->setGeometry(0, 0, Widget()->width(), Widget()->height());
  Widget()->setFocusProxy(m_editor);
  // One chord only: a further key replaces the chord typed before.
  QObject::connect(m_editor, &QKeySequenceEdit::keySequenceChanged, m_editor, [editor = m_editor] {
    const QKeySequence typed = editor->keySequence();
    // Setting the sequence raises the change signal again; that second pass sees a count of 1 and
    // ends there.
    if (typed.count() > 1) editor->setKeySequence(QKeySequence(typed[typed.count() - 1]));
  });
  m_editor->show();
  return TRUE;
}

WORD CHotKeyField::GetHotKey() const {
  const QKeySequence typed = m_editor ? m_editor->keySequence() : QKeySequence();
  return typed.isEmpty() ? WORD(0) : HotKeyWord(typed[0].toCombined());
}

void CHotKeyField::SetHotKey(WORD word) {
  if (!m_editor) return;
  const int combination = QtCombinationOfHotKey(word);
  m_editor->setKeySequence(combination ? QKeySequence(combination) : QKeySequence());
}

}  // namespace sundrix::dialogs
