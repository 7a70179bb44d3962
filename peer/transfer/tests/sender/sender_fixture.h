// What the file sender's tests share: a receiving peer scripted on the fake long connection
// (it reassembles the file from the packets on the wire and answers as a receiver would), a
// recording call-back, and files in a folder of their own.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QFile>
#include <QTemporaryDir>

#include "chunk_bitmap.h"
#include "file_packets.h"
#include "packet_carrier.h"
#include "port/bstr.h"
#include "sender/file_sender.h"
#include "storage/file_view.h"
#include "testing/stubs/fake_long_connection.h"

namespace sender_test {

using namespace peerway;
using namespace Qt::StringLiterals;
using testing_stubs::FakeLongConnection;

// "nNetType" of a channel.
inline constexpr int kLanNet = 0;
inline constexpr int kWanNet = 1;

class RecordingFileSink final : public ComObject<RecordingFileSink, SingleThreadCount, IFileSenderSink> {
 public:
  struct Progress {
    DWORD fileSize, transferred, startBase, speed;
  };
  int starts = 0;
  int paused = 0;
  int resumed = 0;
  std::vector<Progress> progress;
  std::vector<DWORD> results;
  std::function<void()> onComplete;

  HRESULT OnTransferStart(IFileSender*) override {
    ++starts;
    return S_OK;
  }
  HRESULT OnProgress(IFileSender*, DWORD fileSize, DWORD transferred, DWORD startBase, DWORD speed) override {
    progress.push_back({fileSize, transferred, startBase, speed});
    return S_OK;
  }
  HRESULT OnPaused(IFileSender*) override {
    ++paused;
    return S_OK;
  }
  HRESULT OnResumed(IFileSender*) override {
    ++resumed;
    return S_OK;
  }
  HRESULT OnComplete(IFileSender*, DWORD result, IBaseData* data) override {
    EXPECT_EQ(data, nullptr);
    results.push_back(result);
    if (onComplete) onComplete();
    return S_OK;
  }

 private:
  ~RecordingFileSink() = default;
};

// The receiving end, answering each packet the sender put on the connection.
class ScriptedReceiver {
 public:
  explicit ScriptedReceiver(FakeLongConnection& connection) : m_connection(connection) {}

  // The first offer's answer: the chunks the receiver already holds.
  DWORD startIndex = 0;
  bool answerProbes = true;
  DWORD probeAnswerSize = 0;  // 0: the probe's own size
  bool answerOffers = true;
  bool answerTail = true;
  // Answers wait until every packet of the call was read: one round trip per Process.
  bool roundTrips = false;
  // Every chunk acknowledged twice, as a repeated acknowledgement arrives.
  bool repeatAcks = false;
  // Acknowledgements of 17 bytes, without the four reserved bytes, as some peers send them.
  bool shortAcks = false;
  // A chunk that is lost on the way, by index and how often it was sent before.
  std::function<bool(DWORD index, int sentBefore)> loses;

  std::optional<FileOffer> offer;
  DWORD cookie = 0;
  int offers = 0;
  std::vector<DWORD> probes;  // the chunk sizes probed
  std::vector<DWORD> chunks;  // the chunk indexes that arrived, in order
  std::vector<BYTE> controls;
  bool tailCame = false;
  QByteArray file;  // what arrived, at its place

  // Handles every packet sent since the last call, and those its answers bring.
  void Process();
  // The chunks from the first one on that arrived without a gap.
  DWORD LeadingChunks() const;
  // A control packet from the receiver.
  void SendControl(FileControlCode code, WORD seq);

 private:
  void onPacket(const QByteArray& packet);
  void answer(const QByteArray& packet, WORD command);

  FakeLongConnection& m_connection;
  std::size_t m_next = 0;
  std::vector<std::pair<QByteArray, WORD>> m_answers;
  std::unique_ptr<CChunkBitmap> m_received;
  std::vector<int> m_sendCounts;
};

class SenderTest : public ::testing::Test {
 protected:
  SenderTest();
  ~SenderTest() override;

  // A file of `size` bytes whose bytes tell their offsets apart.
  QString MakeFile(const QString& name, qsizetype size);
  QByteArray Contents(const QString& path) const;
  // A sender bound to the connection, over TCP (protocol 0) or UDP (1).
  void Bind(int protocolType, int netType = kWanNet, ServiceSource services = {});
  DWORD Send(const QString& path);
  // Ready events until the transfer ended or `limit` went by.
  void RunTcp(int limit = 100000);

  QTemporaryDir dir;
  ComPtr<FakeLongConnection> connection = FakeLongConnection::Make();
  ScriptedReceiver peer{*connection};
  ComPtr<RecordingFileSink> sink = RecordingFileSink::Make();
  ComPtr<CFileSender> sender;
};

// Kept in the header: a test folder builds its *_test.cpp files only.

inline void ScriptedReceiver::Process() {
  while (m_next < m_connection.sent.size()) onPacket(m_connection.sent[m_next++]);
  for (const auto& [packet, command] : std::exchange(m_answers, {})) m_connection.Deliver(packet, command);
}

inline void ScriptedReceiver::answer(const QByteArray& packet, WORD command) {
  if (roundTrips)
    m_answers.emplace_back(packet, command);
  else
    m_connection.Deliver(packet, command);
}

inline void ScriptedReceiver::SendControl(FileControlCode code, WORD seq) {
  m_connection.Deliver(EncodeControl(cookie, code), CMD_LT_RAW_MSG, seq);
}

inline DWORD ScriptedReceiver::LeadingChunks() const {
  DWORD index = 0;
  if (m_received && !m_received->FirstClear(&index)) return m_received->BitCount();
  return index;
}

inline void ScriptedReceiver::onPacket(const QByteArray& packet) {
  const auto* bytes = reinterpret_cast<const BYTE*>(packet.constData());
  const auto length = DWORD(packet.size());
  FilePacketHead head;
  ASSERT_TRUE(DecodeFilePacketHead(bytes, length, head)) << packet.left(16).toHex().constData();
  switch (head.type) {
    case PT_SIZE_CONFIRM: {
      DWORD size = 0;
      ASSERT_TRUE(DecodeSizeConfirm(bytes, length, size));
      EXPECT_EQ(length, kSizeConfirmHeadSize + size);  // sent as a probe
      probes.push_back(size);
      QByteArray reply;
      if (answerProbes && EncodeSizeConfirmReply(head.cookie, probeAnswerSize ? probeAnswerSize : size, reply))
        answer(reply, kUnreliableRawMessage);
      else if (answerProbes && probeAnswerSize) {
        // A size no sender may use: build it by hand from a valid one.
        ASSERT_TRUE(EncodeSizeConfirmReply(head.cookie, kSmallChunkSize, reply));
        reply[5] = char(probeAnswerSize >> 24), reply[6] = char(probeAnswerSize >> 16);
        reply[7] = char(probeAnswerSize >> 8), reply[8] = char(probeAnswerSize);
        answer(reply, kUnreliableRawMessage);
      }
      break;
    }
    case PT_SHAKE: {
      FileOffer decoded;
      ASSERT_TRUE(DecodeOffer(bytes, length, decoded));
      const bool again = offer.has_value() && cookie == head.cookie;
      if (!again || decoded.chunkSize != offer->chunkSize) {
        file = QByteArray(qsizetype(decoded.fileSize), '\0');
        m_received = std::make_unique<CChunkBitmap>(decoded.chunkCount);
        m_sendCounts.assign(decoded.chunkCount, 0);
        if (startIndex > 0) m_received->SetRange(0, startIndex - 1);
      }
      offer = decoded;
      cookie = head.cookie;
      ++offers;
      if (answerOffers)
        answer(EncodeOfferReply(cookie, {decoded.chunkSize, again ? LeadingChunks() : startIndex}), CMD_LT_RAW_MSG);
      break;
    }
    case PT_DATA: {
      FileChunk chunk;
      ASSERT_TRUE(DecodeChunk(bytes, length, chunk));
      ASSERT_TRUE(offer && m_received && chunk.index < offer->chunkCount);
      EXPECT_EQ(chunk.length, offer->chunkSize);
      const int sentBefore = m_sendCounts[chunk.index]++;
      if (loses && loses(chunk.index, sentBefore)) break;
      chunks.push_back(chunk.index);
      std::memcpy(file.data() + qsizetype(chunk.index) * offer->chunkSize, chunk.bytes, chunk.length);
      (void)m_received->Set(chunk.index);
      QByteArray ack = EncodeChunkAck(cookie, {offer->chunkSize, chunk.index, RunEndBefore(*m_received, chunk.index)});
      if (shortAcks) ack.chop(4);
      answer(ack, kUnreliableRawMessage);
      if (repeatAcks) answer(ack, kUnreliableRawMessage);
      break;
    }
    case PT_OVER: {
      FileTail tail;
      ASSERT_TRUE(DecodeTail(bytes, length, tail));
      ASSERT_TRUE(offer);
      EXPECT_EQ(tail.index, offer->chunkCount);
      ASSERT_EQ(tail.length, offer->fileSize - offer->chunkCount * offer->chunkSize);
      if (tail.length) std::memcpy(file.data() + qsizetype(tail.index) * offer->chunkSize, tail.bytes, tail.length);
      tailCame = true;
      if (answerTail) answer(EncodeTailReply(cookie), CMD_LT_RAW_MSG);
      break;
    }
    case PT_CONTROL: {
      BYTE code = 0;
      ASSERT_TRUE(DecodeControl(bytes, length, code));
      controls.push_back(code);
      break;
    }
    default:
      ADD_FAILURE() << "a receiver's packet from the sender: " << int(head.type);
  }
}

inline SenderTest::SenderTest() {
  EXPECT_TRUE(dir.isValid());
  if (!StorageBase::FileView::IsFileViewExist(u"OSRoot:"_s)) {
    EXPECT_TRUE(StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, QString(), u"OSRoot:"_s, 0, 0));
  }
  connection->config->target = 20002;
  connection->config->sessionId = 77;
}

inline SenderTest::~SenderTest() = default;

inline QString SenderTest::MakeFile(const QString& name, qsizetype size) {
  QByteArray bytes(size, '\0');
  for (qsizetype i = 0; i < size; ++i) bytes[i] = char((i * 7 + i / 251) & 0xFF);
  const QString path = dir.filePath(name);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  EXPECT_EQ(file.write(bytes), size);
  return path;
}

inline QByteArray SenderTest::Contents(const QString& path) const {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return file.readAll();
}

inline void SenderTest::Bind(int protocolType, int netType, ServiceSource services) {
  connection->config->protocolType = protocolType;
  connection->config->netType = netType;
  sender = CFileSender::Make(services ? std::move(services) : ServiceSource([](REFIID, void** out) {
    *out = nullptr;
    return E_NOTFOUND;
  }));
  ASSERT_EQ(sender->SetLongConnection(connection.get()), S_OK);
  ASSERT_EQ(sender->Advise(sink.get()), S_OK);
}

inline DWORD SenderTest::Send(const QString& path) {
  DWORD reason = 0xFF;
  const BStr text(path);
  (void)sender->SendFile(text.get(), &reason);
  return reason;
}

inline void SenderTest::RunTcp(int limit) {
  peer.Process();
  for (int i = 0; i < limit && sink->results.empty(); ++i) {
    connection->Notify(LongCnnEvent::kSendReady);
    peer.Process();
  }
}

}  // namespace sender_test
