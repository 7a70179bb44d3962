// A running client's instance socket as a second launcher reaches it, for the tests of the
// client side: served from a thread of its own, since that client waits synchronously. It
// lists the windows it was given and answers a message to one with that window's result; a
// window that answers late has its answer held back until the next request has come, and then
// sent ahead of that request's answer, as from a window that was busy past the caller's limit.
// It keeps each message a listed window was sent. It speaks the instance socket's format, or
// the one it is given (as a client of another version does).
#pragma once

#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include <QtGlobal>

#include "marshald/instance_client.h"

class QEventLoop;

namespace testing_host {

class FakeInstanceServer {
 public:
  struct Window {
    quint32 id = 0;
    qint32 result = 0;
    bool answersLate = false;
  };
  struct Message {
    quint32 window = 0;
    quint32 message = 0;
    bool operator==(const Message&) const = default;
  };

  explicit FakeInstanceServer(std::vector<Window> windows, quint8 format = marshald::kInstanceFormat)
      : m_windows(std::move(windows)), m_format(format) {}
  ~FakeInstanceServer();
  FakeInstanceServer(const FakeInstanceServer&) = delete;
  FakeInstanceServer& operator=(const FakeInstanceServer&) = delete;

  // Listens at the instance socket path of this process's runtime folder.
  [[nodiscard]] bool start();
  // The messages sent to listed windows so far, first first.
  std::vector<Message> messages() const;

 private:
  void serve(std::promise<bool>& listening);

  const std::vector<Window> m_windows;
  const quint8 m_format;
  std::thread m_thread;
  mutable std::mutex m_mutex;
  QEventLoop* m_loop = nullptr;  // the serving thread's, while it runs
  std::vector<Message> m_messages;
};

}  // namespace testing_host
