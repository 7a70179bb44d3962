// The file receiver against a fake long connection: offers, acceptance into a folder or to a
// path, chunks in any order with their acknowledgements, progress, the end, refusals, and
// taking up a partly received file again.
#include <gtest/gtest.h>

#include <vector>

#include "file_packets.h"
#include "interfaces/peer_channel.h"
#include "receive_folders.h"
#include "receiver/file_receiver.h"
#include "regain_records.h"
#include "shared/base_data.h"
#include "testing/manual_clock.h"
#include "testing/stubs/fake_long_connection.h"

using namespace peerway;
using testing_stubs::FakeLongConnection;

namespace {

// Must stay a chunk size that DecodeOffer accepts; an offer with 4000, for example, is refused
// before the receiver acts on it.
constexpr DWORD kOfferedChunk = 1000;
constexpr DWORD kCookie = 7;
constexpr DWORD kPeer = 20002;

// Records what the receiver reports, for the tests to compare afterwards. The destructor is
// private because the object belongs to its reference count: it has to be made with Make and held
// in a ComPtr, not placed on the stack.
class ReceiverEvents final : public ComObject<ReceiverEvents, SingleThreadCount, IFileReceiverSink> {
 public:
  struct Offer {
    QString name;
    DWORD size;
    BOOL resumable;
    DWORD length;
  };
  struct Progress {
    DWORD received;
    DWORD startBase;
  };
  std::vector<Offer> offers;
  std::vector<Progress> progress;
  int paused = 0;
  int resumed = 0;
  std::vector<DWORD> results;
  // Stays empty unless a completion brings data with a file name, so an empty value after the end
  // means that no file was saved.
  QString savedPath;

  HRESULT OnFileRequest(IFileReceiver*, BSTR name, DWORD size, BOOL resumable, DWORD length) override {
    // The BSTR belongs to the caller and may be gone after the call, so the text is kept as a
    // QString.
    offers.push_back({ToQString(name), size, resumable, length});
    return S_OK;
  }
  HRESULT OnProgress(IFileReceiver*, DWORD, DWORD received, DWORD startBase, DWORD) override {
    progress.push_back({received, startBase});
    return S_OK;
  }
  HRESULT OnPaused(IFileReceiver*) override {
    ++paused;
    return S_OK;
  }
  HRESULT OnResumed(IFileReceiver*) override {
    ++resumed;
    return S_OK;
  }
  HRESULT OnComplete(IFileReceiver*, DWORD result, IBaseData* data) override {
    results.push_back(result);
    if (data) (void)BaseData::GetStr(data, kSaveFileNameKey, savedPath);
    return S_OK;
  }

 private:
  ~ReceiverEvents() = default;
};

QByteArray Content(DWORD size) {
  QByteArray bytes(qsizetype(size), '\0');
  // Gives every chunk of 1000 different bytes: from one chunk to the next the values shift by 7000
  // + 1, which is 89 modulo 256. A chunk written at the wrong place therefore breaks the
  // comparison of contents.
  for (DWORD i = 0; i < size; ++i) bytes[i] = char(i * 7 + i / 1000);
  return bytes;
}

// Equal marks give equal identities and different marks different ones. The default 'i' fills the
// content digest with 0x69 and the name digest with 0x6A, so a mix-up of the halves is visible
// too.
FileIdentity IdentityOf(char mark) {
  FileIdentity identity;
  identity.content.fill(BYTE(mark));
  identity.name.fill(BYTE(mark + 1));
  return identity;
}

// One receiver on one fake connection with a recording sink.
struct Receiving {
  // Protocol type 0 is the TCP case and is paired with connection type 2; any other protocol gets
  // type 1. The sink is attached here, before a connection exists, so that no event can be missed.
  explicit Receiving(int protocolType = 0) {
    connection->config->sessionId = 77;
    connection->config->target = kPeer;
    connection->config->protocolType = protocolType;
    connection->config->connectionType = protocolType == 0 ? 2 : 1;
    EXPECT_EQ(receiver->Advise(events.get()), S_OK);
  }
  // The connection is handed over before it is established, so the receiver is already attached
  // when the channel comes up. A failed ASSERT leaves only this helper, not the calling test.
  void Bind() {
    ASSERT_EQ(receiver->SetLongConnection(connection.get()), S_OK);
    connection->Establish();
  }
  HRESULT Deliver(const QByteArray& packet, WORD seq = 0) { return connection->Deliver(packet, CMD_LT_RAW_MSG, seq); }
  void Offer(const QString& name, DWORD size, char identity = 'i', DWORD cookie = kCookie) {
    // The division drops the rest: 6321 bytes give 6 chunks, and 321 bytes are left for the tail.
    // A file smaller than a chunk has a count of 0 and arrives in the tail alone.
    FileOffer offer{size, size / kOfferedChunk, kOfferedChunk, name, IdentityOf(identity)};
    QByteArray packet;
    ASSERT_TRUE(EncodeOffer(cookie, offer, packet));
    // A peer's name may be longer than ours ever are: write its units into the field.
    for (qsizetype i = 0; i < name.size() && i < 255; ++i) {
      // Low byte first, starting at offset 18. The loop stops after 255 units, which leaves the
      // last unit of the field zero as terminator.
      packet[18 + 2 * i] = char(name[i].unicode() & 0xFF);
      packet[19 + 2 * i] = char(name[i].unicode() >> 8);
    }
    EXPECT_EQ(Deliver(packet), S_OK);
  }
  // An empty string is passed as a null pointer, so a test chooses between folder and path by
  // leaving the other empty. The BStr locals keep both texts alive until the call returns.
  HRESULT Accept(const QString& folder, const QString& path, DWORD* reason) {
    const BStr folderText(folder);
    const BStr pathText(path);
    return receiver->Accept(folder.isEmpty() ? nullptr : folderText.get(), path.isEmpty() ? nullptr : pathText.get(),
                            reason, nullptr);
  }
  // The index must name a whole chunk of the content. The length sent is always kOfferedChunk,
  // while mid() returns fewer bytes near the end.
  void Chunk(const QByteArray& content, DWORD index) {
    const QByteArray chunk = content.mid(qsizetype(index) * kOfferedChunk, kOfferedChunk);
    EXPECT_EQ(Deliver(EncodeChunk(kCookie, index, reinterpret_cast<const BYTE*>(chunk.constData()), kOfferedChunk)),
              S_OK);
  }
  // The tail's index is the number of whole chunks, one past the last chunk index. For content
  // that is an exact multiple, such as 3000 bytes, the tail has index 3 and no bytes, but it is
  // still needed to end the transfer.
  void Tail(const QByteArray& content) {
    const DWORD count = DWORD(content.size()) / kOfferedChunk;
    const QByteArray tail = content.mid(qsizetype(count) * kOfferedChunk);
    EXPECT_EQ(Deliver(EncodeTail(kCookie, count, reinterpret_cast<const BYTE*>(tail.constData()), DWORD(tail.size()))),
              S_OK);
  }
  // The packets sent of one type, and whether each went reliably.
  std::vector<QByteArray> Sent(FilePacketType type, std::vector<bool>* reliable = nullptr) const {
    std::vector<QByteArray> packets;
    for (std::size_t i = 0; i < connection->sent.size(); ++i) {
      // The first byte of a packet is its type. The connection's sent and sendInfos lists run in
      // parallel, so the index must be the same for both.
      if (BYTE(connection->sent[i][0]) != type) continue;
      packets.push_back(connection->sent[i]);
      BOOL needReply = FALSE;
      (void)connection->sendInfos[i]->GetBool(SendInfoKey::kNeedReply, &needReply);
      // Flags are appended and the vector is not cleared, so a test that passes the same vector
      // twice has to look at back() for the newest packet.
      if (reliable) reliable->push_back(needReply != FALSE);
    }
    return packets;
  }
  DWORD StartIndex() const {
    // Takes the newest offer reply, since a repeated offer is answered again. Without a readable
    // reply the result is 0xFFFFFFFF, which cannot be mistaken for a start at chunk 0.
    const auto replies = Sent(PT_RE_SHAKE);
    FileOfferReply reply;
    if (replies.empty() || !DecodeOfferReply(reinterpret_cast<const BYTE*>(replies.back().constData()),
                                             DWORD(replies.back().size()), reply))
      return 0xFFFFFFFF;
    return reply.startIndex;
  }
  std::vector<DWORD> RunEnds() const {
    std::vector<DWORD> ends;
    for (const QByteArray& packet : Sent(PT_RE_DATA)) {
      FileChunkAck ack;
      if (DecodeChunkAck(reinterpret_cast<const BYTE*>(packet.constData()), DWORD(packet.size()), ack))
        ends.push_back(ack.runEnd);
    }
    return ends;
  }

  // Members are released in reverse order, first the sink, then the receiver and the connection
  // last, so this struct's reference to the connection outlasts its reference to the receiver.
  ComPtr<FakeLongConnection> connection = FakeLongConnection::Make();
  ComPtr<CFileReceiver> receiver = CFileReceiver::Make();
  ComPtr<ReceiverEvents> events = ReceiverEvents::Make();
};

class FileReceiverTest : public ReceiveFolders {
 protected:
  void TearDown() override {
    // The query is set globally. Without this reset a test that pretends the disk is full would
    // make the next test's acceptance fail.
    SetFreeSpaceQuery(nullptr);
    ReceiveFolders::TearDown();
  }
  // Whether a new receiver would take up a partly received file of this offer, and how much.
  std::pair<BOOL, DWORD> Resumable(const QString& name, DWORD size, char identity = 'i') {
    // The probe's connection is never established and no offer is delivered. What it finds can
    // come only from what earlier receivers left behind, so it can be asked between two transfers.
    Receiving probe;
    EXPECT_EQ(probe.receiver->SetLongConnection(probe.connection.get()), S_OK);
    const QByteArray bytes = IdentityOf(identity).ToBytes();
    CBuffer buffer(bytes.constData(), DWORD(bytes.size()));
    BOOL resumable = FALSE;
    DWORD length = 0;
    EXPECT_EQ(probe.receiver->QueryResume(BStr(name).get(), size, buffer.GetBuffer(), &resumable, &length), S_OK);
    return {resumable, length};
  }

  // Time stands still unless a test advances it, and advance() also runs the timers that fall due.
  // No acknowledgement is repeated behind a test's back.
  testing_support::ScopedManualClock clock{100000};
};

TEST_F(FileReceiverTest, ChunksInAnyOrderMakeTheFileUnderItsNameOrTheFirstFreeNumber) {
  const QByteArray content = Content(6 * kOfferedChunk + 321);
  for (const bool taken : {false, true}) {
    // On the second round a file already has the wanted name. Its content is set to "older" so
    // that the last check can tell whether it was overwritten.
    if (taken) Write(Received(u"report.pdf"_s), "older");
    Receiving r;
    r.Bind();
    r.Offer(u"report.pdf"_s, DWORD(content.size()));
    ASSERT_EQ(r.events->offers.size(), 1u);
    EXPECT_EQ(r.events->offers[0].name, u"report.pdf"_s);
    EXPECT_EQ(r.events->offers[0].resumable, FALSE);

    DWORD reason = 99;
    ASSERT_EQ(r.Accept(u"UserDataFileRecv:"_s, QString(), &reason), S_OK);
    EXPECT_EQ(reason, 0u);
    std::vector<bool> reliable;
    ASSERT_EQ(r.Sent(PT_RE_SHAKE, &reliable).size(), 1u);
    EXPECT_EQ(reliable, std::vector<bool>{true});
    EXPECT_EQ(r.StartIndex(), 0u);
    // Until the end the data is kept under the .tmp name, and the final name is taken only when
    // the transfer completes.
    EXPECT_TRUE(QFile::exists(Received(u"report.tmp"_s)));

    for (const DWORD index : {0, 2, 3, 1}) r.Chunk(content, index);
    r.Offer(u"report.pdf"_s, DWORD(content.size()));  // the sender starts over on a new channel
    // Chunks 0 to 3 are here, though they came out of order, so the sender is told to go on at 4.
    // The repeated offer is answered without a second request to the sink, as the offer count at
    // the end confirms.
    EXPECT_EQ(r.StartIndex(), 4u);
    for (const DWORD index : {4, 5, 5}) r.Chunk(content, index);
    // Seven deliveries give seven acknowledgements: the duplicate of chunk 5 is acknowledged
    // again, because the first answer may have been lost. The frozen clock keeps repeats out of
    // this list.
    EXPECT_EQ(r.RunEnds(), (std::vector<DWORD>{kNoRunEnd, kNoRunEnd, kNoRunEnd, kNoRunEnd, kNoRunEnd, 4, 4}));
    // All six chunks have arrived, but the end is confirmed only after the tail has brought the
    // last 321 bytes.
    EXPECT_TRUE(r.Sent(PT_RE_OVER).empty());

    r.Tail(content);
    ASSERT_EQ(r.events->results, std::vector<DWORD>{FileTransferResult::kSuccess});
    ASSERT_EQ(r.Sent(PT_RE_OVER, &reliable).size(), 1u);
    EXPECT_TRUE(reliable.back());
    const QString saved = taken ? u"report(1).pdf"_s : u"report.pdf"_s;
    EXPECT_EQ(r.events->savedPath, Rooted(saved));
    EXPECT_EQ(Contents(Received(saved)), content);
    EXPECT_FALSE(QFile::exists(Received(u"report.tmp"_s)));
    EXPECT_EQ(r.events->offers.size(), 1u);
  }
  EXPECT_EQ(Contents(Received(u"report.pdf"_s)), "older");
  // A finished transfer leaves nothing to take up again, even for the same name, size and
  // identity.
  EXPECT_FALSE(Resumable(u"report.pdf"_s, DWORD(content.size())).first);
}

TEST_F(FileReceiverTest, ProgressComesAtMostEvery500MsExceptAtTheEnd) {
  const QByteArray content = Content(4 * kOfferedChunk + 5);
  Receiving r;
  r.Bind();
  r.Offer(u"p.bin"_s, DWORD(content.size()));
  DWORD reason = 0;
  ASSERT_EQ(r.Accept(u"UserDataFileRecv:"_s, QString(), &reason), S_OK);
  r.Chunk(content, 0);
  clock->advance(499);
  r.Chunk(content, 1);
  clock->advance(1);
  r.Chunk(content, 2);
  r.Chunk(content, 3);
  r.Tail(content);
  // Chunk 0 reports 1000 at once, chunk 1 is silent at 499 ms, and chunk 2 reports 3000 at 500 ms.
  // Chunk 3 falls in the same instant and is silent, then the tail reports 4005 regardless of the
  // interval.
  ASSERT_EQ(r.events->progress.size(), 3u);
  EXPECT_EQ(r.events->progress[0].received, kOfferedChunk);
  EXPECT_EQ(r.events->progress[1].received, 3 * kOfferedChunk);
  EXPECT_EQ(r.events->progress[2].received, DWORD(content.size()));
}

TEST_F(FileReceiverTest, OverTcpTheLatestAcknowledgementRepeatsEvery200Ms) {
  const QByteArray content = Content(3 * kOfferedChunk);
  for (const int protocol : {0, 1}) {
    Receiving r(protocol);
    r.Bind();
    // Each round offers another identity, so the second receiver cannot take the file for that of
    // the first.
    r.Offer(u"r.bin"_s, DWORD(content.size()), char('a' + protocol));
    DWORD reason = 0;
    ASSERT_EQ(r.Accept(u"UserDataFileRecv:"_s, QString(), &reason), S_OK);
    clock->advance(1000);
    EXPECT_TRUE(r.Sent(PT_RE_DATA).empty());  // nothing to repeat yet
    r.Chunk(content, 1);
    clock->advance(600);
    // For protocol 0, one acknowledgement for the chunk plus repeats at 200, 400 and 600 ms make
    // 4. The other protocol sends just the one.
    EXPECT_EQ(r.Sent(PT_RE_DATA).size(), protocol == 0 ? 4u : 1u) << protocol;
    r.Chunk(content, 0);
    r.Chunk(content, 2);
    r.Tail(content);
    const std::size_t acks = r.Sent(PT_RE_DATA).size();
    // 1000 ms would be enough for five repeats if the timer were still running after the end.
    clock->advance(1000);
    EXPECT_EQ(r.Sent(PT_RE_DATA).size(), acks);  // not after the end
  }
}

TEST_F(FileReceiverTest, APeersFileNameStaysOneFileInTheReceiveFolder) {
  struct Case {
    QString offered;
    QString saved;
  };
  const QString longName = QString(100, QChar(u'股')) + u".txt"_s;  // 304 bytes of UTF-8
  // Names are cut after the last separator of either kind, and each control character becomes one
  // underscore. The long name is cut to 255 bytes of UTF-8: each sign takes 3 bytes, so 85 of them
  // fit exactly and the extension is lost.
  const Case cases[] = {
      {u"../x"_s, u"x"_s},   {u"a\\b"_s, u"b"_s},
      {u"con"_s, u"_con"_s}, {u"a\u0001b\u001f.txt"_s, u"a_b_.txt"_s},
      {u".."_s, u"_"_s},     {longName, QString(85, QChar(u'股'))},
  };
  char identity = 'a';
  for (const Case& c : cases) {
    Receiving r;
    r.Bind();
    // Three bytes are less than a chunk, so the tail alone completes the file. A new identity each
    // time keeps the cases from being taken for one another.
    r.Offer(c.offered, 3, identity++);
    ASSERT_EQ(r.events->offers.size(), 1u);
    EXPECT_EQ(r.events->offers[0].name, c.saved) << c.saved.toStdString();
    DWORD reason = 0;
    ASSERT_EQ(r.Accept(u"UserDataFileRecv:"_s, QString(), &reason), S_OK) << c.saved.toStdString();
    r.Tail("abc");
    ASSERT_EQ(r.events->results, std::vector<DWORD>{FileTransferResult::kSuccess}) << c.saved.toStdString();
    EXPECT_EQ(r.events->savedPath, Rooted(c.saved));
    EXPECT_EQ(Contents(Received(c.saved)), "abc") << c.saved.toStdString();
  }
  // One file per case means that no name replaced another and that no .tmp file was left.
  EXPECT_EQ(QDir(Received(QString())).entryList(QDir::Files | QDir::NoDotAndDotDot).size(),
            qsizetype(std::size(cases)));
}

UINT64 LittleSpace(const QString&) { return 100; }
// All bits set means that the free space could not be found out. It must be told apart from a huge
// amount of space, which would let the file through.
UINT64 UnknownSpace(const QString&) { return ~UINT64(0); }

TEST_F(FileReceiverTest, RefusedAcceptancesSayWhyAndAnswerNothing) {
  // A plain file called blocker stands where two of the cases need a folder, so creating the
  // folder or the file in it fails.
  Write(Received(u"blocker"_s), "a file where a folder should be");
  struct Case {
    QString folder;
    QString path;
    FreeSpaceQuery space;
    DWORD reason;
  };
  const Case cases[] = {
      {QString(), u"UserDataFileRecv:../out.txt"_s, nullptr, FileAcceptReason::kUnsafeName},
      {QString(), u"UserDataFileRecv:in/con"_s, nullptr, FileAcceptReason::kUnsafeName},
      {u"UserDataFileRecv:blocker/"_s, QString(), nullptr, FileAcceptReason::kCannotCreate},
      {QString(), u"UserDataFileRecv:blocker/out.txt"_s, nullptr, FileAcceptReason::kCannotCreate},
      {u"UserDataFileRecv:"_s, QString(), LittleSpace, FileAcceptReason::kNoSpace},
      {u"UserDataFileRecv:"_s, QString(), UnknownSpace, FileAcceptReason::kSpaceUnknown},
  };
  for (const Case& c : cases) {
    SetFreeSpaceQuery(c.space);
    Receiving r;
    r.Bind();
    r.Offer(u"out.txt"_s, 5000);
    DWORD reason = 0;
    EXPECT_EQ(r.Accept(c.folder, c.path, &reason), E_FAIL) << c.reason;
    EXPECT_EQ(reason, c.reason);
    // Without an offer reply the sender gets no start index. No completion is reported either: the
    // refusal is known from the return value and the reason alone.
    EXPECT_TRUE(r.Sent(PT_RE_SHAKE).empty()) << c.reason;
    EXPECT_TRUE(r.events->results.empty()) << c.reason;
  }
  EXPECT_FALSE(QFile::exists(m_dir.filePath(u"out.txt"_s)));
}

TEST_F(FileReceiverTest, AnAcceptanceGivenBeforeTheOfferIsAppliedWhenItComes) {
  const QByteArray content = Content(kOfferedChunk + 1);
  Receiving r;
  r.connection->config->connectionType = 0;  // no channel yet
  ASSERT_EQ(r.receiver->SetLongConnection(r.connection.get()), S_OK);
  DWORD reason = 99;
  ASSERT_EQ(r.Accept(QString(), u"UserDataFileRecv:pictures/pic.png"_s, &reason), S_OK);
  EXPECT_EQ(reason, 0u);
  // The type has to change before Establish(), so that the receiver sees a usable channel when it
  // is told of it.
  r.connection->config->connectionType = 2;
  r.connection->Establish();
  r.Offer(u"whatever.exe"_s, DWORD(content.size()));
  // The offer is already answered, so the sink is not asked. The path given earlier also decides
  // the name, and the offered whatever.exe is not used.
  EXPECT_TRUE(r.events->offers.empty());
  EXPECT_EQ(r.StartIndex(), 0u);
  r.Chunk(content, 0);
  r.Tail(content);
  ASSERT_EQ(r.events->results, std::vector<DWORD>{FileTransferResult::kSuccess});
  EXPECT_EQ(r.events->savedPath, u"UserDataFileRecv:pictures/pic.png"_s);
  EXPECT_EQ(Contents(Received(u"pictures/pic.png"_s)), content);
}

TEST_F(FileReceiverTest, AnEndBeforeEveryChunkIsNotAcknowledgedAndLeavesTheFileToResume) {
  const QByteArray content = Content(4 * kOfferedChunk + 10);
  Receiving r;
  r.Bind();
  r.Offer(u"early.bin"_s, DWORD(content.size()));
  DWORD reason = 0;
  ASSERT_EQ(r.Accept(u"UserDataFileRecv:"_s, QString(), &reason), S_OK);
  r.Chunk(content, 0);
  r.Chunk(content, 1);
  r.Chunk(content, 3);
  r.Tail(content);
  // Chunk 2 is missing. Confirming the end would tell the sender that the file had arrived whole,
  // so the receiver ends as broken instead.
  EXPECT_TRUE(r.Sent(PT_RE_OVER).empty());
  EXPECT_EQ(r.events->results, std::vector<DWORD>{FileTransferResult::kReceiverBroken});
  EXPECT_TRUE(r.events->savedPath.isEmpty());
  // Chunk 3 arrived but is not in the file, which holds just the unbroken part, 2000 bytes. That
  // is why the length of the .tmp file can serve as the point to resume from.
  EXPECT_EQ(Contents(Received(u"early.tmp"_s)), content.left(2 * kOfferedChunk));
  EXPECT_EQ(Resumable(u"early.bin"_s, DWORD(content.size())), std::make_pair(TRUE, 2 * kOfferedChunk));
}

TEST_F(FileReceiverTest, ALostConnectionEndsWith8AndTheNextOfferTakesUpTheFileInWholeChunks) {
  const QByteArray content = Content(5 * kOfferedChunk + 77);
  {
    Receiving first;
    first.Bind();
    first.Offer(u"big.iso"_s, DWORD(content.size()));
    DWORD reason = 0;
    ASSERT_EQ(first.Accept(u"UserDataFileRecv:"_s, QString(), &reason), S_OK);
    for (const DWORD index : {0, 1, 3}) first.Chunk(content, index);
    first.connection->Break();
    EXPECT_EQ(first.events->results, std::vector<DWORD>{FileTransferResult::kReceiverBroken});
    first.Chunk(content, 2);  // nothing more is written once the transfer ended
  }
  // Half a chunk more on disk, as a write cut short leaves it.
  Write(Received(u"big.tmp"_s), content.left(2 * kOfferedChunk) + QByteArray(500, 'x'));
  // The query reports the bytes on disk as they are, 2500, not rounded to chunks.
  EXPECT_EQ(Resumable(u"big.iso"_s, DWORD(content.size())), std::make_pair(TRUE, 2 * kOfferedChunk + 500));

  Receiving second;
  second.Bind();
  second.Offer(u"big.iso"_s, DWORD(content.size()), 'i', kCookie);
  ASSERT_EQ(second.events->offers.size(), 1u);
  EXPECT_EQ(second.events->offers[0].resumable, TRUE);
  EXPECT_EQ(second.events->offers[0].length, 2 * kOfferedChunk + 500);
  DWORD reason = 0;
  ASSERT_EQ(second.Accept(u"UserDataFileRecv:"_s, QString(), &reason), S_OK);
  // 2500 / 1000 = 2, so the half chunk is dropped and chunk 2 is asked for in full. Progress
  // likewise counts from 2000, and the final comparison shows that the 'x' bytes were overwritten.
  EXPECT_EQ(second.StartIndex(), 2u);
  for (const DWORD index : {2, 3, 4}) second.Chunk(content, index);
  ASSERT_FALSE(second.events->progress.empty());
  EXPECT_EQ(second.events->progress[0].startBase, 2 * kOfferedChunk);
  second.Tail(content);
  ASSERT_EQ(second.events->results, std::vector<DWORD>{FileTransferResult::kSuccess});
  EXPECT_EQ(Contents(Received(u"big.iso"_s)), content);
  EXPECT_FALSE(Resumable(u"big.iso"_s, DWORD(content.size())).first);
}

TEST_F(FileReceiverTest, SizeProbesOfOurThreeSizesAreAnsweredAndOthersNot) {
  Receiving r;
  r.Bind();
  for (const DWORD size : {1000u, 4000u, 8000u, 0xFFFFFFFFu}) {
    // Bytes 1 to 4 keep the cookie from the encoder. The type at 0 and the size at 5 to 8, high
    // byte first, are replaced by hand, because the encoder itself refuses sizes such as 4000.
    QByteArray probe = EncodeChunkAck(kCookie, {});  // any packet of 9 bytes or more
    probe[0] = char(PT_SIZE_CONFIRM);
    probe[5] = char(size >> 24);
    probe[6] = char(size >> 16);
    probe[7] = char(size >> 8);
    probe[8] = char(size);
    EXPECT_EQ(r.Deliver(probe), S_OK);
  }
  const auto answers = r.Sent(PT_RE_SIZE_CONFIRM);
  // Only 1000 and 8000 are answered, each with nine bytes plus padding of that size. The other two
  // probes are dropped silently, and their delivery still returns S_OK.
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].size(), qsizetype(9 + 1000));
  EXPECT_EQ(answers[1].size(), qsizetype(9 + 8000));
}

TEST_F(FileReceiverTest, PausesAndResumesFollowTheNewestControl) {
  const QByteArray content = Content(2 * kOfferedChunk);
  Receiving r;
  r.Bind();
  r.Offer(u"c.bin"_s, DWORD(content.size()));
  DWORD reason = 0;
  ASSERT_EQ(r.Accept(u"UserDataFileRecv:"_s, QString(), &reason), S_OK);
  // The last argument is the sequence number that orders the controls. After the pause with 9, a
  // resume with 7 is older and must not undo it.
  EXPECT_EQ(r.Deliver(EncodeControl(kCookie, kControlPause), 9), S_OK);
  EXPECT_EQ(r.Deliver(EncodeControl(kCookie, kControlResume), 7), S_OK);       // late
  EXPECT_EQ(r.Deliver(EncodeControl(kCookie + 1, kControlResume), 10), S_OK);  // another transfer's
  EXPECT_EQ(r.events->paused, 1);
  EXPECT_EQ(r.events->resumed, 0);
  // Number 10 was already used by the other transfer's control, and it still counts here. Controls
  // with a foreign cookie leave this transfer's order untouched.
  EXPECT_EQ(r.Deliver(EncodeControl(kCookie, kControlResume), 10), S_OK);
  EXPECT_EQ(r.events->resumed, 1);

  // Our own pause goes to the sender under the cookie of its offer, and reliably, since a lost
  // control would leave the two ends in different states.
  ASSERT_EQ(r.receiver->Pause(), S_OK);
  std::vector<bool> reliable;
  const auto controls = r.Sent(PT_CONTROL, &reliable);
  ASSERT_EQ(controls.size(), 1u);
  EXPECT_EQ(controls[0], EncodeControl(kCookie, kControlPause));
  EXPECT_TRUE(reliable[0]);
}

}  // namespace
