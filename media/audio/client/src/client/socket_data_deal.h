// The reassembler of one speaking member: his voice chunks wait in a list that a thread of
// its own empties every millisecond, keeping only the newest two, and cuts into frames for
// the frame sink. Destroying it stops the thread.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include <QByteArray>

#include "port/stoppable_thread.h"
#include "records/voice_record.h"
#include "speakers/speaker_map.h"

namespace audio {

class CSocketDataDeal {
 public:
  static constexpr int kPollMs = 1;
  static constexpr std::size_t kKeptChunks = 2;
  static constexpr int kStopWaitMs = 20000;
  // Called on the reassembler's thread with each whole frame and the speaker's Uin.
  using FrameSink = std::function<void(DWORD uin, const BYTE* frame, DWORD length)>;

  CSocketDataDeal(DWORD uin, FrameSink sink);
  ~CSocketDataDeal();
  CSocketDataDeal(const CSocketDataDeal&) = delete;
  CSocketDataDeal& operator=(const CSocketDataDeal&) = delete;

  // Any thread.
  void AddChunk(QByteArray chunk);

 private:
  void Run(port::ThreadEvent& stop);

  const DWORD m_uin;
  const FrameSink m_sink;
  std::mutex m_lock;
  std::vector<QByteArray> m_chunks;
  CRecordReader m_reader;
  port::StoppableThread m_thread;
};

// The speakers of a room, each with his reassembler.
using CSocketDataDealMap = CSpeakerMap<CSocketDataDeal>;

}  // namespace audio
