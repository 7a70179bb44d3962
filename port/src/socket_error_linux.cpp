/*
 * Classifies and describes errno values for socket code; an error number without a known text
 * gives a null string.
 */
#include <cerrno>
#include <cstring>

#include "port/socket_error.h"

namespace port::socket_error {

bool IsWouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINPROGRESS; }

int LastError() { return errno; }

QString Description(int error) {
  const char* text = strerrordesc_np(error);
  return text ? QString::fromUtf8(text) : QString();
}

}  // namespace port::socket_error
