// The edit of the select box: clears its prompt when it gets the focus, picks the search
// mode from the prompt it held, puts the prompt back when it is left empty, and shares the
// select edits' key handling.
#pragma once

#include "port/ui/gdi.h"
#include "port/visibility.h"
#include "widgetry/select_edit_base.h"

class ZV_TEST_API CSelectEdit : public widgetry::SelectEditBase {
 public:
  enum Mode { Contacts = 0, Groups = 1, Discussions = 2 };

  void SetLastText(const QString& text) { m_lastText = text; }
  int GetMode() const { return m_mode; }
  const QString& LastText() const { return m_lastText; }
  const CBitmap& Background() const { return m_background; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The prompt texts of the three modes.
  static QString PromptOf(int mode);

 private:
  void OnSetFocus();
  void OnKillFocus();

  CBitmap m_background;
  int m_mode = Contacts;
  QString m_lastText;
};
