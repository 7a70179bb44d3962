// Annotation: shapes drawn step by step into the working picture and onto the surface, each
// side restored from its before-shape copy on every step; the two undo stacks; the text box
// and the commit of its text.
#include <QPainter>
#include <QPainterPath>

#include "capture/arrow_head.h"
#include "capture/capture_dlg.h"
#include "capture/capture_toolbar.h"
#include "capture/rect_util.h"
#include "capture/text_entry_edit.h"

namespace camera {
namespace {

void CopyArea(QImage& target, const QImage& source, const CRect& area) {
  if (area.IsRectEmpty() || source.isNull()) return;
  QPainter painter(&target);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(toQRect(area), source, toQRect(area));
}

}  // namespace

// Both points, and an arrow's head, must lie inside the selection.
bool CCaptureDlg::ShapeFits(CPoint current) const {
  const CRect& selection = m_tracker.rect();
  if (!selection.PtInRect(m_shapeStart) || !selection.PtInRect(current)) return false;
  if (m_drawTool != kArrowTool) return true;
  const auto head = ArrowHead(m_shapeStart, current);
  return head && selection.PtInRect(head->barb1) && selection.PtInRect(head->barb2);
}

void CCaptureDlg::PaintShape(QImage& target) const {
  const QColor colour = toQColor(m_toolbar->GetCurrentColour());
  QPainter painter(&target);
  painter.setPen(QPen(colour, 1));
  painter.setBrush(Qt::NoBrush);
  const CRect box = Normalized(CRect(m_shapeStart.x, m_shapeStart.y, m_shapeCurrent.x, m_shapeCurrent.y));
  switch (m_drawTool) {
    case kRectangleTool:
      painter.drawRect(box.left, box.top, box.Width() - 1, box.Height() - 1);
      break;
    case kEllipseTool:
      painter.drawEllipse(box.left, box.top, box.Width() - 1, box.Height() - 1);
      break;
    case kArrowTool:
      if (const auto head = ArrowHead(m_shapeStart, m_shapeCurrent)) {
        painter.drawLine(m_shapeStart.x, m_shapeStart.y, m_shapeCurrent.x, m_shapeCurrent.y);
        const QPoint triangle[] = {
            {head->tip.x, head->tip.y}, {head->barb1.x, head->barb1.y}, {head->barb2.x, head->barb2.y}};
        painter.setBrush(colour);
        painter.drawPolygon(triangle, 3);
      }
      break;
    default:
      break;
  }
}

void CCaptureDlg::DrawShapeOnPicture() {
  m_savedSelection = m_tracker.rect();
  if (m_drawTool < kArrowTool || m_drawTool > kRectangleTool) return;
  m_shapeCurrent.x = std::max<LONG>(std::min<LONG>(m_shapeCurrent.x, m_picture.width()), 0);
  m_shapeCurrent.y = std::max<LONG>(std::min<LONG>(m_shapeCurrent.y, m_picture.height()), 0);
  if (!ShapeFits(m_shapeCurrent)) return;
  if (m_pictureShapeDrawing) {
    RestorePictureArea();
  } else {
    SavePictureBefore();
    PushPictureUndo();
  }
  PaintShape(m_picture);
  m_pictureShapeDrawing = true;
}

void CCaptureDlg::DrawShapeOnScreen() {
  m_savedSelection = m_tracker.rect();
  if (m_drawTool == kNoTool) return;
  m_shapeCurrent.x = std::max<LONG>(std::min<LONG>(m_shapeCurrent.x, m_picture.width()), 0);
  m_shapeCurrent.y = std::max<LONG>(std::min<LONG>(m_shapeCurrent.y, m_picture.height()), 0);
  if (!ShapeFits(m_shapeCurrent)) return;
  if (m_drawTool == kTextTool) {
    if (m_screenShapeDrawing) {
      RestoreScreenArea();
    } else if (!m_textFrameDrawn) {
      SaveScreenBefore();
      SavePictureBefore();
      m_textFrameDrawn = true;
    }
    m_textFrame = Normalized(CRect(m_shapeStart.x, m_shapeStart.y, m_shapeCurrent.x, m_shapeCurrent.y));
    {
      QPainter painter(&m_surface);
      painter.setPen(QPen(Qt::black, 1, Qt::DashDotLine));
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(m_textFrame.left, m_textFrame.top, m_textFrame.Width() - 1, m_textFrame.Height() - 1);
    }
    SurfaceChanged(m_savedSelection);
    m_screenShapeDrawing = true;
    return;
  }
  if (m_screenShapeDrawing) {
    RestoreScreenArea();
  } else {
    SaveScreenBefore();
    PushScreenUndo();
  }
  PaintShape(m_surface);
  SurfaceChanged(m_savedSelection);
  m_screenShapeDrawing = true;
  m_annotated = true;
}

void CCaptureDlg::SaveScreenBefore() { m_screenBefore = m_surface.copy(); }

void CCaptureDlg::SavePictureBefore() { m_pictureBefore = m_picture.copy(); }

void CCaptureDlg::RestoreScreenArea() {
  CopyArea(m_surface, m_screenBefore, m_savedSelection);
  SurfaceChanged(m_savedSelection);
}

void CCaptureDlg::RestorePictureArea() { CopyArea(m_picture, m_pictureBefore, m_savedSelection); }

void CCaptureDlg::PushScreenUndo() {
  m_screenUndo.push(m_screenBefore);
  ++m_screenUndoCount;
}

void CCaptureDlg::PushPictureUndo() { m_pictureUndo.push(m_pictureBefore); }

void CCaptureDlg::UndoScreen() {
  if (m_screenUndoCount == 0) {
    if (m_textBox && m_textBox->IsWindowVisible()) {
      m_textBox->ShowWindow(SW_HIDE);
      m_textEditing = false;
    }
    Reset();
  }
  const auto before = m_screenUndo.pop();
  if (!before) return;
  m_screenBefore = *before;
  RestoreScreenArea();
  if (m_screenUndoCount > 0 && --m_screenUndoCount == 0) m_annotated = false;
}

void CCaptureDlg::UndoPicture() {
  const auto before = m_pictureUndo.pop();
  if (!before) return;
  m_pictureBefore = *before;
  RestorePictureArea();
}

void CCaptureDlg::PlaceTextBox() {
  const CSize size = m_toolbar->panel().GetTextBoxSize();
  m_textFrame.right = std::max<LONG>(m_textFrame.right, m_textFrame.left + size.cx);
  m_textFrame.bottom = std::max<LONG>(m_textFrame.bottom, m_textFrame.top + size.cy);
  const CRect& selection = m_tracker.rect();
  if (m_tracker.drawn())
    m_textBox->SetBounds(selection.left, selection.top, selection.right, selection.bottom);
  else
    m_textBox->ClearBounds();
  m_textFrame = KeptInside(m_textFrame, m_textBox->bounds());
  m_textBox->MoveWindow(m_textFrame, TRUE);
  m_textRect = m_textFrame;
}

void CCaptureDlg::OpenTextBoxAtClick() {
  if (!m_tracker.rect().PtInRect(m_textClick)) return;
  m_textFrame = CRect(m_textClick.x, m_textClick.y, m_textClick.x, m_textClick.y);
  if (!m_textBox) return;
  PlaceTextBox();
  SaveScreenBefore();
  SavePictureBefore();
  m_textBox->ShowWindow(SW_SHOW);
  m_textEditing = true;
  m_textBox->SetFocus();
}

void CCaptureDlg::OpenTextBoxOverFrame() {
  if (m_shapeStart == m_shapeCurrent) return;
  if (!m_tracker.rect().PtInRect(m_shapeStart) || !m_tracker.rect().PtInRect(m_shapeCurrent)) return;
  RestoreScreenArea();
  if (!m_textBox) return;
  PlaceTextBox();
  m_textBox->ShowWindow(SW_SHOW);
  m_textEditing = true;
  m_textBox->SetFocus();
}

void CCaptureDlg::DrawText(QImage& target) {
  if (!m_textBox) return;
  CFont font;
  font.CreateFont(m_toolbar->panel().GetFontHeight(), 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, QString());
  QPainter painter(&target);
  painter.setFont(font.font());
  painter.setPen(toQColor(m_toolbar->GetCurrentColour()));
  painter.drawText(toQRect(m_textRect), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, m_textBox->GetWindowText());
}

void CCaptureDlg::CommitText() {
  RestorePictureArea();
  DrawText(m_picture);
  if (m_textBox && !m_textBox->GetWindowText().isEmpty()) PushPictureUndo();
  SavePictureBefore();
}

void CCaptureDlg::ShowText() {
  RestoreScreenArea();
  DrawText(m_surface);
  SurfaceChanged(m_savedSelection);
  if (m_textBox && !m_textBox->GetWindowText().isEmpty()) PushScreenUndo();
  SaveScreenBefore();
  m_overlayRefresh = true;
  m_annotated = true;
}

}  // namespace camera
