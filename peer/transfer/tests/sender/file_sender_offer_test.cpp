// Preparing a file to offer: the refusals with their reasons, the identity the offer carries,
// and a second send while one is running.
#include "interfaces/storage_file.h"
#include "port/bstr.h"
#include "sender_fixture.h"
#include "shared/buffer.h"

using namespace Qt::StringLiterals;

namespace sender_test {
namespace {

// Checks what happens between naming a file and sending its first chunk: which files are refused
// and why, what the offer says, and how a prepared file, its cookie and a running transfer affect
// a later send. Prepare calls PrepareFile and returns the reason, passing the HRESULT on when the
// caller wants it. The reason starts at 0xFF so that one left unwritten does not pass for zero.
// The tests then send, and let the scripted peer process what reached the fake connection to look
// at the offer it received.
DWORD Prepare(CFileSender* sender, const QString& path, HRESULT* result = nullptr) {
  DWORD reason = 0xFF;
  const BStr text(path);
  const HRESULT hr = sender->PrepareFile(text.get(), &reason);
  if (result) *result = hr;
  return reason;
}

TEST_F(SenderTest, PrepareRefusesWhatCannotBeOffered) {
  Bind(ChannelPath::kTcp);
  const QString longest = MakeFile(QString(123, u'n') + u".txt"_s, 10);  // 127 units
  const QString tooLong = MakeFile(QString(124, u'n') + u".txt"_s, 10);  // 128 units
  const QString empty = MakeFile(u"empty.txt"_s, 0);
  const QString huge = dir.filePath(u"huge.bin"_s);
  {
    QFile file(huge);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One byte more than a DWORD can hold. The shift needs the 64-bit type, as shifting a 32-bit
    // int by 32 is undefined.
    ASSERT_TRUE(file.resize(qint64(1) << 32));  // sparse: 4 GiB without the disk space
  }
  const QString locked = MakeFile(u"locked.txt"_s, 10);
  ComPtr<IFile> writer;  // held without sharing, so nobody may read it meanwhile
  // NoTruncate keeps the ten bytes, so the file is refused for being locked and not for being
  // empty. The handle has to stay open until the cases below have run.
  ASSERT_TRUE(StorageBase::File::CreateFileW(u"OSRoot:"_s + locked,
                                             FileOpen::Write | FileOpen::Create | FileOpen::NoTruncate, writer.Put()));

  struct Case {
    QString path;
    DWORD reason;
  };
  const Case cases[] = {
      {dir.filePath(u"missing.txt"_s), FileSendReason::kMissing},
      {locked, FileSendReason::kCannotOpen},
      {empty, FileSendReason::kEmpty},
      {huge, FileSendReason::kTooLarge},
      {tooLong, FileSendReason::kNameTooLong},
      {longest, FileSendReason::kSuccess},
  };
  for (const Case& c : cases) {
    HRESULT hr = S_OK;
    EXPECT_EQ(Prepare(sender.get(), c.path, &hr), c.reason) << c.path.toStdString();
    EXPECT_EQ(hr, c.reason == FileSendReason::kSuccess ? S_OK : E_FAIL);
    DWORD size = 0;
    // A refused file leaves no size behind to ask for.
    EXPECT_EQ(sender->GetFileSize(&size), c.reason == FileSendReason::kSuccess ? S_OK : E_FAIL);
    // SendFile reports the same refusal and sends nothing.
    if (c.reason != FileSendReason::kSuccess) {
      EXPECT_EQ(Send(c.path), c.reason);
    }
  }
  // The accepted file was prepared but not sent, so even that case leaves the connection unused.
  EXPECT_TRUE(connection->sent.empty());
  EXPECT_EQ(sender->PrepareFile(nullptr, nullptr), E_INVALIDARG);
}

TEST_F(SenderTest, OfferCarriesTheFileAndItsIdentity) {
  Bind(ChannelPath::kTcp);
  const QString path = MakeFile(u"report.pdf"_s, 25000);
  ASSERT_EQ(Prepare(sender.get(), path), FileSendReason::kSuccess);
  CBuffer hash;
  ASSERT_EQ(sender->GetFileHash(hash.GetBuffer()), S_OK);
  ASSERT_EQ(hash.GetSize(), 32u);
  DWORD size = 0;
  ASSERT_EQ(sender->GetFileSize(&size), S_OK);
  EXPECT_EQ(size, 25000u);

  ASSERT_EQ(Send(path), FileSendReason::kSuccess);
  // The peer records the offer without answering, so no chunk follows and the offer stays the sole
  // message counted below.
  peer.answerOffers = false;
  peer.Process();
  ASSERT_TRUE(peer.offer);
  EXPECT_EQ(peer.offer->fileName, u"report.pdf"_s);
  EXPECT_EQ(peer.offer->fileSize, 25000u);
  EXPECT_EQ(peer.offer->chunkSize, kLargeChunkSize);
  // 25000 bytes hold two whole chunks of 10000; the remaining 5000 are not counted, as they travel
  // as the tail.
  EXPECT_EQ(peer.offer->chunkCount, 2u);
  EXPECT_EQ(peer.offer->identity.ToBytes(), QByteArray(reinterpret_cast<const char*>(hash.GetData()), 32));
  ASSERT_EQ(connection->sendInfos.size(), 1u);
  EXPECT_EQ(connection->CommandOf(0), CMD_LT_RAW_MSG);
  EXPECT_TRUE(connection->IsReliable(0));
}

TEST_F(SenderTest, PreparedCookieStaysForItsOwnPathOnly) {
  Bind(ChannelPath::kTcp);
  peer.answerOffers = false;
  const QString first = MakeFile(u"a.txt"_s, 100);
  const QString second = MakeFile(u"b.txt"_s, 100);
  ASSERT_EQ(Prepare(sender.get(), first), FileSendReason::kSuccess);
  // Asking for the next cookie draws one itself, and the value before it belongs to the
  // preparation.
  const DWORD preparedFirst = NextTransferCookie() - 1;  // the one the preparation drew
  ASSERT_EQ(Send(second), FileSendReason::kSuccess);
  peer.Process();
  EXPECT_EQ(peer.offer->fileName, u"b.txt"_s);
  EXPECT_NE(peer.cookie, preparedFirst);

  // The fixture's sender is now busy with b.txt, so the matching path is tried on a second sender
  // with its own connection.
  const ComPtr<FakeLongConnection> again = FakeLongConnection::Make();
  ScriptedReceiver otherPeer(*again);
  otherPeer.answerOffers = false;
  const ComPtr<CFileSender> other = CFileSender::Make(ServiceSource());
  ASSERT_EQ(other->SetLongConnection(again.get()), S_OK);
  ASSERT_EQ(Prepare(other.get(), first), FileSendReason::kSuccess);
  const DWORD preparedAgain = NextTransferCookie() - 1;
  DWORD reason = 0xFF;
  ASSERT_EQ(other->SendFile(BStr(first).get(), &reason), S_OK);
  otherPeer.Process();
  // Sending the prepared path itself uses the cookie drawn by the preparation instead of a new
  // one.
  EXPECT_EQ(otherPeer.cookie, preparedAgain);
}

TEST_F(SenderTest, SecondSendWhileSendingIsRefusedAndTheFirstGoesOn) {
  Bind(ChannelPath::kTcp);
  const QString first = MakeFile(u"first.bin"_s, 30000);
  const QString second = MakeFile(u"second.bin"_s, 100);
  ASSERT_EQ(Send(first), FileSendReason::kSuccess);
  EXPECT_EQ(Send(second), FileSendReason::kBusy);
  RunTcp();
  ASSERT_EQ(sink->results, std::vector<DWORD>{FileTransferResult::kSuccess});
  // The refused send put no offer of its own on the connection.
  EXPECT_EQ(peer.offers, 1);
  EXPECT_EQ(peer.file, Contents(first));
  // Idle again: the next file may follow on the same object.
  EXPECT_EQ(Send(second), FileSendReason::kSuccess);
}

TEST_F(SenderTest, ControlsNeedARunningTransfer) {
  Bind(ChannelPath::kTcp);
  EXPECT_EQ(sender->Pause(), E_FAIL);
  EXPECT_EQ(sender->Resume(), E_FAIL);
  // Starts at 1 so that the 0 below must have been written by the call, which succeeds even when
  // idle.
  DWORD size = 1;
  EXPECT_EQ(sender->GetTransferredSize(&size), S_OK);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(sender->GetFileHash(CBuffer().GetBuffer()), E_FAIL);
}

}  // namespace
}  // namespace sender_test
