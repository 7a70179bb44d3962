/*
 * Shows lecture pictures in a resizable window of its own with a row of four buttons. Received
 * images and local frames are checked against the mode's size, and Show then keeps the picture,
 * asks for a repaint and passes it to the manager for recording. Drawing happens in WindowProc
 * while the background is erased. Both ways of closing, the button and WM_CLOSE, post a call to
 * the manager, which destroys the window after the current message.
 */
#include "camera/zoom_window.h"

#include <QPainter>
#include <QRect>
#include <QWidget>

#include "interfaces/fauxcam.h"
#include "picture/image_format.h"
#include "picture/picture_painter.h"
#include "port/post_to_main.h"
#include "port/ui/after_base.h"
#include "port/ui/gdi.h"
#include "shared/path_util.h"

namespace fauxcam {
namespace {

// The three pictures of a button of the zoom window: normal, hover and pressed.
void SetButtonPictures(CButtonEx& button, const QString& name) {
  const QString base = PathUtil::GetSkinDir() + QStringLiteral("chat/teach/") + name;
  button.SetBitmaps(base + QStringLiteral("-n.bmp"), base + QStringLiteral("-h.bmp"), base + QStringLiteral("-d.bmp"));
}

}  // namespace

CDlgVirtualZoom::CDlgVirtualZoom(IFauxcamMgr* manager) : CDialog(kTemplateId), m_manager(manager) {
  m_templateStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
  // m_mode already has its initial 1 here, so a window created without SetMode starts at 400x286.
  m_templateSize = SizeOf(m_mode);
}

CDlgVirtualZoom::~CDlgVirtualZoom() { DestroyWindow(); }

CSize CDlgVirtualZoom::SizeOf(int mode) { return mode == 1 ? CSize{400, 286} : CSize{510, 414}; }

BOOL CDlgVirtualZoom::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(QStringLiteral("视频窗口"));
  Widget()->setMinimumSize(kMinimumSize.cx, kMinimumSize.cy);
  const struct {
    UINT id;
    const char16_t* pictures;
    const char16_t* tip;
  } buttons[] = {{kMinimiseButton, u"zoomdlgmin", u"最小化"},
                 {kCloseButton, u"zoomdlgclose", u"收起"},
                 {kRestoreButton, u"zoomdlgrestore", u"恢复默认大小"}};
  for (const auto& b : buttons) {
    // Button takes the id less kMinimiseButton as array index, so 9513 gives 2. The four ids have
    // to stay consecutive, starting with minimise.
    CButtonEx& button = Button(b.id);
    button.Create(QString(), WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 22, 22), this, b.id);
    SetButtonPictures(button, QString::fromUtf16(b.pictures));
    button.SetToolTip(QString::fromUtf16(b.tip));
  }
  // Made apart from the others because its pictures and tip depend on m_topmost and are set by
  // ShowTopmostButton.
  Button(kTopmostButton)
      .Create(QString(), WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 22, 22), this, kTopmostButton);
  ShowTopmostButton();
  LayOutButtons();
  return TRUE;
}

// CloseZoom destroys this window: it runs once the window's own message handling is over.
void CDlgVirtualZoom::CloseLater() {
  // The task captures the manager and not this window, since the window is destroyed during the
  // call.
  port::PostToMain(Widget(), [manager = m_manager](QWidget&) { manager->CloseZoom(); });
}

void CDlgVirtualZoom::ShowTopmostButton() {
  CButtonEx& button = Button(kTopmostButton);
  SetButtonPictures(button, m_topmost ? QStringLiteral("zoomnottopmost") : QStringLiteral("zoomtopmost"));
  button.SetToolTip(m_topmost ? QStringLiteral("取消置顶") : QStringLiteral("置顶"));
}

void CDlgVirtualZoom::ToggleTopmost() {
  m_topmost = !m_topmost;
  // The zeros for place and size are ignored because of the two flags; only the stacking order
  // changes.
  SetWindowPos(m_topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ShowTopmostButton();
}

// A row 5 pixels below the top, from the right: minimise 11 pixels in from the edge, then
// close, restore and topmost, each a little to the left of the one before.
void CDlgVirtualZoom::LayOutButtons() {
  // A size message can come while the window is being created, before there are buttons to place.
  if (!Button(kMinimiseButton).GetSafeHwnd()) return;
  RECT client{};
  GetClientRect(&client);
  CRect minimise;
  Button(kMinimiseButton).GetClientRect(&minimise);
  const int width = minimise.Width();
  const int height = minimise.Height();
  // With a client area 400 wide and buttons of 22, minimise lands at 367, close at 332, restore at
  // 301 and topmost at 270. Close is made 2 pixels wider than the rest.
  const int minimiseLeft = client.right - 11 - width;
  Button(kMinimiseButton).MoveWindow(minimiseLeft, 5, width, height);
  const int closeLeft = minimiseLeft - 35;
  Button(kCloseButton).MoveWindow(closeLeft, 5, width + 2, height);
  const int restoreLeft = closeLeft - 31;
  Button(kRestoreButton).MoveWindow(restoreLeft, 5, width, height);
  Button(kTopmostButton).MoveWindow(restoreLeft - 31, 5, width, height);
  Invalidate();
}

BOOL CDlgVirtualZoom::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Other notifications go to the base class before the id is looked at.
  if (HIWORD(DWORD(wParam)) != BN_CLICKED) return CDialog::OnCommand(wParam, lParam);
  switch (LOWORD(DWORD(wParam))) {
    case kMinimiseButton:
      ShowWindow(SW_MINIMIZE);
      return TRUE;
    case kCloseButton:
      CloseLater();
      return TRUE;
    case kRestoreButton: {
      CRect window;
      GetWindowRect(&window);
      const CSize size = SizeOf(m_mode);
      MoveWindow(window.left, window.top, size.cx, size.cy);
      return TRUE;
    }
    case kTopmostButton:
      ToggleTopmost();
      return TRUE;
    default:
      return CDialog::OnCommand(wParam, lParam);
  }
}

void CDlgVirtualZoom::SetMode(int mode) {
  m_mode = mode;
  m_templateSize = SizeOf(mode);
  m_picture.clear();
  // Before creation the new template size is enough, as the window will be created with it; an
  // existing window has to be resized here.
  if (!m_hWnd) return;
  CRect window;
  GetWindowRect(&window);
  MoveWindow(window.left, window.top, m_templateSize.cx, m_templateSize.cy);
}

QRect CDlgVirtualZoom::PictureRect() const {
  RECT client{};
  GetClientRect(&client);
  // QRect includes both corner points, so subtracting 4 leaves 3 pixels free at the right and
  // bottom. A client area of 400x286 gives 394x248 and one of 510x414 gives 504x376, the exact
  // picture sizes of the two modes.
  return QRect(QPoint(client.left + 3, client.top + 35), QPoint(client.right - 4, client.bottom - 4));
}

void CDlgVirtualZoom::ReceiveImage(const BYTE* data, DWORD length) {
  std::vector<BYTE> picture;
  if (ReadReceivedImage({data, length}, m_mode, picture)) Show(std::move(picture));
}

void CDlgVirtualZoom::ShowLocalFrame(const BYTE* data, DWORD length) {
  // The bytes carry no dimensions, so the length is the one sign that they fit the mode; a frame
  // of another length is ignored.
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
      QPainter& painter = *reinterpret_cast<CDC*>(wParam)->GetPainter();
      RECT client{};
      GetClientRect(&client);
      painter.fillRect(QRect(0, 0, client.right, client.bottom), VideoBackground());
      PaintPicture(painter, PictureRect(), m_picture, m_mode);
      return 1;
    }
    // The base class is not called: its handling could close the window without the manager, which
    // owns it, knowing.
    case WM_CLOSE:
      CloseLater();
      return 0;
    case WM_SIZE:
      // The base class handles the new size first, and the buttons are then placed by the
      // resulting client area.
      return port::ui::AfterBase(CDialog::WindowProc(message, wParam, lParam), [&] { LayOutButtons(); });
    default:
      return CDialog::WindowProc(message, wParam, lParam);
  }
}

}  // namespace fauxcam
