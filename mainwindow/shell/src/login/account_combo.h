// The account box of the login dialog: an editable drop-down of the saved accounts whose
// entries are 20 pixels high and carry a small delete picture at their right end. The box
// only draws; the dialog decides what a click there means. Typing into the box tells the
// parent CBN_EDITCHANGE (as every editable combo box does).
#pragma once

#include <QString>

#include "lookkit/graph_combo.h"
#include "port/visibility.h"

class ZV_TEST_API CXComboBox : public CGraphComboBox {
 public:
  static constexpr int kItemHeight = 20;
  // Entry colours and the text colour (COLORREF).
  static constexpr COLORREF kSelectedFill = 0xFFE0D6;
  static constexpr COLORREF kFill = 0xFAFAFA;
  static constexpr COLORREF kTextColour = 0x020264;

  CXComboBox();
  ~CXComboBox() override;

  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  virtual void MeasureItem(MEASUREITEMSTRUCT* item);
  virtual void DrawItem(DRAWITEMSTRUCT* item);

  // The text of the edit field.
  QString GetEditText() const;
  void SetLimitText(int limit);
  // Selects the first entry (from the top) that begins with `text`, without case, as the
  // list box does; CB_ERR when none does.
  int SelectString(const QString& text);
  // Delete or Backspace is held down in the edit field now.
  bool IsErasingKeyDown() const { return m_erasingKeyDown; }

 private:
  class Delegate;
  class KeyWatch;
  QString m_closeBitmap;
  bool m_erasingKeyDown = false;
};
