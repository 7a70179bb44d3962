// What a capture takes from the desktop: one picture of the primary screen and the user's
// documents folder, behind one service that tests replace.
#pragma once

#include <QImage>
#include <QString>

#include "port/visibility.h"

namespace camera {

class CaptureDesktop {
 public:
  virtual ~CaptureDesktop() = default;
  // The whole primary screen; a null image when nothing could be grabbed.
  virtual QImage GrabScreen() = 0;
  // The documents folder, created when missing; empty when there is none.
  virtual QString DocumentsFolder() = 0;
};

// Installs `desktop` (not owned); null restores the real one. Returns the previous one.
ZV_TEST_API CaptureDesktop* SetCaptureDesktop(CaptureDesktop* desktop);
// The installed desktop, else the real one.
ZV_TEST_API CaptureDesktop& InstalledCaptureDesktop();

}  // namespace camera
