// The sender thread of the audio client: every 5 ms it hands the next chunk of framed voice
// on, and every 250 ms it runs a packing pass. Frames are taken only while it runs.
#pragma once

#include <functional>

#include <QByteArray>

#include "client/frame_packer.h"
#include "port/stoppable_thread.h"

namespace audio {

class CVoiceSender {
 public:
  static constexpr int kCycleMs = 5;
  static constexpr int kPackPeriodMs = 250;
  static constexpr int kStopWaitMs = 300;
  // Called on the sender thread with each chunk of at most 2,048 bytes.
  using ChunkOut = std::function<void(QByteArray chunk)>;

  ~CVoiceSender() { Stop(); }

  // False while it runs already.
  bool Start(ChunkOut out);
  // Ends the thread and drops whatever waits to be sent.
  void Stop();
  bool Running() const { return m_thread.Running(); }
  // Any thread: queues the frame while running, else drops it.
  void PushFrame(const BYTE* frame, DWORD length);

 private:
  void Run(port::ThreadEvent& stop, const ChunkOut& out);

  CFramePacker m_packer;
  port::StoppableThread m_thread;
};

}  // namespace audio
