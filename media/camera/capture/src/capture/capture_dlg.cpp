// The capture window's set-up, painting, tint worker, restore-area handling, finishing,
// reset and saving.
#include "capture/capture_dlg.h"

#include <QPainter>
#include <QWidget>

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
constexpr int kTintAlpha = 80;

}  // namespace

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
      QPainter painter(&tinted);
      painter.setOpacity(kTintAlpha / 255.0);
      painter.fillRect(tinted.rect(), QColor(kTint));
    }
    m_tinted = std::move(tinted);
    m_tintReady.store(true, std::memory_order_release);
  });
}

void CCaptureDlg::JoinTint() {
  if (m_tintWorker.joinable()) m_tintWorker.join();
}

void CCaptureDlg::waitForTint() { JoinTint(); }

BOOL CCaptureDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(DOR::LoadStringW(u"CameraTitle"_s));
  m_tracker.SetOwner(this);
  if (m_info->CreateInfo(m_picture.width()))
    m_info->SetWindowPos(static_cast<const CWnd*>(nullptr), 10, -1000, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetTimer(kStartTimer, kStartDelay);
  m_tracker.setNotifyWindow(m_hWnd);
  // Top-most before it shows: changing the flags of a shown window hides it.
  if (QWidget* window = widget()) window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
  SetWindowPos(static_cast<const CWnd*>(nullptr), 0, 0, m_picture.width(), m_picture.height(),
               SWP_NOZORDER | SWP_SHOWWINDOW);
  if (m_toolTip.Create(this, TTS_ALWAYSTIP)) {
    m_toolTip.Activate(TRUE);
    m_toolTip.SetMaxTipWidth(163);
    m_toolTip.AddTool(this, DOR::LoadStringW(u"SelRectTip"_s), nullptr, UINT_PTR(m_toolTipCount));
    ++m_toolTipCount;
  }
  (void)m_sizeLabel->CreateLabel(this);
  if (m_toolbar->CreateToolBar(this)) m_toolbar->SetOwner(this);
  m_screenBefore = m_surface.copy();
  m_pictureBefore = m_picture.copy();
  m_textBox = std::make_unique<CTextEntryEdit>(this);
  if (!m_textBox->CreateBox(this)) m_textBox.reset();
  m_textEditing = false;
  m_focusTarget = std::make_unique<CButton>();
  (void)m_focusTarget->Create(QString(), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 0, 0), this,
                              kFocusTargetId);
  StartTint();
  SetFocus();
  return FALSE;
}

// The information window slides in from above the screen, 7 pixels a step.
void CCaptureDlg::OnTimer(UINT_PTR id) {
  if (!m_info->m_hWnd) {
    KillTimer(id);
    return;
  }
  if (id == kStartTimer) {
    KillTimer(kStartTimer);
    CRect own;
    m_info->GetWindowRect(&own);
    m_slideY = -own.Height();
    m_info->ShowWindow(SW_SHOWNOACTIVATE);
    SetTimer(kSlideTimer, kSlideStep);
  }
  if (id == kSlideTimer || id == kStartTimer) {
    m_info->SetWindowPos(static_cast<const CWnd*>(nullptr), 10, m_slideY, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_slideY += kSlideDistance;
    if (m_slideY > 10) KillTimer(kSlideTimer);
  }
}

void CCaptureDlg::SurfaceChanged(const CRect& area) {
  if (!m_hWnd) return;
  const CRect clipped = ClippedToScreen(Normalized(area), m_picture.width(), m_picture.height());
  InvalidateRect(&clipped, FALSE);
}

void CCaptureDlg::trackerDrew(const CRect& area) { SurfaceChanged(area); }

void CCaptureDlg::CopyToSurface(const QImage& source, const CRect& area) {
  if (area.IsRectEmpty() || source.isNull()) return;
  QPainter painter(&m_surface);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(toQRect(area), source, toQRect(area));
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
    painter.drawImage(toQRect(area), m_clean, toQRect(area));
    if (tintReady() && !m_rubberBand.IsRectEmpty()) {
      CRect inner = m_rubberBand;
      inner.DeflateRect(1, 1);
      painter.drawImage(toQRect(inner), m_tinted, toQRect(inner));
      m_rubberBand = CRect();
    }
  }
  CRect box = area;
  if (newRect) {
    box.left = std::min(box.left, newRect->left);
    box.top = std::min(box.top, newRect->top);
    box.right = std::max(box.right, newRect->right);
    box.bottom = std::max(box.bottom, newRect->bottom);
  }
  CopyToSurface(m_scratch, box);
  QPainter picture(&m_picture);
  picture.setCompositionMode(QPainter::CompositionMode_Source);
  picture.drawImage(toQRect(area), m_clean, toQRect(area));
}

void CCaptureDlg::RefreshOverlay() {
  m_overlayRefresh = true;
  m_surface = m_picture.copy();
  if (m_tracker.drawn()) m_tracker.Draw(m_surface);
  if (m_overlayRefresh) {
    QPainter painter(&m_surface);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(toQRect(m_savedSelection), m_screenBefore, toQRect(m_savedSelection));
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

void CCaptureDlg::EndCapture(int result) {
  HideToolBar();
  if (m_info->m_hWnd) m_info->ShowWindow(SW_HIDE);
  EndDialog(result);
}

// Enter, a double click or Finish: the selection, clipped to the screen, goes to the
// clipboard. A copy the clipboard refuses is reported and the capture stays open.
void CCaptureDlg::OkHandling() {
  if (!m_tracker.drawn()) return;
  POINT cursor{};
  GetCursorPos(&cursor);
  ScreenToClient(&cursor);
  const int hit = m_tracker.HitTest(cursor.x, cursor.y);
  if (hit != kHitHandle && hit != kHitInside && hit != kHitEdge && !m_copyRequested) return;
  m_copyRequested = false;
  const CRect selection = ClippedToScreen(m_tracker.rect(), m_picture.width(), m_picture.height());
  const CScreenBitmap copy(m_picture, selection.left, selection.top, selection.Width(), selection.Height());
  if (!copy.CopyToClipboard()) {
    ShowError(u"CameraCopyFailed"_s);
    return;
  }
  m_tracker.setEraseOnReset(false);
  m_tracker.Reset();
  if (m_textBox) m_textBox->ClearBounds();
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
  m_copyRequested = true;
  if (m_textEditing && m_focusTarget && m_focusTarget->m_hWnd) m_focusTarget->SetFocus();
  OkHandling();
}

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
  if (m_tracker.drawn()) {
    m_tracker.Reset();
    if (m_textBox) m_textBox->ClearBounds();
    HideToolBar();
    if (m_sizeLabel->m_hWnd) m_sizeLabel->ShowWindow(SW_HIDE);
    ClearUndo();
  }
  m_info->SetStage(CCaptureInfoDlg::kNoSelection);
  m_menuShown = false;
  m_surface = m_clean.copy();
  m_picture = m_clean.copy();
  if (m_hWnd) Invalidate(FALSE);
}

void CCaptureDlg::HideToolBar() {
  m_toolbar->HideOptionsPanel();
  if (m_toolbar->m_hWnd) m_toolbar->ShowWindow(SW_HIDE);
}

void CCaptureDlg::OnSetCursor() {
  POINT cursor{};
  GetCursorPos(&cursor);
  ScreenToClient(&cursor);
  const std::uintptr_t trackerCursor = m_tracker.CursorAt(cursor.x, cursor.y);
  if (trackerCursor == 0) {
    SetCursor(LoadCursor(nullptr, IDC_CROSS));
    return;
  }
  if (trackerCursor == IDC_SIZEALL) {
    SetCursor(LoadCursor(nullptr, m_drawingEnabled ? IDC_CROSS : IDC_SIZEALL));
    return;
  }
  if (!m_annotated) SetCursor(LoadCursor(nullptr, trackerCursor));
}

// The selection without its outermost pixel on each side, as the file has always held it.
// The tracker lets go of the selection only after the file was written, so a failure leaves
// the capture as it was.
bool CCaptureDlg::SaveSelection() {
  if (!m_tracker.drawn()) return false;
  CRect area = ClippedToScreen(m_tracker.rect(), m_picture.width(), m_picture.height());
  area.DeflateRect(1, 1);
  const CScreenBitmap cut(m_picture, area.left, area.top, std::max<LONG>(area.Width(), 0),
                          std::max<LONG>(area.Height(), 0));
  if (!WritePicture(cut.image(), m_savePath, FormatForExtension(m_saveExtension))) return false;
  m_tracker.setEraseOnReset(false);
  m_tracker.Reset();
  if (m_textBox) m_textBox->ClearBounds();
  return true;
}

void CCaptureDlg::SaveChosen(const QString& path) {
  m_savePath = path;
  const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
  const qsizetype dot = path.lastIndexOf(u'.');
  m_saveExtension = dot > slash ? path.mid(dot + 1) : QString();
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

LRESULT CCaptureDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  switch (message) {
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
      OnRestoreArea(*reinterpret_cast<const RECT*>(wParam), reinterpret_cast<const CRect*>(lParam));
      return 1;
    default:
      break;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

}  // namespace camera
