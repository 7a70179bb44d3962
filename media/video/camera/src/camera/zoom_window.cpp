#include "camera/zoom_window.h"

#include <QPainter>
#include <QRect>
#include <QWidget>

#include "interfaces/fauxcam.h"
#include "picture/image_format.h"
#include "picture/picture_painter.h"
#include "port/ui/gdi.h"

namespace fauxcam {

CDlgVirtualZoom::CDlgVirtualZoom(IFauxcamMgr* manager) : CDialog(kTemplateId), m_manager(manager) {
  m_templateStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
  m_templateSize = SizeOf(m_mode);
}

CDlgVirtualZoom::~CDlgVirtualZoom() { DestroyWindow(); }

CSize CDlgVirtualZoom::SizeOf(int mode) { return mode == 1 ? CSize{400, 286} : CSize{510, 414}; }

BOOL CDlgVirtualZoom::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(QStringLiteral("视频窗口"));
  widget()->setMinimumSize(kMinimumSize.cx, kMinimumSize.cy);
  return TRUE;
}

void CDlgVirtualZoom::SetMode(int mode) {
  m_mode = mode;
  m_templateSize = SizeOf(mode);
  m_picture.clear();
  if (!m_hWnd) return;
  CRect window;
  GetWindowRect(&window);
  MoveWindow(window.left, window.top, m_templateSize.cx, m_templateSize.cy);
}

QRect CDlgVirtualZoom::PictureRect() const {
  RECT client{};
  GetClientRect(&client);
  return QRect(QPoint(client.left + 3, client.top + 35), QPoint(client.right - 4, client.bottom - 4));
}

void CDlgVirtualZoom::ReceiveImage(const BYTE* data, DWORD length) {
  std::vector<BYTE> picture;
  if (ReadReceivedImage({data, length}, m_mode, picture)) Show(std::move(picture));
}

void CDlgVirtualZoom::ShowLocalFrame(const BYTE* data, DWORD length) {
  if (length == PictureSizeOf(m_mode).Bytes()) Show({data, data + length});
}

void CDlgVirtualZoom::Show(std::vector<BYTE> picture) {
  m_picture = std::move(picture);
  Invalidate(FALSE);
  m_manager->OnRecordImage(m_mode, m_picture.data(), 0);
}

LRESULT CDlgVirtualZoom::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: {
      QPainter& painter = *reinterpret_cast<CDC*>(wParam)->painter();
      RECT client{};
      GetClientRect(&client);
      painter.fillRect(QRect(0, 0, client.right, client.bottom), VideoBackground());
      PaintPicture(painter, PictureRect(), m_picture, m_mode);
      return 1;
    }
    case WM_CLOSE:
      m_manager->CloseZoom();
      return 0;
    default:
      return CDialog::WindowProc(message, wParam, lParam);
  }
}

}  // namespace fauxcam
