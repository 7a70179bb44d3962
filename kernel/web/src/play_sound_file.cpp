/*
 * Plays a sound file, looped when flags has bit 0x0008; an empty path stops the playing instead.
 */
#include "kernel/web/misc_util_kernel.h"
#include "port/sound_player.h"

namespace MiscUtilKernel {

BOOL PlaySoundFile(const QString& path, UINT flags) {
  constexpr UINT kLoop = 0x0008;
  if (path.isEmpty()) {
    port::StopSoundFile();
    return TRUE;
  }
  return port::PlaySoundFile(path, (flags & kLoop) != 0) ? TRUE : FALSE;
}

}  // namespace MiscUtilKernel
