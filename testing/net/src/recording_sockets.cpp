/*
 * Stands in for TCP and UDP sockets in tests: outgoing data is stored in lists instead of being
 * sent, and the Deliver methods call the registered sinks as if the network had acted. Preset
 * answers decide what sending and attaching return.
 */
#include "testing/net/recording_sockets.h"

#include <algorithm>

namespace testing_net {

ComPtr<RecordingTcpStream> RecordingTcpStream::Create() { return ComPtr<RecordingTcpStream>(new RecordingTcpStream); }

// Each call uses up one script entry, and an empty script takes everything. With 3 at the front, a
// send of 10 bytes records and returns 3; zero or a negative entry is returned with no write
// recorded.
int RecordingTcpStream::Send(const BYTE* data, int length) {
  int taken = length;
  if (!script.empty()) {
    taken = std::min(script.front(), length);
    script.pop_front();
  }
  if (taken > 0) writes.emplace_back(reinterpret_cast<const char*>(data), taken);
  return taken;
}

BOOL RecordingTcpStream::AsyncSelect(long events) {
  selects.push_back(events);
  return TRUE;
}

void RecordingTcpStream::AddSink(VTCPSocketSink* sink) { sinks.push_back(sink); }

void RecordingTcpStream::RemoveSink(VTCPSocketSink* sink) { std::erase(sinks, sink); }

BOOL RecordingTcpStream::AttachToRecvThread(void* token) {
  // A refused attach leaves the earlier token as it was.
  if (attachAnswer) attachedToken = token;
  return attachAnswer;
}

void RecordingTcpStream::DeliverWritable() {
  // Iterates over a copy, because a sink may add or remove sinks while it is called. One removed
  // during the round is still called, so it must outlive the round.
  for (VTCPSocketSink* sink : std::vector(sinks)) sink->OnSend(nullptr);
}

void RecordingTcpStream::Deliver(const QByteArray& bytes) {
  // All sinks share this flag, and its final value is not used.
  BOOL handled = FALSE;
  for (VTCPSocketSink* sink : std::vector(sinks))
    sink->OnRecv(nullptr, int(bytes.size()), reinterpret_cast<const BYTE*>(bytes.constData()), &handled);
}

void RecordingTcpStream::DeliverClose() {
  for (VTCPSocketSink* sink : std::vector(sinks)) sink->OnClose(nullptr);
}

ComPtr<RecordingUdp> RecordingUdp::Create() { return ComPtr<RecordingUdp>(new RecordingUdp); }

int RecordingUdp::SendTo(const QString& host, UINT port, int length, const BYTE* data) {
  // Recorded in full even when sendAnswer makes the call report something else.
  sent.push_back({host, port, QByteArray(reinterpret_cast<const char*>(data), length)});
  return sendAnswer == kWhole ? length : sendAnswer;
}

void RecordingUdp::AddSink(VUDPObjectSink* sink) { sinks.push_back(sink); }

void RecordingUdp::RemoveSink(VUDPObjectSink* sink) { std::erase(sinks, sink); }

BOOL RecordingUdp::AttachToRecvThread(void* token) {
  if (attachAnswer) attachedToken = token;
  return attachAnswer;
}

void RecordingUdp::Deliver(const QString& host, UINT port, const QByteArray& bytes) {
  BOOL handled = FALSE;
  for (VUDPObjectSink* sink : std::vector(sinks))
    sink->OnRecv(nullptr, reinterpret_cast<LPCWSTR>(host.utf16()), port, int(bytes.size()),
                 reinterpret_cast<const BYTE*>(bytes.constData()), &handled);
}

void RecordingUdp::DeliverClose() {
  for (VUDPObjectSink* sink : std::vector(sinks)) sink->OnClose(nullptr);
}

}  // namespace testing_net
