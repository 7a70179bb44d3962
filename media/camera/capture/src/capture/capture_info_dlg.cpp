#include "capture/capture_info_dlg.h"

#include <QLinearGradient>
#include <QPainter>

#include "port/ui/gdi.h"
#include "port/wformat.h"
#include "shared/base_data.h"
#include "storage/config.h"

using namespace Qt::StringLiterals;

namespace camera {
namespace {

constexpr int kWidth = 170;
constexpr int kHeight = 155;

// The window's background picture: a blue panel with a lighter title band.
QImage InfoBackground() {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient gradient(0, 0, 0, kHeight);
  gradient.setColorAt(0, QColor(58, 104, 170));
  gradient.setColorAt(1, QColor(28, 58, 112));
  painter.fillRect(image.rect(), gradient);
  painter.fillRect(QRect(0, 0, kWidth, 28), QColor(214, 230, 250));
  painter.setPen(QColor(20, 40, 90));
  painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
  return image;
}

struct Tip {
  int stage;
  const char16_t* key;
  CRect rect;
};
constexpr Tip kTips[] = {{1, u"CameraTip1", {4, 55, 164, 83}},  {1, u"CameraTip2", {4, 88, 164, 116}},
                         {2, u"CameraTip3", {4, 55, 164, 83}},  {2, u"CameraTip4", {4, 77, 164, 105}},
                         {3, u"CameraTip5", {4, 55, 164, 83}},  {3, u"CameraTip6", {4, 88, 164, 116}},
                         {3, u"CameraTip7", {4, 121, 164, 149}}};

}  // namespace

CCaptureInfoDlg::CCaptureInfoDlg() {
  m_templateSize = CSize(kWidth, kHeight);
  m_templateStyle = WS_POPUP;
}

CCaptureInfoDlg::~CCaptureInfoDlg() { DestroyWindow(); }

BOOL CCaptureInfoDlg::CreateInfo(int screenWidth) {
  m_screenWidth = screenWidth;
  m_background = InfoBackground();
  return Create(39, nullptr);
}

BOOL CCaptureInfoDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowPos(static_cast<const CWnd*>(nullptr), 0, 0, m_background.width(), m_background.height(),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetStage(kNoSelection);
  SetColour(RGB(0, 0, 0));
  const int w = m_background.width(), h = m_background.height();
  m_leftCorner = CRect(10, 10, 10 + w, 10 + h);
  m_rightCorner = CRect(m_screenWidth - w - 10, 10, m_screenWidth - 10, 10 + h);
  return FALSE;
}

void CCaptureInfoDlg::SetStage(int stage) {
  m_stage = stage;
  if (m_hWnd) Invalidate(TRUE);
}

void CCaptureInfoDlg::SetColour(COLORREF colour) {
  if (colour == m_lastColour) return;
  m_lastColour = colour;
  m_colourText = port::FormatWideV(BaseData::Wide(DOR::LoadStringW(u"CurrentRGBValue"_s)), int(GetRValue(colour)),
                                   int(GetGValue(colour)), int(GetBValue(colour)));
  if (m_hWnd) InvalidateRect(&m_colourRect, TRUE);
}

void CCaptureInfoDlg::JumpCorner(CPoint screenPoint) {
  if (!m_hWnd) return;
  if (m_leftCorner.PtInRect(screenPoint))
    MoveWindow(m_rightCorner, TRUE);
  else if (m_rightCorner.PtInRect(screenPoint))
    MoveWindow(m_leftCorner, TRUE);
}

void CCaptureInfoDlg::Paint(CDC* dc) {
  CFont bold;
  bold.CreateFont(-12, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, QString());
  CFont plain;
  plain.CreateFont(-12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, QString());
  CFont* previousFont = dc->SelectObject(&bold);
  const int previousMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF previousColour = dc->SetTextColor(RGB(40, 75, 205));
  dc->DrawText(DOR::LoadStringW(u"CameraTitle"_s), CRect(38, 4, 138, 22), DT_SINGLELINE | DT_VCENTER);
  dc->SelectObject(&plain);
  dc->SetTextColor(RGB(255, 255, 255));
  dc->DrawText(m_colourText, m_colourRect, DT_SINGLELINE | DT_VCENTER);
  for (const Tip& tip : kTips)
    if (tip.stage == m_stage) dc->DrawText(DOR::LoadStringW(QString::fromUtf16(tip.key)), tip.rect, DT_WORDBREAK);
  dc->SetTextColor(previousColour);
  dc->SetBkMode(previousMode);
  dc->SelectObject(previousFont);
}

// Escape and Enter belong to the capture window.
BOOL CCaptureInfoDlg::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN)) {
    if (CWnd* parent = GetParent()) (void)parent->PostMessage(msg->message, msg->wParam, msg->lParam);
    return TRUE;
  }
  return CDialog::PreTranslateMessage(msg);
}

LRESULT CCaptureInfoDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: {
      auto* dc = reinterpret_cast<CDC*>(wParam);
      CRect client;
      GetClientRect(&client);
      if (m_background.isNull())
        dc->FillSolidRect(client, RGB(255, 255, 255));
      else
        dc->DrawImage(CRect(0, 0, m_background.width(), m_background.height()), m_background);
      return TRUE;
    }
    case WM_PAINT:
      Paint(reinterpret_cast<CDC*>(wParam));
      return 0;
    case WM_MOUSEMOVE: {
      CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      ClientToScreen(&point);
      JumpCorner(point);
      break;
    }
    default:
      break;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

}  // namespace camera
