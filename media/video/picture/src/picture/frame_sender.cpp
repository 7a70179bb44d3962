/*
 * Turns each captured frame into at most one send. A frame is compressed first and compared in
 * that form with m_lastSent; m_forceFull, set by the timer, overrides the comparison once. The
 * first unchanged frame starts the timer and a changed or forced one stops it.
 */
#include "picture/frame_sender.h"

#include <algorithm>

#include "picture/image_format.h"
#include "port/timer_scheduler.h"
#include "shared/module_log.h"

namespace fauxcam {
namespace {

constexpr char16_t kSendLogTag[] = u"CDlgVirualVideo::OnRecVideoData";

}  // namespace

FrameSender::FrameSender(Send send) : m_send(std::move(send)) {}

// The scheduled callback captures `this`, so it must not outlive the object.
FrameSender::~FrameSender() { port::InstalledTimerScheduler().StopAll(this); }

bool FrameSender::TimerRunning() const { return port::InstalledTimerScheduler().IsRunning(this, kFullFrameTimer); }

void FrameSender::StopTimer() { port::InstalledTimerScheduler().Stop(this, kFullFrameTimer); }

void FrameSender::OnTimer() {
  // Makes the timer one-shot; the next unchanged frame starts it again.
  StopTimer();
  m_forceFull = true;
}

void FrameSender::OnFrame(std::span<const BYTE> frame) {
  std::vector<BYTE> image;
  int error = 0;
  if (!CompressImage(frame, image, error)) {
    ModuleLog::Write(u"-", __LINE__, u"--", 2, kSendLogTag, u"err=%d,BufSize=%d", error, int(frame.size()));
    return;
  }
  if (image != m_lastSent || m_forceFull) {
    // Reset before the size check, so a dropped frame also uses up the force, while m_lastSent
    // keeps the last image really sent.
    m_forceFull = false;
    StopTimer();
    if (image.size() > kMaxFullFrame) {
      ModuleLog::Write(u"-", __LINE__, u"--", 2, kSendLogTag, u"lOutSize=%d", int(image.size()));
      return;
    }
    m_lastSent = image;
    m_send(image.data(), DWORD(image.size()));
    return;
  }
  const std::vector<BYTE>& marker = UnchangedImage();
  // Restarting a running timer would push the deadline back with every frame, and it would never
  // fire.
  if (!TimerRunning())
    port::InstalledTimerScheduler().Start(this, kFullFrameTimer, kFullFrameMs, [this] { OnTimer(); });
  m_send(marker.data(), DWORD(marker.size()));
}

}  // namespace fauxcam
