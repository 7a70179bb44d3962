// The capture window's set-up, painting, tint worker, restore-area handling, finishing,
// reset, saving, annotation, and its mouse, keyboard and menu handling.
#include "capture/capture_dlg.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include "capture/arrow_head.h"
#include "capture/capture_info_dlg.h"
#include "capture/capture_toolbar.h"
#include "capture/picture_file.h"
#include "capture/rect_util.h"
#include "capture/screen_bitmap.h"
#include "capture/sel_size_label.h"
#include "capture/text_entry_edit.h"
#include "port/ui/button.h"
#include "port/ui/message_box.h"
#include "storage/config.h"

using namespace Qt::StringLiterals;

namespace camera {

namespace {

constexpr UINT_PTR kStartTimer = 1;
constexpr UINT_PTR kSlideTimer = 2;
constexpr UINT kStartDelay = 100;
constexpr UINT kSlideStep = 1;
constexpr int kSlideDistance = 7;
constexpr QRgb kTint = qRgb(220, 220, 255);
// Out of 255, so the tint covers the screen at about 31%: black turns into roughly (69, 69, 80)
// and white into (244, 244, 255).
constexpr int kTintAlpha = 80;

}  // namespace

// The screen is held four times: m_picture collects the annotations and is what gets copied or
// saved, m_clean stays unpainted as the source for restoring, m_scratch is where a restored area
// is put together, and m_surface is what the window shows. The copies read m_picture, so it has to
// be declared before them in the class.
CCaptureDlg::CCaptureDlg(const QImage& screen)
    : CDialog(31, nullptr),
      m_picture(screen.convertToFormat(QImage::Format_RGB32)),
      m_clean(m_picture.copy()),
      m_scratch(m_picture.copy()),
      m_surface(m_picture.copy()),
      m_sizeLabel(std::make_unique<CSelSizeLabel>()),
      m_info(std::make_unique<CCaptureInfoDlg>()),
      m_toolbar(std::make_unique<CCaptureToolBarDlg>()) {
  m_templateSize = CSize(m_picture.width(), m_picture.height());
  m_templateStyle = WS_POPUP;
}

// The worker writes members through `this`, and destroying a thread that is still joinable ends
// the program, so the join comes first. The text box and the toolbar were created with this window
// as parent and go before it.
CCaptureDlg::~CCaptureDlg() {
  JoinTint();
  m_textBox.reset();
  m_toolbar.reset();
  DestroyWindow();
}

void CCaptureDlg::StartTint() {
  // The worker only reads its own reference to the clean screen and writes the tinted
  // picture, which the window uses only after the flag says it is done.
  m_tintWorker = std::thread([this, clean = m_clean] {
    QImage tinted = clean.copy();
    {
      // The inner scope ends the painter before the image is moved into m_tinted.
      QPainter painter(&tinted);
      painter.setOpacity(kTintAlpha / 255.0);
      painter.fillRect(tinted.rect(), QColor(kTint));
    }
    m_tinted = std::move(tinted);
    // Set last and with release order, so a thread that reads the flag as true with an acquire
    // load also sees the finished m_tinted.
    m_tintReady.store(true, std::memory_order_release);
  });
}

// Can be called repeatedly: after the first join the thread is no longer joinable. OkHandling and
// the destructor both depend on that.
void CCaptureDlg::JoinTint() {
  if (m_tintWorker.joinable()) m_tintWorker.join();
}

void CCaptureDlg::WaitForTint() { JoinTint(); }

BOOL CCaptureDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(DOR::LoadStringW(u"CameraTitle"_s));
  m_tracker.SetOwner(this);
  // Parked hidden at y = -1000 until OnTimer shows it and slides it in.
  if (m_info->CreateInfo(m_picture.width()))
    m_info->SetWindowPos(static_cast<const CWnd*>(nullptr), 10, -1000, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetTimer(kStartTimer, kStartDelay);
  m_tracker.SetNotifyWindow(m_hWnd);
  // Top-most before it shows: changing the flags of a shown window hides it.
  if (QWidget* window = Widget()) window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
  SetWindowPos(static_cast<const CWnd*>(nullptr), 0, 0, m_picture.width(), m_picture.height(),
               SWP_NOZORDER | SWP_SHOWWINDOW);
  if (m_toolTip.Create(this, TTS_ALWAYSTIP)) {
    m_toolTip.Activate(TRUE);
    m_toolTip.SetMaxTipWidth(163);
    // The tool's id is the count before the increment. Exit and OnRButtonUp get the same id back
    // by decrementing first: id n leaves the count at n + 1, and --m_toolTipCount yields n.
    m_toolTip.AddTool(this, DOR::LoadStringW(u"SelRectTip"_s), nullptr, UINT_PTR(m_toolTipCount));
    ++m_toolTipCount;
  }
  (void)m_sizeLabel->CreateLabel(this);
  if (m_toolbar->CreateToolBar(this)) m_toolbar->SetOwner(this);
  // Gives both before-shape copies valid content from the start, since RefreshOverlay reads
  // m_screenBefore even when no shape has been drawn yet.
  m_screenBefore = m_surface.copy();
  m_pictureBefore = m_picture.copy();
  m_textBox = std::make_unique<CTextEntryEdit>(this);
  // A box that cannot be created is dropped, and the capture goes on without text entry; this is
  // why the other methods test m_textBox for null.
  if (!m_textBox->CreateBox(this)) m_textBox.reset();
  m_textEditing = false;
  // A button of zero size that serves as a place to send the focus when the text box has to lose
  // it, in Finish and in FocusAwayFromTextBox.
  m_focusTarget = std::make_unique<CButton>();
  (void)m_focusTarget->Create(QString(), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 0, 0), this,
                              kFocusTargetId);
  StartTint();
  SetFocus();
  // FALSE tells the dialog that the focus was already set here; TRUE would let it move the focus
  // to a control of its own choice.
  return FALSE;
}

// The information window slides in from above the screen, 7 pixels a step.
void CCaptureDlg::OnTimer(UINT_PTR id) {
  // Without an information window there is nothing to slide, so whichever timer fired is stopped.
  if (!m_info->m_hWnd) {
    KillTimer(id);
    return;
  }
  if (id == kStartTimer) {
    KillTimer(kStartTimer);
    CRect own;
    m_info->GetWindowRect(&own);
    // Starts just above the top edge. The start tick then runs on into the sliding block below, so
    // the first position is set before the window is shown again by the slide timer.
    m_slideY = -own.Height();
    m_info->ShowWindow(SW_SHOWNOACTIVATE);
    SetTimer(kSlideTimer, kSlideStep);
  }
  if (id == kSlideTimer || id == kStartTimer) {
    m_info->SetWindowPos(static_cast<const CWnd*>(nullptr), 10, m_slideY, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_slideY += kSlideDistance;
    // The value tested is the next position, so the window does not pass y = 10. One that is 100
    // pixels high starts at -100 and comes to rest at 5, because the next step would be 12.
    if (m_slideY > 10) KillTimer(kSlideTimer);
  }
}

// Accepts a rectangle with swapped corners or parts off the screen, as a drag can produce, and
// puts it in order before clipping. Without a window it does nothing, so the images can be changed
// at any time.
void CCaptureDlg::SurfaceChanged(const CRect& area) {
  if (!m_hWnd) return;
  const CRect clipped = ClippedToScreen(Normalized(area), m_picture.width(), m_picture.height());
  InvalidateRect(&clipped, FALSE);
}

void CCaptureDlg::TrackerDrew(const CRect& area) { SurfaceChanged(area); }

void CCaptureDlg::CopyToSurface(const QImage& source, const CRect& area) {
  if (area.IsRectEmpty() || source.isNull()) return;
  QPainter painter(&m_surface);
  // Source mode replaces the pixels instead of blending them. The same rectangle is used on both
  // sides, which works because all the screen images share one size and origin.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(ToQRect(area), source, ToQRect(area));
  painter.end();
  SurfaceChanged(area);
}

// The tracker is about to change what it drew: the area goes back to the clean screen, and
// a selection being dragged out shows tinted once the worker is done.
void CCaptureDlg::OnRestoreArea(const CRect& area, const CRect* newRect) {
  m_rubberBand = newRect ? *newRect : CRect();
  {
    QPainter painter(&m_scratch);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(ToQRect(area), m_clean, ToQRect(area));
    // The tint goes over the clean pixels just restored, so its order matters. Until the worker
    // has finished, the band shows untinted and the drag does not wait.
    if (TintReady() && !m_rubberBand.IsRectEmpty()) {
      CRect inner = m_rubberBand;
      // Keeps the outermost pixel of the band untinted: a band from x = 100 to 200 is tinted from
      // 101 to 199.
      inner.DeflateRect(1, 1);
      painter.drawImage(ToQRect(inner), m_tinted, ToQRect(inner));
      m_rubberBand = CRect();
    }
  }
  // The smallest box around the old area and the new rectangle, so that one copy refreshes both on
  // the surface. With no new rectangle it is just the old area.
  CRect box = area;
  if (newRect) {
    box.left = std::min(box.left, newRect->left);
    box.top = std::min(box.top, newRect->top);
    box.right = std::max(box.right, newRect->right);
    box.bottom = std::max(box.bottom, newRect->bottom);
  }
  CopyToSurface(m_scratch, box);
  // The working picture goes back to the clean screen as well, which would wipe annotations lying
  // in the area. The mouse and arrow-key handlers therefore must not move or resize the selection
  // while m_annotated is set.
  QPainter picture(&m_picture);
  picture.setCompositionMode(QPainter::CompositionMode_Source);
  picture.drawImage(ToQRect(area), m_clean, ToQRect(area));
}

// Rebuilds the surface in layers: the working picture, the tracker's drawing over it, then the
// selection area from m_screenBefore. The last layer is applied if the flag is still set after the
// tracker has drawn.
void CCaptureDlg::RefreshOverlay() {
  m_overlayRefresh = true;
  m_surface = m_picture.copy();
  if (m_tracker.Drawn()) m_tracker.Draw(m_surface);
  if (m_overlayRefresh) {
    QPainter painter(&m_surface);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(ToQRect(m_savedSelection), m_screenBefore, ToQRect(m_savedSelection));
    m_overlayRefresh = false;
  }
  if (m_hWnd) Invalidate(FALSE);
}

void CCaptureDlg::RepaintTextBox() {
  if (m_textBox && m_textEditing) {
    m_textBox->MarkForRepaint();
    m_textBox->Invalidate(TRUE);
  }
}

void CCaptureDlg::ShowError(const QString& key) {
  (void)::MessageBox(m_hWnd, DOR::LoadStringW(key), QString(), MB_OK | MB_ICONERROR);
}

// The common end of a capture. The toolbar, its options panel and the information window are
// windows of their own, so they are hidden before the dialog ends.
void CCaptureDlg::EndCapture(int result) {
  HideToolBar();
  if (m_info->m_hWnd) m_info->ShowWindow(SW_HIDE);
  EndDialog(result);
}

// Enter, a double click or Finish: the selection, clipped to the screen, goes to the
// clipboard. A copy the clipboard refuses is reported and the capture stays open.
void CCaptureDlg::OkHandling() {
  if (!m_tracker.Drawn()) return;
  POINT cursor{};
  GetCursorPos(&cursor);
  ScreenToClient(&cursor);
  const int hit = m_tracker.HitTest(cursor.x, cursor.y);
  // Enter and a double click count only while the cursor is on the selection. Finish sets
  // m_copyRequested to pass this test, since its command can come while the cursor is elsewhere.
  if (hit != kHitHandle && hit != kHitInside && hit != kHitEdge && !m_copyRequested) return;
  // Used up by this attempt, so that after a refused copy a later Enter is tested against the
  // cursor again.
  m_copyRequested = false;
  const CRect selection = ClippedToScreen(m_tracker.Rect(), m_picture.width(), m_picture.height());
  // Taken from m_picture, not m_surface, because the surface also carries the tracker's drawing.
  const CScreenBitmap copy(m_picture, selection.left, selection.top, selection.Width(), selection.Height());
  if (!copy.CopyToClipboard()) {
    ShowError(u"CameraCopyFailed"_s);
    return;
  }
  m_tracker.SetEraseOnReset(false);
  m_tracker.Reset();
  if (m_textBox) m_textBox->ClearBounds();
  // The worker assigns m_tinted, so it must be done before the images are released; a late write
  // would race with the next line. m_surface and m_picture are kept, as the window still uses them
  // for painting and for its size.
  JoinTint();
  m_clean = m_scratch = m_tinted = m_screenBefore = m_pictureBefore = QImage();
  ClearUndo();
  EndCapture(IDOK);
}

void CCaptureDlg::OnOK() {
  if (m_sizeLabel->m_hWnd) m_sizeLabel->ShowWindow(SW_HIDE);
  OkHandling();
}

void CCaptureDlg::OnCancel() { EndCapture(IDCANCEL); }

void CCaptureDlg::Finish() {
  if (m_sizeLabel->m_hWnd) m_sizeLabel->ShowWindow(SW_HIDE);
  // The order counts: the flag lets OkHandling pass its cursor test, and the focus leaves the text
  // box before the copy is made, so that whatever the box does on losing it can still reach the
  // picture.
  m_copyRequested = true;
  if (m_textEditing && m_focusTarget && m_focusTarget->m_hWnd) m_focusTarget->SetFocus();
  OkHandling();
}

// Besides emptying both stacks this clears m_annotated, which lets the selection be moved and
// resized again.
void CCaptureDlg::ClearUndo() {
  m_screenUndo.clear();
  m_pictureUndo.clear();
  m_screenUndoCount = 0;
  m_annotated = false;
}

void CCaptureDlg::Exit() {
  m_toolTip.Activate(TRUE);
  if (m_toolTipCount > 0) m_toolTip.DelTool(this, UINT_PTR(--m_toolTipCount));
  ClearUndo();
  EndCapture(IDCANCEL);
  m_info->SetStage(CCaptureInfoDlg::kNoSelection);
}

void CCaptureDlg::Reset() {
  m_toolTip.Activate(TRUE);
  if (m_tracker.Drawn()) {
    m_tracker.Reset();
    if (m_textBox) m_textBox->ClearBounds();
    HideToolBar();
    if (m_sizeLabel->m_hWnd) m_sizeLabel->ShowWindow(SW_HIDE);
    ClearUndo();
  }
  m_info->SetStage(CCaptureInfoDlg::kNoSelection);
  m_menuShown = false;
  // Replaced after the tracker's reset, so anything that reset restored or drew is overwritten.
  // This also runs with no selection, and then simply returns the window to the clean screen.
  m_surface = m_clean.copy();
  m_picture = m_clean.copy();
  if (m_hWnd) Invalidate(FALSE);
}

// The panel is hidden separately because it can be open without the toolbar, as PlaceOptionsPanel
// does when the toolbar is switched off.
void CCaptureDlg::HideToolBar() {
  m_toolbar->HideOptionsPanel();
  if (m_toolbar->m_hWnd) m_toolbar->ShowWindow(SW_HIDE);
}

void CCaptureDlg::OnSetCursor() {
  POINT cursor{};
  GetCursorPos(&cursor);
  ScreenToClient(&cursor);
  const std::uintptr_t trackerCursor = m_tracker.CursorAt(cursor.x, cursor.y);
  // Zero means the tracker has no cursor for this point, so the cross invites a new selection.
  if (trackerCursor == 0) {
    SetCursor(LoadCursor(nullptr, IDC_CROSS));
    return;
  }
  if (trackerCursor == IDC_SIZEALL) {
    // Inside the selection the cross stands for drawing. ShowMenu clears m_drawingEnabled while
    // its menu is open, and the move cursor appears instead.
    SetCursor(LoadCursor(nullptr, m_drawingEnabled ? IDC_CROSS : IDC_SIZEALL));
    return;
  }
  // With annotations present the selection cannot be resized, so no sizing cursor is set and the
  // current one stays.
  if (!m_annotated) SetCursor(LoadCursor(nullptr, trackerCursor));
}

// The selection without its outermost pixel on each side, as the file has always held it.
// The tracker lets go of the selection only after the file was written, so a failure leaves
// the capture as it was.
bool CCaptureDlg::SaveSelection() {
  if (!m_tracker.Drawn()) return false;
  CRect area = ClippedToScreen(m_tracker.Rect(), m_picture.width(), m_picture.height());
  // A selection from (10, 10) to (110, 60), 100 x 50 pixels, is written as 98 x 48 starting at
  // (11, 11).
  area.DeflateRect(1, 1);
  // A selection one pixel wide deflates to a width of -1, which is raised to 0 here; the same goes
  // for the height.
  const CScreenBitmap cut(m_picture, area.left, area.top, std::max<LONG>(area.Width(), 0),
                          std::max<LONG>(area.Height(), 0));
  if (!WritePicture(cut.Image(), m_savePath, FormatForExtension(m_saveExtension))) return false;
  m_tracker.SetEraseOnReset(false);
  m_tracker.Reset();
  if (m_textBox) m_textBox->ClearBounds();
  return true;
}

void CCaptureDlg::SaveChosen(const QString& path) {
  m_savePath = path;
  const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
  const qsizetype dot = path.lastIndexOf(u'.');
  // A dot counts only after the last separator of either kind. "/a/shot.png" gives "png", while
  // "/a.b/shot" gives an empty extension because its dot belongs to the folder. With neither
  // character both positions are -1, which also gives an empty one.
  m_saveExtension = dot > slash ? path.mid(dot + 1) : QString();
  // A successful save ends with IDCANCEL, just as a cancelled capture does; IDOK goes with a copy
  // on the clipboard.
  if (SaveSelection())
    OnCancel();
  else
    ShowError(u"CameraSaveFailed"_s);
}

const CBrush* CCaptureDlg::OnCtlColor(CDC* dc, CWnd* control, UINT kind) {
  if (control && control->GetDlgCtrlID() == int(kSizeLabelId)) {
    dc->SetTextColor(RGB(255, 255, 255));
    dc->SetBkColor(RGB(0, 0, 0));
    return &m_blackBrush;
  }
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(RGB(20, 20, 20));
  return CDialog::OnCtlColor(dc, control, kind);
}

// Messages that `break` go on to the base class after being handled here, as the left button and
// mouse moves do; those that `return` stop here.
LRESULT CCaptureDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Decoded for every message, but meaningful only for those that carry a mouse position in
  // lParam.
  const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  switch (message) {
    // All of the window's own painting happens here, from the complete image in m_surface;
    // WM_PAINT adds nothing. A change to the surface therefore shows only after its area has been
    // invalidated.
    case WM_ERASEBKGND: {
      auto* dc = reinterpret_cast<CDC*>(wParam);
      dc->DrawImage(CRect(0, 0, m_surface.width(), m_surface.height()), m_surface);
      return TRUE;
    }
    case WM_PAINT:
      return 0;
    case WM_LBUTTONDOWN:
      OnLButtonDown(point);
      break;
    case WM_MOUSEMOVE:
      OnMouseMove(point, (wParam & MK_LBUTTON) != 0);
      break;
    case WM_LBUTTONUP:
      OnLButtonUp(point);
      break;
    case WM_LBUTTONDBLCLK:
      OnOK();
      break;
    case WM_RBUTTONDOWN:
      return 0;
    case WM_RBUTTONUP:
      OnRButtonUp(point);
      return 0;
    case WM_SETCURSOR:
      OnSetCursor();
      return TRUE;
    case WM_TIMER:
      OnTimer(UINT_PTR(wParam));
      return 0;
    case kRestoreAreaMessage:
      // Both parameters are addresses, and the second may be null. The message has to be sent, not
      // posted, so that the rectangles still exist while it is handled.
      OnRestoreArea(*reinterpret_cast<const RECT*>(wParam), reinterpret_cast<const CRect*>(lParam));
      return 1;
    default:
      break;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

// Annotation: shapes drawn step by step into the working picture and onto the surface, each
// side restored from its before-shape copy on every step; the two undo stacks; the text box
// and the commit of its text.
namespace {

void CopyArea(QImage& target, const QImage& source, const CRect& area) {
  if (area.IsRectEmpty() || source.isNull()) return;
  QPainter painter(&target);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(ToQRect(area), source, ToQRect(area));
}

}  // namespace

// Both points, and an arrow's head, must lie inside the selection.
bool CCaptureDlg::ShapeFits(CPoint current) const {
  const CRect& selection = m_tracker.Rect();
  // PtInRect leaves out the right and bottom edges, so in a selection from 0 to 100 a point at x =
  // 99 fits and one at 100 does not.
  if (!selection.PtInRect(m_shapeStart) || !selection.PtInRect(current)) return false;
  if (m_drawTool != kArrowTool) return true;
  const auto head = ArrowHead(m_shapeStart, current);
  // An arrow of zero length has no head and so does not fit, which keeps a click without movement
  // from starting an arrow or adding an undo step.
  return head && selection.PtInRect(head->barb1) && selection.PtInRect(head->barb2);
}

void CCaptureDlg::PaintShape(QImage& target) const {
  const QColor colour = ToQColor(m_toolbar->GetCurrentColour());
  QPainter painter(&target);
  painter.setPen(QPen(colour, 1));
  painter.setBrush(Qt::NoBrush);
  const CRect box = Normalized(CRect(m_shapeStart.x, m_shapeStart.y, m_shapeCurrent.x, m_shapeCurrent.y));
  switch (m_drawTool) {
    case kRectangleTool:
      // A one-pixel pen covers one pixel more than the width given to Qt. A box from 10 to 20 is
      // passed as width 9 and covers the pixels 10 to 19, staying inside the box.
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
        // The brush is set after the line is drawn, so that the head is filled in the line's
        // colour.
        painter.setBrush(colour);
        painter.drawPolygon(triangle, 3);
      }
      break;
    default:
      break;
  }
}

void CCaptureDlg::DrawShapeOnPicture() {
  m_savedSelection = m_tracker.Rect();
  // Relies on the numeric order of the tools: kEllipseTool must lie between these two values for
  // an ellipse to reach the picture.
  if (m_drawTool < kArrowTool || m_drawTool > kRectangleTool) return;
  m_shapeCurrent.x = std::max<LONG>(std::min<LONG>(m_shapeCurrent.x, m_picture.width()), 0);
  m_shapeCurrent.y = std::max<LONG>(std::min<LONG>(m_shapeCurrent.y, m_picture.height()), 0);
  // A step that does not fit is skipped without restoring anything, so the last shape that did fit
  // stays drawn.
  if (!ShapeFits(m_shapeCurrent)) return;
  // The first step of a drag keeps the picture as it was and pushes that one copy for undo. Later
  // steps put it back before drawing, so a drag leaves one shape and one undo entry. OnLButtonUp
  // clears the flag to start afresh.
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
  m_savedSelection = m_tracker.Rect();
  if (m_drawTool == kNoTool) return;
  m_shapeCurrent.x = std::max<LONG>(std::min<LONG>(m_shapeCurrent.x, m_picture.width()), 0);
  m_shapeCurrent.y = std::max<LONG>(std::min<LONG>(m_shapeCurrent.y, m_picture.height()), 0);
  if (!ShapeFits(m_shapeCurrent)) return;
  // The text frame is a guide for placing the box, not an annotation: it adds no undo entry and
  // does not set m_annotated. Both before-copies are taken at its first step, ready for the text
  // that may follow.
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
  // From here on the selection is locked against moving and resizing, until undo takes back the
  // last shape or ClearUndo runs.
  m_annotated = true;
}

void CCaptureDlg::SaveScreenBefore() { m_screenBefore = m_surface.copy(); }

void CCaptureDlg::SavePictureBefore() { m_pictureBefore = m_picture.copy(); }

// Restoring the selection's area is enough, because ShapeFits keeps shapes inside it. Callers must
// have set m_savedSelection first.
void CCaptureDlg::RestoreScreenArea() {
  CopyArea(m_surface, m_screenBefore, m_savedSelection);
  SurfaceChanged(m_savedSelection);
}

void CCaptureDlg::RestorePictureArea() { CopyArea(m_picture, m_pictureBefore, m_savedSelection); }

// Pushes the before-copy, so SaveScreenBefore has to come first for a new shape. The count is kept
// beside the stack so that UndoScreen can tell when the last shape is gone.
void CCaptureDlg::PushScreenUndo() {
  m_screenUndo.Push(m_screenBefore);
  ++m_screenUndoCount;
}

void CCaptureDlg::PushPictureUndo() { m_pictureUndo.Push(m_pictureBefore); }

void CCaptureDlg::UndoScreen() {
  // With no shape left, undo gives up the selection itself through Reset, closing an open text box
  // first.
  if (m_screenUndoCount == 0) {
    if (m_textBox && m_textBox->IsWindowVisible()) {
      m_textBox->ShowWindow(SW_HIDE);
      m_textEditing = false;
    }
    Reset();
  }
  const auto before = m_screenUndo.Pop();
  if (!before) return;
  m_screenBefore = *before;
  RestoreScreenArea();
  // With two shapes the first undo leaves the count at 1 and the selection locked; the second
  // brings it to 0 and unlocks it.
  if (m_screenUndoCount > 0 && --m_screenUndoCount == 0) m_annotated = false;
}

// The counterpart of UndoScreen for the picture that gets copied or saved. The two have to be used
// together, or the result would differ from what the window shows.
void CCaptureDlg::UndoPicture() {
  const auto before = m_pictureUndo.Pop();
  if (!before) return;
  m_pictureBefore = *before;
  RestorePictureArea();
}

void CCaptureDlg::PlaceTextBox() {
  const CSize size = m_toolbar->Panel().GetTextBoxSize();
  // The frame is widened to the panel's minimum size but not shrunk: with a minimum width of 100,
  // a frame from x = 50 to 70 ends at 150, and one from 50 to 300 keeps its size.
  m_textFrame.right = std::max<LONG>(m_textFrame.right, m_textFrame.left + size.cx);
  m_textFrame.bottom = std::max<LONG>(m_textFrame.bottom, m_textFrame.top + size.cy);
  const CRect& selection = m_tracker.Rect();
  if (m_tracker.Drawn())
    m_textBox->SetBounds(selection.left, selection.top, selection.right, selection.bottom);
  else
    m_textBox->ClearBounds();
  // Needs the bounds set just above, and shifts the enlarged frame back within the selection. The
  // result is kept in m_textRect, where DrawText later puts the text.
  m_textFrame = KeptInside(m_textFrame, m_textBox->Bounds());
  m_textBox->MoveWindow(m_textFrame, TRUE);
  m_textRect = m_textFrame;
}

void CCaptureDlg::OpenTextBoxAtClick() {
  if (!m_tracker.Rect().PtInRect(m_textClick)) return;
  // An empty frame at the click; PlaceTextBox enlarges it to the minimum size.
  m_textFrame = CRect(m_textClick.x, m_textClick.y, m_textClick.x, m_textClick.y);
  if (!m_textBox) return;
  PlaceTextBox();
  // Taken before the box is shown, so that CommitText and ShowText have a state without the new
  // text to return to.
  SaveScreenBefore();
  SavePictureBefore();
  m_textBox->ShowWindow(SW_SHOW);
  m_textEditing = true;
  m_textBox->SetFocus();
}

void CCaptureDlg::OpenTextBoxOverFrame() {
  // Equal points mean a click without a drag, which OpenTextBoxAtClick deals with.
  if (m_shapeStart == m_shapeCurrent) return;
  if (!m_tracker.Rect().PtInRect(m_shapeStart) || !m_tracker.Rect().PtInRect(m_shapeCurrent)) return;
  // Takes the dashed frame off the surface before the box covers its place. No new before-copies
  // are needed, as DrawShapeOnScreen took them when the frame was first drawn.
  RestoreScreenArea();
  if (!m_textBox) return;
  PlaceTextBox();
  m_textBox->ShowWindow(SW_SHOW);
  m_textEditing = true;
  m_textBox->SetFocus();
}

// Wraps the text into the rectangle the box occupied. Both CommitText and ShowText come through
// here, so the picture and the window get the same font, colour and position.
void CCaptureDlg::DrawText(QImage& target) {
  if (!m_textBox) return;
  CFont font;
  font.CreateFont(m_toolbar->Panel().GetFontHeight(), 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, QString());
  QPainter painter(&target);
  painter.setFont(font.GetQFont());
  painter.setPen(ToQColor(m_toolbar->GetCurrentColour()));
  painter.drawText(ToQRect(m_textRect), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, m_textBox->GetWindowText());
}

void CCaptureDlg::CommitText() {
  RestorePictureArea();
  DrawText(m_picture);
  // Pushed while m_pictureBefore still holds the state without the text; saving first would make
  // undo bring the text back. Empty text adds no undo step. The save that follows makes the text
  // part of the base for the next shape.
  if (m_textBox && !m_textBox->GetWindowText().isEmpty()) PushPictureUndo();
  SavePictureBefore();
}

void CCaptureDlg::ShowText() {
  // The same sequence as CommitText, on the surface: restore, draw, push the old state, then take
  // the new one as the base.
  RestoreScreenArea();
  DrawText(m_surface);
  SurfaceChanged(m_savedSelection);
  if (m_textBox && !m_textBox->GetWindowText().isEmpty()) PushScreenUndo();
  SaveScreenBefore();
  m_overlayRefresh = true;
  m_annotated = true;
}

// The capture window's mouse, keyboard and menu handling, and the placement of the toolbar,
// its options panel and the size label beside the selection.
namespace {

struct MenuEntry {
  UINT id;
  // Null for the toolbar entry, whose text depends on whether the toolbar is switched on; ShowMenu
  // picks it.
  const char16_t* key;
  bool separatorAfter;
};
constexpr MenuEntry kMenu[] = {{kMenuRectangle, u"PopMenuRectangle", false},
                               {kMenuEllipse, u"PopMenuCircle", false},
                               {kMenuText, u"PopMenuText", false},
                               {kMenuArrow, u"PopMenuArrow", false},
                               {kMenuUndo, u"PopMenuUndo", true},
                               {kMenuReset, u"PopMenuReset", false},
                               {kMenuCopy, u"PopMenuCopy", false},
                               {kMenuSave, u"PopMenuSave", true},
                               {kMenuToolBar, nullptr, false},
                               {kMenuExit, u"PopMenuExit", false}};

}  // namespace

void CCaptureDlg::FocusAwayFromTextBox(CPoint point) {
  if (!m_textBox || !m_textBox->IsWindowVisible()) return;
  CRect box;
  m_textBox->GetWindowRect(&box);
  // The window rectangle is in screen coordinates and the click in client ones, so the box is
  // converted before the test. A click inside the box leaves the focus there.
  ScreenToClient(&box);
  if (!box.PtInRect(point) && m_focusTarget && m_focusTarget->m_hWnd) m_focusTarget->SetFocus();
}

void CCaptureDlg::OnLButtonDown(CPoint point) {
  m_toolTip.Activate(FALSE);
  if (m_drawTool != kNoTool) m_shapeStart = point;
  if (m_drawTool == kTextTool) m_textClick = point;
  if (m_menuShown) m_menuShown = false;
  FocusAwayFromTextBox(point);
  if (!m_tracker.Drawn()) {
    m_info->SetStage(CCaptureInfoDlg::kSelecting);
    m_tracker.Reset();
    if (m_textBox) m_textBox->ClearBounds();
    m_tracker.BeginResize(point.x, point.y);
    // Captures the mouse so that the drag goes on when the pointer leaves the window or crosses
    // another one.
    SetCapture();
    UpdateSizeLabel();
    PlaceSizeLabel(m_tracker.Anchor().x, m_tracker.Anchor().y);
    m_sizeLabel->ShowWindow(SW_SHOWNOACTIVATE);
    return;
  }
  if (m_annotated) return;
  const int hit = m_tracker.HitTest(point.x, point.y);
  if (hit == kHitInside) {
    // With a drawing tool chosen, a press inside the selection starts no move; OnMouseMove draws
    // the shape instead, from the m_shapeStart set above.
    if (m_drawTool == kNoTool) {
      m_tracker.BeginMove(point.x, point.y);
      SetCapture();
    }
  } else if (hit == kHitHandle || hit == kHitEdge) {
    m_tracker.BeginResize(point.x, point.y);
    SetCapture();
    UpdateSizeLabel();
    PlaceSizeLabel(m_tracker.Anchor().x, m_tracker.Anchor().y);
    m_sizeLabel->ShowWindow(SW_SHOWNOACTIVATE);
  }
}

void CCaptureDlg::OnMouseMove(CPoint point, bool leftDown) {
  if (point.x != m_lastPointer.x || point.y != m_lastPointer.y) m_lastPointer = point;
  // The pointer can be outside the image, where reading a pixel is not valid, hence the test. The
  // colour comes from the surface, so it includes the tint and anything drawn.
  if (m_surface.valid(point.x, point.y)) m_info->SetColour(FromQColor(QColor(m_surface.pixel(point.x, point.y))));
  if (m_tracker.Resizing() && !m_annotated) {
    m_rubberBand = Normalized(CRect(m_tracker.Anchor().x, m_tracker.Anchor().y, point.x, point.y));
    if (m_toolbar->m_hWnd && m_toolbar->IsWindowVisible()) HideToolBar();
    m_tracker.SetIncludeRect(true);
    m_tracker.ResizeTo(point.x, point.y);
    m_tracker.SetIncludeRect(false);
    UpdateSizeLabel();
    // A drag from a screen corner keeps the label in that corner.
    const CPoint anchor = m_tracker.Anchor();
    const LONG w = m_picture.width() - 1, h = m_picture.height() - 1;
    if ((anchor.x == 0 || anchor.x == w) && (anchor.y == 0 || anchor.y == h))
      PlaceSizeLabel(anchor.x, anchor.y);
    else
      PlaceSizeLabel(m_tracker.Rect().left, m_tracker.Rect().top);
  } else if (m_tracker.Moving() && !m_annotated) {
    m_tracker.MoveTo(point.x, point.y);
    m_sizeLabel->ShowWindow(SW_HIDE);
    if (m_toolbar->m_hWnd && m_toolbar->IsWindowVisible()) PlaceToolBar(true);
  }
  if (m_info->m_hWnd) {
    CPoint screen = point;
    ClientToScreen(&screen);
    m_info->JumpCorner(screen);
  }
  // Each move redraws the shape twice, into the picture and onto the surface. The check for a
  // selected tool is left to the two methods.
  if (leftDown && m_tracker.Drawn() && m_tracker.HitTest(point.x, point.y) == kHitInside) {
    m_shapeCurrent = point;
    DrawShapeOnPicture();
    DrawShapeOnScreen();
    if (m_drawTool == kTextTool) m_textClickToggle = false;
  }
}

void CCaptureDlg::OnLButtonUp(CPoint point) {
  if (m_tracker.Resizing() && !m_annotated) {
    m_info->SetStage(CCaptureInfoDlg::kSelected);
    m_tracker.ResizeTo(point.x, point.y);
    m_tracker.EndResize(TRUE);
    m_sizeLabel->ShowWindow(SW_HIDE);
    PlaceToolBar(true);
  } else if (m_tracker.Moving() && !m_annotated) {
    m_tracker.EndMove(TRUE);
    m_sizeLabel->ShowWindow(SW_HIDE);
  }
  if (m_tracker.Drawn()) {
    if (m_drawTool == kTextTool) {
      // Clicks with the text tool alternate: one opens a box, the next just sets the flag again,
      // so the click that leaves a box does not open another. A drag clears the flag in
      // OnMouseMove, leaving the box to OpenTextBoxOverFrame.
      if (m_textClickToggle) {
        OpenTextBoxAtClick();
        m_textClickToggle = false;
      } else {
        m_textClickToggle = true;
      }
    } else if (!m_textClickToggle) {
      m_textClickToggle = true;
    }
    // Set before OpenTextBoxOverFrame, which restores this area of the surface.
    m_savedSelection = m_tracker.Rect();
    if (m_drawTool == kTextTool) OpenTextBoxOverFrame();
  }
  // Ends the current shape, so the next drag takes new before-copies and its own undo entries.
  m_screenShapeDrawing = false;
  m_pictureShapeDrawing = false;
}

void CCaptureDlg::OnRButtonUp(CPoint point) {
  m_toolTip.Activate(TRUE);
  FocusAwayFromTextBox(point);
  // Three outcomes: inside the selection the menu opens, outside it the selection is dropped, and
  // with no selection the capture is cancelled.
  if (m_tracker.Drawn() && m_tracker.Rect().PtInRect(point)) {
    m_menuShown = true;
    ShowMenu();
    return;
  }
  if (m_tracker.Drawn()) {
    m_menuShown = false;
    Reset();
  } else {
    m_toolTip.Activate(TRUE);
    if (m_toolTipCount > 0) m_toolTip.DelTool(this, UINT_PTR(--m_toolTipCount));
    ClearUndo();
    EndCapture(IDCANCEL);
  }
  m_info->SetStage(CCaptureInfoDlg::kNoSelection);
}

void CCaptureDlg::ShowMenu() {
  m_menu.DestroyMenu();
  if (!m_menu.CreatePopupMenu()) return;
  for (const MenuEntry& entry : kMenu) {
    const QString text = entry.key ? DOR::LoadStringW(QString::fromUtf16(entry.key))
                                   : DOR::LoadStringW(m_toolBarEnabled ? u"PopMenuHideTB"_s : u"PopMenuShowTB"_s);
    m_menu.AppendMenu(MF_STRING, entry.id, text);
    if (entry.separatorAfter) m_menu.AppendMenu(MF_SEPARATOR);
  }
  const bool drawing = m_drawingEnabled;
  // Off while the menu is open, which changes the cursor OnSetCursor chooses inside the selection;
  // the former value is put back afterwards.
  m_drawingEnabled = false;
  POINT cursor{};
  GetCursorPos(&cursor);
  (void)m_menu.TrackPopupMenu(0, cursor.x, cursor.y, this);
  m_drawingEnabled = drawing;
  m_menu.DestroyMenu();
}

void CCaptureDlg::ToolCommand(UINT command) {
  m_toolbar->SetCurrentTool(-1);
  m_toolbar->OnToolCommand(command);
  const bool tool = command >= kToolRectangle && command <= kToolArrow;
  // With the toolbar switched off, a drawing tool still needs its options, so the panel is placed
  // by the selection on its own. The range test needs the tool commands to be numbered in
  // sequence.
  if (tool && !m_toolBarEnabled) PlaceOptionsPanel();
}

void CCaptureDlg::OnMenuCommand(UINT id) {
  if (id != kMenuToolBar) m_menuShown = false;
  switch (id) {
    case kMenuRectangle:
      ToolCommand(kToolRectangle);
      break;
    case kMenuEllipse:
      ToolCommand(kToolEllipse);
      break;
    case kMenuText:
      m_overlayRefresh = true;
      ToolCommand(kToolText);
      break;
    case kMenuArrow:
      ToolCommand(kToolArrow);
      break;
    case kMenuUndo:
      ToolCommand(kToolUndo);
      break;
    case kMenuReset:
      Reset();
      break;
    case kMenuCopy:
      Finish();
      break;
    case kMenuSave:
      ToolCommand(kToolSave);
      break;
    case kMenuToolBar:
      if (m_toolBarEnabled) {
        HideToolBar();
        m_toolBarEnabled = false;
      } else {
        // Set before the call, because PlaceToolBar returns at once while the toolbar is switched
        // off.
        m_toolBarEnabled = true;
        PlaceToolBar(true);
      }
      break;
    case kMenuExit:
      Exit();
      break;
    default:
      break;
  }
}

BOOL CCaptureDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  // Relies on all the menu ids lying between these two; other commands go to the dialog.
  if (id >= kMenuRectangle && id <= kMenuExit) {
    OnMenuCommand(id);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CCaptureDlg::DropSelection() {
  HideToolBar();
  m_tracker.Reset();
  if (m_textBox) m_textBox->ClearBounds();
  m_info->SetStage(CCaptureInfoDlg::kNoSelection);
  m_sizeLabel->ShowWindow(SW_HIDE);
  ClearUndo();
}

// Keys while a selection exists; false leaves the key to the dialog.
bool CCaptureDlg::OnKeyDown(UINT key) {
  if (!m_tracker.Drawn()) return false;
  switch (key) {
    case VK_RETURN:
      // While text is being typed, Enter, the arrows and Delete are left to the dialog and the
      // text box; Escape still ends the capture.
      if (m_textEditing) return false;
      OnOK();
      return true;
    case VK_ESCAPE:
      OnCancel();
      return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      if (m_annotated || m_textEditing) return false;
      Nudge(key == VK_LEFT ? -1 : key == VK_RIGHT ? 1 : 0, key == VK_UP ? -1 : key == VK_DOWN ? 1 : 0);
      return true;
    case VK_DELETE:
      if (m_textEditing) return false;
      DropSelection();
      return true;
    default:
      return false;
  }
}

BOOL CCaptureDlg::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && OnKeyDown(UINT(msg->wParam))) return TRUE;
  return CDialog::PreTranslateMessage(msg);
}

void CCaptureDlg::Nudge(int dx, int dy) {
  m_tracker.MoveBy(dx, dy);
  UpdateSizeLabel();
  PlaceSizeLabel(m_tracker.Rect().left + dx, m_tracker.Rect().top + dy);
  // The selection has moved, so whichever is showing follows it: the toolbar, or the panel on its
  // own. Passing false keeps the chosen tool.
  if (m_toolbar->m_hWnd && m_toolbar->IsWindowVisible())
    PlaceToolBar(false);
  else if (m_toolbar->PanelShown())
    PlaceOptionsPanel();
}

void CCaptureDlg::PlaceToolBar(bool resetTool) {
  if (!m_toolBarEnabled || !m_toolbar->m_hWnd) return;
  const CPoint bottomRight = m_tracker.HandlePoint(4);
  const CPoint topRight = m_tracker.HandlePoint(2);
  const int screenWidth = m_picture.width(), screenHeight = m_picture.height();
  const bool panel = m_toolbar->PanelShown();
  // The space needed below is 37 pixels, or 71 with the options panel. On a screen 1080 high, a
  // selection ending at y = 1042 still fits without the panel, and one at 1043 sends the toolbar
  // above.
  const bool fitsBelow = bottomRight.y + (panel ? 71 : 37) <= screenHeight - 1;
  int x = 0, y = 0;
  if (fitsBelow) {
    x = bottomRight.x - 181;
    y = bottomRight.y + 5;
    m_toolbar->SetPlacedAbove(false);
  } else {
    x = topRight.x - 181;
    y = topRight.y - (panel ? 67 : 33);
    m_toolbar->SetPlacedAbove(!panel);
  }
  // A selection with its right edge at 150 gives x = -31, which becomes 5.
  if (x <= 0) x = 5;
  const bool textPanel = panel && m_toolbar->Panel().TextMode();
  if (x >= screenWidth - (textPanel ? 246 : 183)) x = screenWidth - 188;
  m_toolbar->SetWindowPos(static_cast<const CWnd*>(nullptr), x, y, 0, 0,
                          SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  // A newly placed toolbar starts with no tool chosen; a nudge keeps the tool.
  if (resetTool) {
    m_toolbar->SetCurrentTool(-1);
    SetDrawingTool(kNoTool, false);
  }
  if (panel) m_toolbar->ShowOptionsPanel(resetTool);
  m_toolbar->Invalidate(FALSE);
}

void CCaptureDlg::PlaceOptionsPanel() {
  const CPoint bottomRight = m_tracker.HandlePoint(4);
  const CPoint topRight = m_tracker.HandlePoint(2);
  const int screenWidth = m_picture.width();
  CPoint at = bottomRight.y + 37 > m_picture.height() - 1 ? CPoint(topRight.x - 162, topRight.y - 37)
                                                          : CPoint(bottomRight.x - 162, bottomRight.y + 5);
  m_toolbar->SetPlacedAbove(false);
  if (at.x <= 0) at.x = 5;
  if (m_toolbar->Panel().TextMode()) {
    // The panel is wider in text mode, hence two limits. On a screen 1920 wide, text mode moves x
    // = 1700 to 1669, while the narrower panel keeps it and is moved, to 1751, only from 1756 on.
    if (at.x >= screenWidth - 246) at.x = screenWidth - 251;
  } else if (at.x >= screenWidth - 164) {
    at.x = screenWidth - 169;
  }
  m_toolbar->ShowOptionsPanelAt(at.x, at.y);
  if (m_toolbar->m_hWnd) m_toolbar->Invalidate(FALSE);
}

void CCaptureDlg::UpdateSizeLabel() { m_sizeLabel->SetSizeText(m_tracker.GetSizeText()); }

// The label sits to the right of the point and above it, changing sides where it would leave the
// screen. A 60 x 20 label at (100, 100) goes to (103, 77); at (1900, 10) on a screen 1920 wide it
// goes to (1837, 13).
void CCaptureDlg::PlaceSizeLabel(int x, int y) {
  if (!m_sizeLabel->m_hWnd) return;
  CRect label;
  m_sizeLabel->GetWindowRect(&label);
  const int w = label.Width(), h = label.Height();
  const int left = x + 3 + w >= m_picture.width() ? x - w - 3 : x + 3;
  const int top = y - h - 3 <= 0 ? y + 3 : y - h - 3;
  m_sizeLabel->MoveWindow(left, top, w, h, TRUE);
}

}  // namespace camera
