// The modal, full-screen capture window of one screenshot. It shows a frozen picture of the
// screen taken before it appeared; on it the user drags out a selection, moves and resizes it,
// annotates it with rectangles, ellipses, arrows and text, and ends by finishing (the
// selection goes to the clipboard, IDOK), by saving it to a file or by cancelling.
//
// The window's surface is the picture the user sees: shapes, the tracker's outline and the
// tint are drawn into it and the window shows it. The working picture holds the committed
// annotations; the clipboard copy and the saved file are cut from it.
#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include <QImage>
#include <QString>

#include "capture/capture_ids.h"
#include "capture/sel_rect_tracker.h"
#include "capture/undo_images.h"
#include "port/ui/dialog.h"
#include "port/ui/gdi.h"
#include "port/ui/menu.h"
#include "port/ui/tooltip.h"
#include "port/visibility.h"

class CButton;

namespace camera {

class CCaptureInfoDlg;
class CCaptureToolBarDlg;
class CSelSizeLabel;
class CTextEntryEdit;

class ZV_TEST_API CCaptureDlg : public CDialog, public TrackerSurface {
 public:
  // `screen`: the picture of the whole screen; the window covers it from (0, 0).
  explicit CCaptureDlg(const QImage& screen);
  ~CCaptureDlg() override;

  // Ends with the selection on the clipboard (menu 1006, toolbar finish).
  void Finish();
  // Ends without a picture (menu 1009, toolbar exit).
  void Exit();
  // Drops the selection and every annotation (menu 1005, right click outside, empty undo).
  void Reset();
  void HideToolBar();
  // Input and placement of the toolbar, its panel and the size label.
  void PlaceToolBar(bool resetTool);
  void PlaceOptionsPanel();
  void UpdateSizeLabel();
  void PlaceSizeLabel(int x, int y);
  // Annotation undo, one side each; the toolbar's undo runs the picture first.
  void UndoPicture();
  void UndoScreen();
  // The text box's text into the working picture, then onto the surface.
  void CommitText();
  void ShowText();
  // Writes the selection to the chosen file; false when nothing could be written.
  bool SaveSelection();
  // The save dialog's choice: saves and closes the capture, or reports the failure and
  // keeps the capture open.
  void SaveChosen(const QString& path);

  // Called by the toolbar and the text box.
  void SetDrawingTool(int tool, bool enabled) {
    m_drawTool = tool;
    m_drawingEnabled = enabled;
  }
  void ClearTextFrameDrawn() { m_textFrameDrawn = false; }
  void SetTextEditing(bool editing) { m_textEditing = editing; }
  void ClearTextFrame() { m_textFrame = CRect(); }
  void SetTextRect(const CRect& rect) { m_textRect = rect; }
  // The text box moved: the surface is rebuilt from the working picture and the selection
  // area from the surface as it was before the text.
  void RefreshOverlay();
  // The panel's colour changed while a text is typed.
  void RepaintTextBox();

  CSelRectTracker& Tracker() { return m_tracker; }
  CCaptureToolBarDlg& Toolbar() { return *m_toolbar; }
  CCaptureInfoDlg& Info() { return *m_info; }
  CTextEntryEdit* TextBox() { return m_textBox.get(); }
  CSelSizeLabel& SizeLabel() { return *m_sizeLabel; }
  const QImage& Picture() const { return m_picture; }
  const QImage& Surface() const { return m_surface; }
  CSize ScreenSize() const { return {m_picture.width(), m_picture.height()}; }
  int DrawingTool() const { return m_drawTool; }
  bool Annotated() const { return m_annotated; }
  bool TextEditing() const { return m_textEditing; }
  int ScreenUndoCount() const { return m_screenUndoCount; }
  int ScreenUndoTop() const { return m_screenUndo.Top(); }
  int PictureUndoTop() const { return m_pictureUndo.Top(); }
  // Waits for the tint worker (tests).
  void WaitForTint();
  bool TintReady() const { return m_tintReady.load(std::memory_order_acquire); }

  // TrackerSurface
  QImage* DrawingSurface() override { return &m_surface; }
  void TrackerDrew(const CRect& area) override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  const CBrush* OnCtlColor(CDC* dc, CWnd* control, UINT kind) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // Set-up and painting (capture_dlg.cpp).
  void StartTint();
  void JoinTint();
  void OnTimer(UINT_PTR id);
  void OnRestoreArea(const CRect& area, const CRect* newRect);
  void OnSetCursor();
  void OkHandling();
  void SurfaceChanged(const CRect& area);
  void CopyToSurface(const QImage& source, const CRect& area);
  void ShowError(const QString& key);
  void EndCapture(int result);
  // Input.
  void OnLButtonDown(CPoint point);
  void OnMouseMove(CPoint point, bool leftDown);
  void OnLButtonUp(CPoint point);
  void OnRButtonUp(CPoint point);
  void OnMenuCommand(UINT id);
  bool OnKeyDown(UINT key);
  void Nudge(int dx, int dy);
  void DropSelection();
  void ShowMenu();
  void ToolCommand(UINT command);
  void FocusAwayFromTextBox(CPoint point);
  // Drawing.
  void DrawShapeOnPicture();
  void DrawShapeOnScreen();
  bool ShapeFits(CPoint current) const;
  void PaintShape(QImage& target) const;
  void SaveScreenBefore();
  void SavePictureBefore();
  void RestoreScreenArea();
  void RestorePictureArea();
  void PushScreenUndo();
  void PushPictureUndo();
  void OpenTextBoxAtClick();
  void OpenTextBoxOverFrame();
  void PlaceTextBox();
  void DrawText(QImage& target);
  void ClearUndo();

  // Pictures of the whole screen.
  QImage m_picture;
  QImage m_clean;
  QImage m_scratch;
  QImage m_surface;
  QImage m_tinted;
  QImage m_screenBefore;
  QImage m_pictureBefore;
  UndoImages m_screenUndo;
  UndoImages m_pictureUndo;
  std::thread m_tintWorker;
  std::atomic<bool> m_tintReady{false};

  CSelRectTracker m_tracker;
  std::unique_ptr<CSelSizeLabel> m_sizeLabel;
  std::unique_ptr<CCaptureInfoDlg> m_info;
  std::unique_ptr<CCaptureToolBarDlg> m_toolbar;
  std::unique_ptr<CTextEntryEdit> m_textBox;
  std::unique_ptr<CButton> m_focusTarget;
  CToolTipCtrl m_toolTip;
  CMenu m_menu;
  CBrush m_blackBrush{RGB(0, 0, 0)};

  int m_toolTipCount = 0;
  bool m_menuShown = false;
  int m_drawTool = kNoTool;
  bool m_drawingEnabled = false;
  CPoint m_shapeStart;
  CPoint m_shapeCurrent;
  CPoint m_textClick;
  int m_screenUndoCount = 0;
  bool m_annotated = false;
  bool m_screenShapeDrawing = false;
  bool m_pictureShapeDrawing = false;
  CRect m_savedSelection;
  CRect m_textFrame;
  CRect m_textRect;
  bool m_textFrameDrawn = false;
  bool m_textClickToggle = true;
  bool m_textEditing = false;
  bool m_toolBarEnabled = true;
  bool m_copyRequested = false;
  bool m_overlayRefresh = false;
  CRect m_rubberBand;
  CPoint m_lastPointer{-1, -1};
  int m_slideY = 0;
  QString m_savePath;
  QString m_saveExtension;
};

}  // namespace camera
