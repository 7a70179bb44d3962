// The upgrade program's skinned windows: a dialog that takes the shape and picture of a
// background bitmap and can be dragged by its top band, an owner-drawn bitmap button, and a
// bitmap progress bar.
#pragma once

#include <array>

#include <QImage>

#include "port/ui/button.h"
#include "port/ui/dialog.h"
#include "port/ui/winuser.h"

namespace renewkit {

// The style of the windows' buttons.
inline constexpr DWORD kChildButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP;

class CButtonEx : public CButton {
 public:
  enum Slot { kNormal, kHover, kPressed, kFocused, kPressedFocused, kSlots };

  BOOL Create(const QString& text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // Bitmap ids per slot; 0 leaves a slot empty.
  void SetBitmaps(int normal, int hover, int pressed, int focused = 0, int pressedFocused = 0);
  void DrawItem(DRAWITEMSTRUCT* item) override;
  // The slot drawn for an item state and hover, after falling back to loaded bitmaps.
  Slot ChooseSlot(UINT state, bool hover) const;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  std::array<QImage, kSlots> m_bitmaps;
};

class CMyBaseDlg : public CDialog {
 public:
  static constexpr int kCaptionBand = 25;

  static constexpr UINT kCloseButton = 1020;
  static constexpr UINT kMinimiseButton = 1021;

  explicit CMyBaseDlg(UINT templateId, CWnd* parent = nullptr);
  // Loads the background, keeps it for painting and sizes the window to it at (0, 0).
  void SetBackground(int bitmapId);
  // The caption's buttons: close cancels the dialog (OnCancel), minimise minimises it.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  const CBrush* OnCtlColor(CDC* dc, CWnd* control, UINT kind) override;
  // Drawing over the background (icons, texts of the dialog itself).
  virtual void PaintOver(CDC* dc) {}
  // Makes the close and minimise buttons at the right end of the caption band.
  void AddCaptionButtons();

 private:
  void Paint(CDC* dc);
  QImage m_background;
  bool m_needRegion = true;
  CButtonEx m_close;
  CButtonEx m_minimise;
};

// A button that clears its hover state when it loses the focus or the mouse capture.
class CBitmapBtn : public CButton {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  bool m_hover = false;
};

class CBitmapProgress : public CBitmapBtn {
 public:
  CBitmapProgress();
  void SetPos(int position);
  int GetPos() const { return m_position; }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  QImage m_background;
  QImage m_fill;
  int m_position = 0;
};

}  // namespace renewkit
