// FFmpeg's messages (its own and its codecs': x264's statistics when an encoder closes) go to the
// module log instead of the terminal: warnings and errors as ordinary lines, notices as detail.
// The modules that call it link FFmpeg themselves.
#pragma once

namespace LibavLog {

// From now on, for the whole process. Call it before a codec opens; calling it again is harmless.
void RouteToModuleLog();

}  // namespace LibavLog
