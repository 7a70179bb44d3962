/*
 * Cuts one speaker's chunks into frames on a thread that the constructor starts and the destructor
 * stops. AddChunk just appends under the lock; Run swaps the whole list out and feeds it to the
 * one reader, which no other thread touches.
 */
#include "client/socket_data_deal.h"

#include "shared/module_log.h"

namespace audio {

// The thread starts in the body, when the members it uses have all been constructed.
CSocketDataDeal::CSocketDataDeal(DWORD uin, FrameSink sink) : m_uin(uin), m_sink(std::move(sink)) {
  (void)m_thread.Start([this](port::ThreadEvent& stop) { Run(stop); });
}

CSocketDataDeal::~CSocketDataDeal() { (void)m_thread.Stop(kStopWaitMs); }

void CSocketDataDeal::AddChunk(QByteArray chunk) {
  std::lock_guard lock(m_lock);
  m_chunks.push_back(std::move(chunk));
}

void CSocketDataDeal::Run(port::ThreadEvent& stop) {
  ModuleLog::Write(u"-", __LINE__, u"--", 2, u"AUDIOLog", u"Socket data deal thread begin! User id=%d", int(m_uin));
  const CRecordReader::FrameSink deliver = [this](const BYTE* frame, DWORD length) { m_sink(m_uin, frame, length); };
  while (!stop.Wait(kPollMs)) {
    std::vector<QByteArray> chunks;
    {
      std::lock_guard lock(m_lock);
      // With five chunks waiting, the oldest three are dropped here.
      if (m_chunks.size() > kKeptChunks) m_chunks.erase(m_chunks.begin(), m_chunks.end() - kKeptChunks);
      chunks.swap(m_chunks);
    }
    // Feeding happens outside the lock, so a slow sink does not hold up AddChunk.
    for (const QByteArray& chunk : chunks)
      m_reader.Feed(reinterpret_cast<const BYTE*>(chunk.constData()), DWORD(chunk.size()), deliver);
  }
  std::lock_guard lock(m_lock);
  m_chunks.clear();
  ModuleLog::Write(u"-", __LINE__, u"--", 2, u"AUDIOLog", u"Socket data deal thread end! User id=%d", int(m_uin));
}

}  // namespace audio
