// Moves a channel's socket onto NetWork's receive thread and back, for the realtime command.
#pragma once

#include <atomic>

// On: only when the session asked for realtime receive; `active` is set when the socket
// agrees. Off: the socket goes back to the main thread.
template <typename Socket>
void SwitchSocketToReceiveThread(Socket* socket, bool on, bool configured, std::atomic<bool>& active, void* token) {
  if (on) {
    if (configured && socket && socket->AttachToRecvThread(token)) active = true;
  } else if (active) {
    if (socket) (void)socket->AttachToRecvThread(nullptr);
    active = false;
  }
}
