// The video area of a lecture room. On the teacher's side it runs the capture of the virtual
// camera, shows each captured frame and sends it to the video server; on the listeners' side it
// reads received images back into pictures and shows them. Frames from the capture thread are
// posted to the window's thread, where alone the picture shown is kept.
#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "camera/window_background.h"
#include "capture/video_capture.h"
#include "capture/video_frame_target.h"
#include "picture/frame_sender.h"
#include "port/ui/dialog.h"
#include "shared/service_source.h"

struct IFauxcamMgr;

namespace fauxcam {

class ZV_TEST_API CDlgVirualVideo final : public CDialog, private VideoFrameTarget {
 public:
  static constexpr UINT kTemplateId = 9500;

  struct Room {
    QString server;
    LONG port = 0;
    DWORD ownUin = 0;
    LONG teacher = 0;
    DWORD room = 0;
    DWORD subRoom = 0;
  };

  // `manager` owns the window and outlives it.
  CDlgVirualVideo(IFauxcamMgr* manager, ServiceSource services, std::shared_ptr<VirtualCamera> camera);
  ~CDlgVirualVideo() override;

  void SetRoom(const Room& room) { m_room = room; }
  [[nodiscard]] const Room& RoomOf() const { return m_room; }
  void SetTeacher(LONG teacher) { m_room.teacher = teacher; }
  [[nodiscard]] bool IsTeacher() const { return m_room.teacher != 0; }
  [[nodiscard]] int Mode() const { return m_mode; }
  // 1 or 2; the picture shown is forgotten, being of the other size.
  void SetMode(int mode);
  [[nodiscard]] bool IsVideoOn() const { return m_videoOn; }
  void SetVideoOff() { m_videoOn = false; }
  [[nodiscard]] CVideoCapture& Capture() { return m_capture; }

  // The teacher's side starts the capture (without the virtual camera the window says so and
  // nothing starts); both sides connect the video client.
  void StartVideo();
  // Video off, the capture stopped, then the manager's StopVideo.
  void StopVideo();
  // A received image; the picture is shown and recorded when it is one of the mode's size.
  void ReceiveImage(const BYTE* data, DWORD length);
  // A captured frame of the mode's size, shown and recorded; others are dropped.
  void ShowLocalFrame(const BYTE* data, DWORD length);
  // The teacher side's frame handling, on the window's thread.
  void OnRecVideoData(const BYTE* data, DWORD length);

  [[nodiscard]] QRect VideoRect() const;
  [[nodiscard]] bool CameraMissing() const { return m_cameraMissing; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnFrame(double sampleTime, BYTE* bytes, long length) override;
  void Show(std::vector<BYTE> picture);
  void Paint(CDC* dc);

  IFauxcamMgr* m_manager;
  ServiceSource m_services;
  Room m_room;
  int m_mode = 1;
  bool m_videoOn = false;
  bool m_cameraMissing = false;
  WindowBackground m_background;
  std::vector<BYTE> m_picture;
  FrameSender m_sender;
  CVideoCapture m_capture;
  // Posted frames reach the window only while it lives.
  std::shared_ptr<CDlgVirualVideo*> m_alive;
};

}  // namespace fauxcam
