// What Sundrix sets up once per process before it serves its first class: the skinned
// scroll bars, whose bitmap lies in the skin folder of the installation (the parent of the
// program's folder).
#pragma once

#include <QString>

#include "port/visibility.h"

namespace sundrix {

// "<parent of programFolder>/Skin/public/scrollbar/sbskin.bmp".
ZV_TEST_API QString ScrollBarSkinPath(const QString& programFolder);
// Runs once; later calls do nothing.
void StartModule();

}  // namespace sundrix
