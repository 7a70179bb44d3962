/*
 * Carries pictures between the capture, the video service, the manager and the screen. A captured
 * frame is copied in OnFrame, posted to the main thread, checked for size in OnRecVideoData and
 * given to the manager and the sender. Received images and local frames end in Show, which keeps
 * the picture, asks for a repaint and passes it on for recording. The mode decides which picture
 * size is accepted, so it has to agree with what the capture delivers.
 */
#include "camera/video_window.h"

#include <utility>

#include <QPainter>

#include "interfaces/fauxcam.h"
#include "interfaces/video_center.h"
#include "picture/image_format.h"
#include "picture/picture_painter.h"
#include "port/bstr.h"
#include "port/post_to_main.h"
#include "port/ui/gdi.h"
#include "shared/module_log.h"
#include "shared/path_util.h"

namespace fauxcam {
namespace {

constexpr char16_t kWindowLogTag[] = u"CDlgVirualVideo";
constexpr LONG kChannelKind = 2;

}  // namespace

CDlgVirualVideo::CDlgVirualVideo(IFauxcamMgr* manager, ServiceSource services, std::shared_ptr<VirtualCamera> camera)
    : CDialog(kTemplateId),
      m_manager(manager),
      m_services(std::move(services)),
      m_background(PathUtil::GetSkinDir() + QStringLiteral("Chat/Teach/")),
      m_sender([this](const BYTE* data, DWORD length) {
        // The service is looked up at every send, so data that comes while none is found is
        // dropped.
        if (const ComPtr<IVideoCenter> center = FindService<IVideoCenter>(m_services)) center->PushImage(data, length);
      }),
      m_capture(std::move(camera)),
      m_alive(std::make_shared<CDlgVirualVideo*>(this)) {
  m_templateStyle = WS_CHILD | WS_VISIBLE;
  m_templateSize = {516, 388};
}

CDlgVirualVideo::~CDlgVirualVideo() {
  // The order matters: frames still queued find their weak pointer expired, then the capture stops
  // while the window it was given exists, and the window goes last.
  m_alive.reset();
  m_capture.StopCapture();
  DestroyWindow();
}

void CDlgVirualVideo::SetMode(int mode) {
  m_mode = mode;
  m_picture.clear();
  Invalidate();
}

QRect CDlgVirualVideo::VideoRect() const {
  RECT client{};
  GetClientRect(&client);
  return CentredVideoRect(QRect(client.left, client.top, client.right - client.left, client.bottom - client.top),
                          m_mode);
}

void CDlgVirualVideo::StartVideo() {
  if (IsTeacher()) {
    const int camera = m_capture.FindVirtualCamera();
    m_cameraMissing = camera < 0;
    if (m_cameraMissing) {
      Invalidate();
      return;
    }
    const QRect rect = VideoRect();
    // QRect's right and bottom are the last pixels inside, so one is added to pass the edges
    // beyond them: a picture 394 wide at 103 has right() 496 and is passed as 497.
    m_capture.StartCapture(camera, m_hWnd, rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1, this);
    ModuleLog::Write(u"-", __LINE__, u"--", 2, kWindowLogTag, u" 老师 开启视频");
  }
  const ComPtr<IVideoCenter> center = FindService<IVideoCenter>(m_services);
  if (!center) return;
  // Reached only with a video service at hand; without one IsVideoOn keeps its value.
  m_videoOn = true;
  const BStr server(m_room.server);
  center->SetSrvInfo(server.get(), m_room.port, m_room.room, m_room.subRoom, m_room.ownUin);
  center->ConnectToSrv(server.get(), m_room.port, m_room.room, m_room.subRoom, kChannelKind);
}

void CDlgVirualVideo::StopVideo() {
  m_videoOn = false;
  if (IsTeacher()) m_capture.StopCapture();
  m_manager->StopVideo();
  Invalidate();
}

void CDlgVirualVideo::OnFrame(double, BYTE* bytes, long length) {
  // The task owns a copy of the bytes because it runs after this callback has returned, and it
  // holds the window weakly so that a frame in the queue does not outlive it.
  port::PostToMain(std::weak_ptr<CDlgVirualVideo*>(m_alive),
                   [frame = std::vector<BYTE>(bytes, bytes + length)](CDlgVirualVideo* window) {
                     window->OnRecVideoData(frame.data(), DWORD(frame.size()));
                   });
}

void CDlgVirualVideo::OnRecVideoData(const BYTE* data, DWORD length) {
  // A frame of another size than the mode's would be read as the mode's picture: dropped.
  if (length != PictureSizeOf(m_mode).Bytes()) return;
  m_manager->OnLocalImage(data, length);
  m_sender.OnFrame({data, length});
}

void CDlgVirualVideo::ReceiveImage(const BYTE* data, DWORD length) {
  std::vector<BYTE> picture;
  if (ReadReceivedImage({data, length}, m_mode, picture)) Show(std::move(picture));
}

void CDlgVirualVideo::ShowLocalFrame(const BYTE* data, DWORD length) {
  if (length == PictureSizeOf(m_mode).Bytes()) Show({data, data + length});
}

void CDlgVirualVideo::Show(std::vector<BYTE> picture) {
  m_picture = std::move(picture);
  Invalidate(FALSE);
  // The manager gets a pointer into m_picture and no length; the mode stands for the size, which
  // is why callers check the length first.
  m_manager->OnRecordImage(m_mode, m_picture.data(), 0);
}

void CDlgVirualVideo::Paint(CDC* dc) {
  QPainter& painter = *dc->GetPainter();
  RECT client{};
  GetClientRect(&client);
  painter.fillRect(QRect(0, 0, client.right, client.bottom), VideoBackground());
  m_background.Paint(painter, QRect(0, 0, client.right, client.bottom));
  // The message takes the place of the picture, on top of the background already drawn.
  if (m_cameraMissing) {
    painter.drawText(QRect(0, 0, client.right, client.bottom), Qt::AlignCenter, QStringLiteral("找不到虚拟摄像头"));
    return;
  }
  PaintPicture(painter, VideoRect(), m_picture, m_mode);
}

LRESULT CDlgVirualVideo::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // All drawing happens while the background is erased. wParam carries a CDC pointer here, and
  // returning 1 reports the background as done, so the base class does not handle the message.
  if (message == WM_ERASEBKGND) {
    Paint(reinterpret_cast<CDC*>(wParam));
    return 1;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

}  // namespace fauxcam
