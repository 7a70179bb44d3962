// The sender of the teacher's images: images wait in an input queue (any thread), a sender
// thread moves them to its own send queue and sends each whole image as pieces of at most
// 5,120 bytes, pausing 100 ms between pieces; every image takes the next send sequence, the
// same for all its pieces. The thread stops cooperatively: it looks at its stop between pieces
// and its pauses wait on it.
#pragma once

#include <functional>
#include <mutex>

#include <QByteArray>

#include "client/newest_images.h"
#include "port/stoppable_thread.h"
#include "port/types.h"
#include "port/visibility.h"

namespace fauxcam {

class ZV_TEST_API ImageSender {
 public:
  static constexpr qsizetype kMaxImageBytes = 512000;
  static constexpr qsizetype kPieceBytes = 5120;
  static constexpr int kPiecePauseMs = 100;
  static constexpr int kRefillMs = 600;
  static constexpr int kIdleMs = 20;
  static constexpr int kStopWaitMs = 1000;

  // Sends one piece on the sender thread; false abandons the rest of the image.
  using SendPiece = std::function<bool(DWORD seq, const QByteArray& piece)>;

  ImageSender() = default;
  ~ImageSender();
  ImageSender(const ImageSender&) = delete;
  ImageSender& operator=(const ImageSender&) = delete;

  // Queues a copy; false (nothing queued) for an image above 512,000 bytes.
  bool Push(const BYTE* data, DWORD length);
  void Clear();
  // Starts the sender thread towards `send`; a running one is stopped first.
  void Start(SendPiece send);
  // Stops the thread and starts the sequence again at 1.
  void Stop();

 private:
  void Run(port::ThreadEvent& stop);
  // True when the stop came while the image was being sent.
  bool SendWhole(const QByteArray& image, port::ThreadEvent& stop);

  SendPiece m_send;  // set while no thread runs
  std::mutex m_inputLock;
  NewestImages m_input;
  NewestImages m_sendQueue;  // the sender thread's
  DWORD m_sequence = 1;      // the sender thread's while it runs
  port::StoppableThread m_thread;
};

}  // namespace fauxcam
