// The small window in a top corner of the screen during a capture: a title, the colour of
// the pixel under the pointer and the tips of the capture's stage. It jumps to the other top
// corner when the pointer comes onto it.
#pragma once

#include <QImage>
#include <QString>

#include "port/ui/dialog.h"
#include "port/visibility.h"

namespace camera {

class ZV_TEST_API CCaptureInfoDlg : public CDialog {
 public:
  // Stages of a capture.
  enum Stage : int { kNoSelection = 1, kSelecting = 2, kSelected = 3 };

  CCaptureInfoDlg();
  ~CCaptureInfoDlg() override;

  // Creates the hidden window, sized to its background, for a screen `screenWidth` wide.
  BOOL CreateInfo(int screenWidth);
  void SetStage(int stage);
  int Stage() const { return m_stage; }
  // Shows the colour's red, green and blue; the same colour again changes nothing.
  void SetColour(COLORREF colour);
  const QString& ColourText() const { return m_colourText; }
  const CRect& LeftCorner() const { return m_leftCorner; }
  const CRect& RightCorner() const { return m_rightCorner; }
  // Moves to the other top corner when `screenPoint` lies in the one the window is in.
  void JumpCorner(CPoint screenPoint);

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint(CDC* dc);

  QImage m_background;
  int m_screenWidth = 0;
  int m_stage = 0;
  COLORREF m_lastColour = RGB(255, 255, 255);
  QString m_colourText;
  CRect m_colourRect{4, 33, 164, 47};
  CRect m_leftCorner;
  CRect m_rightCorner;
};

}  // namespace camera
