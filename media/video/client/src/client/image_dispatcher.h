// Hands complete images on from a dispatcher thread: images added on the main thread wait
// under a lock; every 10 ms the thread takes all of them and delivers each in arrival order.
// The thread stops cooperatively.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include <QByteArray>

#include "port/stoppable_thread.h"
#include "port/visibility.h"

namespace fauxcam {

class ZV_TEST_API ImageDispatcher {
 public:
  static constexpr int kIntervalMs = 10;
  static constexpr int kStopWaitMs = 1000;

  // Called on the dispatcher thread for each image.
  using Deliver = std::function<void(const QByteArray& image)>;

  ImageDispatcher() = default;
  ~ImageDispatcher();
  ImageDispatcher(const ImageDispatcher&) = delete;
  ImageDispatcher& operator=(const ImageDispatcher&) = delete;

  void Add(QByteArray image);
  // Starts the thread towards `deliver`; a running one is stopped first.
  void Start(Deliver deliver);
  void Stop();

 private:
  void Run(port::ThreadEvent& stop);

  Deliver m_deliver;  // set while no thread runs
  std::mutex m_lock;
  std::vector<QByteArray> m_completed;
  port::StoppableThread m_thread;
};

}  // namespace fauxcam
