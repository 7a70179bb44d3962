// A stream object stand-in for the frame engine and the size agreement: records what they
// send and report.
#pragma once

#include <vector>

#include <QByteArray>

#include "port/com.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "stream_host.h"
#include "stream_packets.h"

namespace peerway_test {

// The defaults remain where the send info lacks a field, because the recorder ignores failed
// reads.
struct SentPacket {
  WORD command = 0;
  BYTE subCommand = 0;
  BOOL reliable = FALSE;
  QByteArray bytes;
};

// Shares its name with the peerway type that holds the event codes. Inside this namespace the name
// means this record, so tests that use both namespaces import only the names they need.
struct StreamEvent {
  DWORD code = 0;
  DWORD uin = 0;
  DWORD sequence = 0;    // "dwSequence" of a lost frame
  BYTE payloadType = 0;  // "cPayloadType" of a lost frame
  DWORD packetSize = 0;  // "dwPacketSize" of a ready report
};

struct StreamFrame {
  DWORD uin = 0;
  DWORD sequence = 0;
  BYTE payloadType = 0;
  QByteArray payload;
};

// A missing field gives an empty array, so a caller cannot tell it from a field that is present
// but empty.
inline QByteArray memOf(IBaseData* data, LPCWSTR name) {
  ComPtr<IBuffer> buffer;
  if (FAILED(data->GetMem(name, buffer.Put()))) return {};
  CBuffer holder;
  holder = buffer.get();
  return holder.ToByteArray();
}

// Answers S_OK to every send, so the code under test never sees a failing connection here. Nothing
// is passed on; a test takes the recorded bytes and feeds them to the other end itself.
class RecordingStreamHost final : public peerway::StreamHost {
 public:
  HRESULT SendStreamPacket(IBaseData* sendInfo, const BYTE* data, DWORD length) override {
    SentPacket packet;
    (void)sendInfo->GetWord(u"wCmd_SendInfo", &packet.command);
    (void)sendInfo->GetByte(u"cSubCmd_SendInfo", &packet.subCommand);
    (void)sendInfo->GetBool(u"bNeedReply_SendInfo", &packet.reliable);
    // Copies the bytes, since the pointer belongs to the caller and need not stay valid after the
    // call.
    packet.bytes = QByteArray(reinterpret_cast<const char*>(data), qsizetype(length));
    sent.push_back(packet);
    return S_OK;
  }
  void OnStreamEvent(DWORD code, DWORD uin, DWORD, IBaseData* data) override {
    StreamEvent event;
    event.code = code;
    event.uin = uin;
    // An event may come without data; its detail fields then stay 0.
    if (data) {
      (void)data->GetDword(u"dwSequence", &event.sequence);
      (void)data->GetByte(u"cPayloadType", &event.payloadType);
      (void)data->GetDword(u"dwPacketSize", &event.packetSize);
    }
    events.push_back(event);
  }
  void OnStreamFrame(DWORD uin, IBaseData* frame) override {
    StreamFrame delivered;
    delivered.uin = uin;
    (void)frame->GetDword(u"dwSequence", &delivered.sequence);
    (void)frame->GetByte(u"cPayloadType", &delivered.payloadType);
    delivered.payload = memOf(frame, u"bufPayload");
    frames.push_back(delivered);
  }

  std::vector<SentPacket> sent;
  std::vector<StreamEvent> events;
  std::vector<StreamFrame> frames;
};

}  // namespace peerway_test
