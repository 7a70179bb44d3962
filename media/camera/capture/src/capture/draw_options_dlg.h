// The drawing-options panel beside the capture toolbar: the current colour's swatch, 16
// colour cells and, for the text tool, a text icon and the font-size list. The capture
// window's drawing and its text box read the colour and the font height from here.
#pragma once

#include <array>

#include <QImage>
#include <QStringList>

#include "port/ui/button.h"
#include "port/ui/combo_box.h"
#include "port/ui/dialog.h"
#include "port/visibility.h"

namespace camera {

class CCaptureDlg;

// The font-size list's entries in the text of "FontsizeList": each part before a comma;
// text after the last comma is not an entry.
ZV_TEST_API QStringList ParseFontSizes(const QString& text);

class ZV_TEST_API CDrawOptionsDlg : public CDialog {
 public:
  static constexpr int kCellCount = 16;
  static constexpr int kRed = 10;
  static constexpr int kTextWidth = 245;
  static constexpr int kPlainWidth = 163;
  static constexpr int kHeight = 32;

  CDrawOptionsDlg();
  ~CDrawOptionsDlg() override;

  // Creates the hidden panel window.
  BOOL CreatePanel();
  void SetOwner(CCaptureDlg* owner) { m_owner = owner; }

  // The font height of the list's current entry (a LOGFONT height), 0 without one.
  int GetFontHeight() const;
  // The text box's starting size for the current entry.
  CSize GetTextBoxSize() const;
  // Makes cell `index` current and remembers it as picked; FALSE for an index above 15.
  BOOL SelectColour(int index);
  // Makes red current without changing the picked index.
  void ResetColour();
  COLORREF GetCurrentColour() const;
  int LastPicked() const { return m_lastPicked; }

  bool TextMode() const { return m_textMode; }
  void SetTextMode(bool textMode) { m_textMode = textMode; }
  // Resizes to the width of the mode when the mode differs from the one applied last by any
  // panel.
  void ApplyModeSize();
  // The cell rectangles and the swatch in the current mode.
  CRect CellRect(int index) const;
  CRect SwatchRect() const;
  CComboBox& FontSizes() { return m_fontSizes; }

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint(CDC* dc);
  void OnClick(CPoint point);
  CPoint Origin() const;

  CCaptureDlg* m_owner = nullptr;
  bool m_textMode = false;
  int m_current = kRed;
  int m_lastPicked = kRed;
  CComboBox m_fontSizes;
  CButton m_focusTarget;
  QImage m_textIcon;
};

}  // namespace camera
