#include "kernel/web/misc_util_kernel.h"
#include "port/sound_player.h"

namespace MiscUtilKernel {

BOOL PlaySoundFile(const QString& path, UINT flags) {
  constexpr UINT kLoop = 0x0008;
  if (path.isEmpty()) {
    port::stopSoundFile();
    return TRUE;
  }
  return port::playSoundFile(path, (flags & kLoop) != 0) ? TRUE : FALSE;
}

}  // namespace MiscUtilKernel
