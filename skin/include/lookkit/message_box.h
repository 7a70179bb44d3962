// The program's message boxes in the skin: a common skinned dialog (caption and close button,
// no minimize button) with the icon of the box's kind, the text, and Chinese buttons
// ("确定", "取消", "是", "否", "重试"). Programs install it once at start-up; every
// MessageBox of the user-interface layer then shows it.
#pragma once

#include "port/types.h"
#include "port/visibility.h"

class CDC;

namespace lookkit {

// Makes the skinned box the layer's message-box service.
ZV_API void InstallSkinMessageBoxes();
// Draws the icon of a box kind (MB_ICONERROR, MB_ICONQUESTION, MB_ICONWARNING,
// MB_ICONINFORMATION) into the square; nothing for other kinds.
void DrawMessageIcon(CDC* dc, const RECT& square, UINT kind);

}  // namespace lookkit
