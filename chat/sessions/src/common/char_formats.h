// The chat's two rich-edit formats: the message view's operations take the 92-byte format,
// the settings and the send path keep the 116-byte one, whose leading members are the same.
#pragma once

#include <algorithm>

#include "kernel/messages/msg_util.h"

namespace talkpane {

inline CHARFORMATW NarrowCharFormat(const CHARFORMAT2W& wide) {
  CHARFORMATW format;
  format.dwMask = wide.dwMask;
  format.dwEffects = wide.dwEffects;
  format.yHeight = wide.yHeight;
  format.yOffset = wide.yOffset;
  format.crTextColor = wide.crTextColor;
  format.bCharSet = wide.bCharSet;
  format.bPitchAndFamily = wide.bPitchAndFamily;
  std::copy(std::begin(wide.szFaceName), std::end(wide.szFaceName), format.szFaceName);
  return format;
}

}  // namespace talkpane
