// The errors socket calls report: the system's own error numbers, 0 for none. The socket layer
// hands them on to its callers unchanged (its error texts carry the number), so they are not
// translated here; the names below are the ones it sets or tests itself.
#pragma once

#include <cerrno>

#include <QString>

#include "port/visibility.h"

namespace port::socket_error {

inline constexpr int kNone = 0;
inline constexpr int kWouldBlock = EWOULDBLOCK;
inline constexpr int kInProgress = EINPROGRESS;
inline constexpr int kInterrupted = EINTR;
inline constexpr int kInvalidArgument = EINVAL;
inline constexpr int kNotASocket = ENOTSOCK;
inline constexpr int kBadHandle = EBADF;
inline constexpr int kNoMemory = ENOMEM;
inline constexpr int kMessageTooLong = EMSGSIZE;
inline constexpr int kConnectionAborted = ECONNABORTED;

// The errors that mean "try again when the socket is ready", a connect in progress included.
ZV_API bool IsWouldBlock(int error);
// The error number the calling thread's last failed socket call left behind.
ZV_API int LastError();
// The system's description of an error number; null when it has none.
ZV_API QString Description(int error);

}  // namespace port::socket_error
