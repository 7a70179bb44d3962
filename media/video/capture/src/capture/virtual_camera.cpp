/*
 * Holds the catch settings and the frame source behind one mutex, so that the threads which set
 * them and those which take pictures see whole values; the getters hand out copies.
 */
#include "capture/virtual_camera.h"

#include <utility>

#include "capture/screen_grab_source.h"
#include "storage/config.h"

using namespace Qt::StringLiterals;

namespace fauxcam {

namespace {
constexpr WORD kDefaultFramesPerSecond = 5;
}  // namespace

VirtualCamera::VirtualCamera(std::shared_ptr<FrameSource> source) : m_source(std::move(source)), m_fixedSource(true) {}

bool VirtualCamera::Load() {
  std::lock_guard lock(m_mutex);
  // A source given to the constructor stays, even a null one: m_fixedSource keeps this from
  // falling back to the screen grab.
  if (!m_source && !m_fixedSource) m_source = ScreenGrabSource::IfAvailable();
  return m_source != nullptr;
}

void VirtualCamera::InputCatchWnd(WId window) {
  std::lock_guard lock(m_mutex);
  m_settings.window = window;
}

void VirtualCamera::SetCatchRect(int width, int height) {
  if (width < 1 || height < 1) return;
  std::lock_guard lock(m_mutex);
  m_settings.width = width;
  m_settings.height = height;
}

CatchSettings VirtualCamera::Settings() const {
  std::lock_guard lock(m_mutex);
  return m_settings;
}

std::shared_ptr<FrameSource> VirtualCamera::Source() const {
  std::lock_guard lock(m_mutex);
  return m_source;
}

std::chrono::milliseconds VirtualCamera::FrameInterval() {
  WORD perSecond = 0;
  if (!DOR::Config::GetWord(u"VIRTUALCAMERA_FRAMERATE"_s, perSecond) || perSecond == 0)
    perSecond = kDefaultFramesPerSecond;
  // Whole milliseconds: 5 a second gives 200, 30 gives 33. The check for 0 above keeps the
  // division defined.
  return std::chrono::milliseconds(1000 / perSecond);
}

}  // namespace fauxcam
