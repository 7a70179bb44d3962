// Incoming files on the scripted peer service: the offer and its safe name, acceptance into
// the chosen folder (delayed in bursts, refused when too long), the security refusal, an
// acceptance that cannot be sent, refusals, the 60-second connection time-out, malformed
// offers, and completion.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "transfer_fixture.h"

namespace filetransfer_test {
namespace {

// The first session number. offerFile adds the count of requests heard so far, so the first offer
// runs on 7001 and the next on 7002.
constexpr DWORD kSession = 7001;

// Plays the peer and the user around the manager. Each offer adds a connection, and one that
// passes the security check also adds a receiver, so the same index in connections and receivers
// means the same offer only while none was refused.
class ReceiveTest : public TransferTest {
 protected:
  // A peer offers the file on a new session; its cookie.
  DWORD offerFile(const QString& name, DWORD size = 500) {
    // The count before the offer gives the session its number and proves below that exactly one
    // request was announced.
    const DWORD before = DWORD(listener->of(Heard::Request).size());
    EXPECT_EQ(offer(OfferData(name, size).get(), kSession + before), S_OK);
    const auto requests = listener->of(Heard::Request);
    EXPECT_EQ(requests.size(), before + 1u);
    // 0 stands for no request, as cookies start at 1; it also keeps back() off an empty list after
    // a failed check.
    return requests.empty() ? 0 : requests.back().cookie;
  }
  // Accepts as the user would. An empty fullPath is passed as null, which leaves the target to the
  // folder and the offered name. The result and the path are copied out on failure too, since the
  // tests of refused targets read them.
  HRESULT accept(DWORD cookie, const QString& folder, const QString& fullPath = {}, int* result = nullptr,
                 QString* saved = nullptr) {
    int code = 0;
    BStr path;
    const HRESULT hr = manager->Accept(kPeer, cookie, BStr(folder).get(),
                                       fullPath.isEmpty() ? nullptr : BStr(fullPath).get(), &code, path.Put());
    if (result) *result = code;
    if (saved) *saved = ToQString(path.get());
    return hr;
  }
};

TEST_F(ReceiveTest, OfferedFileIsAnnouncedAndReceivedIntoTheChosenFolder) {
  // Leaves only the receiver of this offer to be counted below.
  receivers.clear();
  const DWORD cookie = offerFile(u"notes.txt"_s, 1234);
  ASSERT_EQ(cookie, 1u);
  const Heard request = listener->of(Heard::Request)[0];
  EXPECT_EQ(request.uin, kPeer);
  EXPECT_EQ(request.app, kFileTransferAppId);
  EXPECT_EQ(request.text, u"notes.txt"_s);
  EXPECT_EQ(request.size, 1234u);
  EXPECT_EQ(request.securityFlag, 0);
  ASSERT_EQ(receivers.size(), 1u);
  FakeLongConnection& connection = *connections[0];
  EXPECT_EQ(connection.config->applyType, LongCnnApplyType::kFileTransfer);
  EXPECT_TRUE(connection.config->realtimePreference);
  EXPECT_EQ(receivers[0]->offeredName, u"notes.txt"_s);
  // The receiver has to work over the very connection the offer came on, so the interface pointers
  // are compared.
  EXPECT_EQ(receivers[0]->connection.get(), static_cast<ILongConnection*>(&connection));
  EXPECT_EQ(reportedState(kPeer, cookie), TransferRunState::kRequest);

  QTemporaryDir folder;
  // The scripted receiver gets its result from the test, so the test puts the finished file there
  // itself, with execute bits that completion has to take away.
  const QString target = folder.filePath(u"notes.txt"_s);
  QFile file(target);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("peer bytes");
  file.close();
  ASSERT_TRUE(QFile::setPermissions(target, QFile::permissions(target) | QFile::ExeOwner | QFile::ExeOther));

  ASSERT_EQ(accept(cookie, folder.path() + u'/'), S_OK);
  EXPECT_EQ(receivers[0]->acceptedFolders, std::vector<QString>{folder.path() + u'/'});
  EXPECT_EQ(connection.accepts, 1);
  EXPECT_EQ(reportedState(kPeer, cookie), TransferRunState::kConnecting);
  connection.Establish();
  EXPECT_EQ(listener->of(Heard::Connected).size(), 1u);
  receivers[0]->Complete(FileTransferResult::kSuccess, target);
  receivers[0]->Complete(FileTransferResult::kReceiverBroken);  // late: ignored
  // The second Complete reported a broken receiver, so a success here shows that the first result
  // stands.
  const auto done = completion(cookie);
  ASSERT_TRUE(done);
  EXPECT_EQ(done->value, TransferResultCode::kSuccess);
  EXPECT_EQ(done->text, target);
  EXPECT_FALSE(QFile::permissions(target) & (QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther));
  EXPECT_FALSE(connection.closed);  // after success it stays until the kernel goes
}

TEST_F(ReceiveTest, OfferedNamesWithPathPartsAreCutToASafeBaseName) {
  // Both kinds of slash count as separators, whatever the platform. A leading dot stays, but ".."
  // would name a folder and becomes "_".
  const std::pair<QString, QString> cases[] = {
      {u"../../.bashrc"_s, u".bashrc"_s},
      {u"..\\..\\evil.sh"_s, u"evil.sh"_s},
      {u"/etc/passwd"_s, u"passwd"_s},
      {u".."_s, u"_"_s},
  };
  for (const auto& [offered, safe] : cases) {
    SCOPED_TRACE(offered.toStdString());
    const DWORD cookie = offerFile(offered);
    EXPECT_EQ(listener->of(Heard::Request).back().text, safe);
    EXPECT_EQ(receivers.back()->offeredName, safe);
    // The security check, the listener and the receiver all get the cut name, so what is checked
    // is what is shown and saved.
    EXPECT_EQ(security->checked.back(), safe);
    // Without a separator at the end of the folder the file still lands inside it.
    int result = 0;
    QString saved;
    ASSERT_EQ(accept(cookie, u"/tmp/recv"_s, {}, &result, &saved), S_OK);
    // The clock stands still in this loop, so answers to the peer after the first may still be
    // held back; the receiver has its folder as soon as Accept returns.
    EXPECT_EQ(receivers.back()->acceptedFolders.back(), u"/tmp/recv"_s);
  }
}

TEST_F(ReceiveTest, SafeDegreeRefusalAnswersThePeerAndTellsTheUser) {
  security->refuse = true;
  const DWORD cookie = offerFile(u"setup.exe"_s);
  const Heard request = listener->of(Heard::Request)[0];
  EXPECT_EQ(request.securityFlag, 1);
  EXPECT_EQ(request.reason, u"refused setup.exe"_s);
  EXPECT_EQ(request.transferred, 0u);
  EXPECT_TRUE(receivers.empty());  // no file receiver for a refused file
  FakeLongConnection& connection = *connections[0];
  // The peer is answered during the offer itself, without a step by the user.
  EXPECT_EQ(connection.refusals, 1);
  CBuffer reason;
  ASSERT_TRUE(BaseData::GetMem(connection.lastRefusal.get(), u"bufRefuseSeason", reason));
  // The reason travels as bare UTF-16 bytes, two to a unit, hence the halved size. A terminating
  // zero counted in the buffer would make the comparison fail.
  EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(reason.GetData()), reason.GetSize() / 2),
            u"they refused setup.exe"_s);
  EXPECT_EQ(reportedState(kPeer, cookie), -1);  // ended: it reports nothing
  // E_FAIL means the cookie is known but no longer waiting; an unknown one gives E_INVALIDARG.
  EXPECT_EQ(manager->Refuse(kPeer, cookie), E_FAIL);
}

TEST_F(ReceiveTest, AcceptanceThatCannotBeSentEndsWithResult3) {
  const DWORD first = offerFile(u"a.txt"_s);
  connections[0]->acceptResult = E_ACCESSDENIED;
  // Accept still returns S_OK although the connection turns the answer down; the failure arrives
  // as a completion.
  ASSERT_EQ(accept(first, u"/tmp/"_s), S_OK);
  ASSERT_TRUE(completion(first));
  EXPECT_EQ(completion(first)->value, TransferResultCode::kAcceptNotDelivered);
  EXPECT_TRUE(connections[0]->closed);

  // A second later, the new acceptance is not held back as part of a burst.
  now += 1;
  const DWORD second = offerFile(u"b.txt"_s);
  ASSERT_EQ(accept(second, u"/tmp/"_s), S_OK);
  // Here the connection took the acceptance and reports only afterwards that it did not arrive;
  // the result is the same.
  connections[1]->HandShake(LongCnnHandShakeEvent::kAcceptNotDelivered);
  ASSERT_TRUE(completion(second));
  EXPECT_EQ(completion(second)->value, TransferResultCode::kAcceptNotDelivered);
}

TEST_F(ReceiveTest, AcceptancesOfOneSecondAreSpacedOut) {
  const DWORD first = offerFile(u"a.txt"_s);
  const DWORD second = offerFile(u"b.txt"_s);
  // Both acceptances fall on the same value of now: the first goes out at once, the second waits
  // for the clock.
  ASSERT_EQ(accept(first, u"/tmp/"_s), S_OK);
  ASSERT_EQ(accept(second, u"/tmp/"_s), S_OK);
  EXPECT_EQ(connections[0]->accepts, 1);
  EXPECT_EQ(connections[1]->accepts, 0);
  // Accepted by the user but not yet sent to the peer, which is a state of its own before
  // kConnecting.
  EXPECT_EQ(reportedState(kPeer, second), TransferRunState::kBeAccepted);
  clock->advance(10);
  EXPECT_EQ(connections[1]->accepts, 1);
}

TEST_F(ReceiveTest, FullPathsLongerThan256CharactersAreRefusedAndHandedBack) {
  for (const auto& [length, accepted] : {std::pair{256, true}, std::pair{257, false}}) {
    SCOPED_TRACE(length);
    // Moves on a second so that the spacing of acceptances plays no part here.
    now += 1;
    const QString name = u"n.txt"_s;
    const DWORD cookie = offerFile(name);
    // Folder and name together make exactly the wanted length: for 256 that is one slash, 249
    // letters, one slash and the 5 characters of the name.
    const QString folder = u"/"_s + QString(length - 2 - int(name.size()), u'f') + u'/';
    int result = 0;
    QString saved;
    EXPECT_EQ(SUCCEEDED(accept(cookie, folder, {}, &result, &saved)), accepted);
    if (!accepted) {
      EXPECT_EQ(result, TransferResultCode::kNameTooLong);
      EXPECT_EQ(saved, folder + name);
      // The length is checked before the receiver is asked, so it never saw the path.
      EXPECT_TRUE(receivers.back()->acceptedPaths.empty());
    }
  }
}

TEST_F(ReceiveTest, ReceiverRefusalOfTheTargetGivesTheMappedResult) {
  const DWORD cookie = offerFile(u"a.txt"_s);
  receivers[0]->acceptReason = FileAcceptReason::kNoSpace;
  int result = 0;
  EXPECT_EQ(accept(cookie, u"/tmp/"_s, {}, &result), E_FAIL);
  EXPECT_EQ(result, TransferResultCode::kNoSpace);
  // The receiver is asked before the peer is answered; after its refusal no acceptance goes out.
  EXPECT_EQ(connections[0]->accepts, 0);
}

TEST_F(ReceiveTest, RefuseOnlyWhileTheRequestWaits) {
  const DWORD waiting = offerFile(u"a.txt"_s);
  EXPECT_EQ(manager->Refuse(kPeer, waiting), S_OK);
  EXPECT_EQ(connections[0]->refusals, 1);
  EXPECT_TRUE(connections[0]->closed);

  const DWORD accepted = offerFile(u"b.txt"_s);
  ASSERT_EQ(accept(accepted, u"/tmp/"_s), S_OK);
  // Once accepted, the offer can no longer be refused: the call fails, the peer hears nothing and
  // the transfer goes on connecting.
  EXPECT_EQ(manager->Refuse(kPeer, accepted), E_FAIL);
  EXPECT_EQ(connections[1]->refusals, 0);
  EXPECT_EQ(reportedState(kPeer, accepted), TransferRunState::kConnecting);
  EXPECT_EQ(manager->Refuse(kPeer, 99), E_INVALIDARG);
}

TEST_F(ReceiveTest, ConnectionsNotUpWithin60SecondsEndWithResult8) {
  const DWORD cookie = offerFile(u"a.txt"_s);
  ASSERT_EQ(accept(cookie, u"/tmp/"_s), S_OK);
  clock->advance(1000);  // the tick arms the time-out
  // 60,999 ms after the acceptance nothing has ended; the next millisecond is the 60,000th since
  // the tick.
  clock->advance(59999);
  EXPECT_FALSE(completion(cookie));
  clock->advance(1);
  ASSERT_TRUE(completion(cookie));
  EXPECT_EQ(completion(cookie)->value, TransferResultCode::kConnectionFailed);
}

TEST_F(ReceiveTest, TransferThatConnectsInTimeIsNotTimedOut) {
  const DWORD cookie = offerFile(u"a.txt"_s);
  ASSERT_EQ(accept(cookie, u"/tmp/"_s), S_OK);
  clock->advance(1000);
  connections[0]->Establish();
  // Well past the 60 seconds, so a time-out left armed after the connection came up would show
  // here.
  clock->advance(70000);
  EXPECT_FALSE(completion(cookie));
}

TEST_F(ReceiveTest, ConnectionEndsGiveTheirResults) {
  // A closed connection gives its result by the reason: a lost channel is an interruption, failed
  // connectors a failed connection, and the general reason counts as the peer's cancel.
  const std::pair<std::function<void(FakeLongConnection&)>, int> cases[] = {
      {[](FakeLongConnection& c) { c.Break(); }, TransferResultCode::kConnectionFailed},
      {[](FakeLongConnection& c) { c.CloseWith(LongCnnCloseReason::kChannelLost); }, TransferResultCode::kInterrupted},
      {[](FakeLongConnection& c) { c.CloseWith(LongCnnCloseReason::kOther); }, TransferResultCode::kCancelledByPeer},
      {[](FakeLongConnection& c) { c.CloseWith(LongCnnCloseReason::kConnectorsFailed); },
       TransferResultCode::kConnectionFailed},
  };
  for (const auto& [end, result] : cases) {
    SCOPED_TRACE(result);
    // The offer is never accepted here, so the result comes from the way the connection ends
    // alone.
    const DWORD cookie = offerFile(u"f"_s + QString::number(listener->heard.size()));
    connections.back()->Establish();
    end(*connections.back());
    ASSERT_TRUE(completion(cookie));
    EXPECT_EQ(completion(cookie)->value, result);
  }
}

TEST_F(ReceiveTest, MalformedOrForeignOffersAreNotTaken) {
  using talkpane::request_codec::EncodeCheckList;
  using talkpane::request_codec::EncodeDescription;
  const QByteArray goodList = EncodeCheckList(QByteArray(32, '\x11'));
  QByteArray oddName = EncodeDescription(u"ab"_s, 1);
  // The description starts with the name's length in bytes, high byte first. "ab" takes 4 bytes; 5
  // cannot be a whole number of UTF-16 units.
  oddName[1] = 5;
  // Builds one entry of the check list: two bytes of type, two of length, both high byte first,
  // then the content. Type 1 with 31 bytes starts 00 01 00 1F.
  const auto entry = [](quint16 type, QByteArray bytes) {
    QByteArray out;
    out.append(char(type >> 8)).append(char(type & 0xFF));
    out.append(char(bytes.size() >> 8)).append(char(bytes.size() & 0xFF));
    return out + bytes;
  };
  // The short description announces 4 bytes of name and carries one. Its size is given as 3
  // because the text starts with a zero byte, where a plain C string would end.
  const std::pair<const char*, ComPtr<IBaseData>> cases[] = {
      {"odd name length", OfferData(oddName, goodList)},
      {"short description", OfferData(QByteArray("\x00\x04"
                                                 "a",
                                                 3),
                                      goodList)},
      {"no check code", OfferData(EncodeDescription(u"a"_s, 1), entry(2, "\x00"))},
      {"check code of 31 bytes", OfferData(EncodeDescription(u"a"_s, 1), entry(1, QByteArray(31, 'c')))},
      {"empty type 3", OfferData(EncodeDescription(u"a"_s, 1), goodList + entry(3, {}))},
  };
  // Each offer gets a session of its own, so none can be turned down for repeating an earlier one.
  DWORD session = 100;
  for (const auto& [name, data] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(offer(data.get(), ++session), E_FAIL);
  }
  GUID foreign = kFileTransferAppId;
  // Only the last byte of the application id differs, so the whole id has to be compared.
  foreign.Data4[7] = 0x66;
  EXPECT_EQ(offer(OfferData(u"a"_s, 1).get(), ++session, foreign), E_FAIL);
  EXPECT_TRUE(listener->heard.empty());

  // A check code of 40 bytes is used by its first 32; no cookie went to the refused offers
  // other than the malformed ones that reached a kernel.
  EXPECT_EQ(offer(OfferData(EncodeDescription(u"a"_s, 1), entry(1, QByteArray(40, 'c'))).get(), ++session), S_OK);
  EXPECT_EQ(listener->of(Heard::Request).size(), 1u);
}

TEST_F(ReceiveTest, StoppedManagerTakesNoRequests) {
  ComPtr<IUnknown> hook;
  // The handler is fetched before the stop and kept, as the peer service could still call it
  // afterwards.
  ASSERT_EQ(manager->GetExtension(uuidof<ILongCnnRequestHandler>(), GUID_NULL, nullptr, hook.Put()), S_OK);
  ComPtr<ILongCnnRequestHandler> handler;
  ASSERT_EQ(hook.As(handler), S_OK);
  const auto request = OfferData(u"a.txt"_s, 1);
  ASSERT_EQ(handler->OnLongCnnRequest(&kFileTransferAppId, 1, kPeer, request.get()), S_OK);
  EXPECT_EQ(listener->of(Heard::Request).size(), 1u);
  (void)manager->OnStop();
  // The new session rules out a repeat. S_OK here does not mean that the request was taken: the
  // count of announced requests stays at 1.
  EXPECT_EQ(handler->OnLongCnnRequest(&kFileTransferAppId, 2, kPeer, request.get()), S_OK);
  EXPECT_EQ(listener->of(Heard::Request).size(), 1u);
  ComPtr<IUnknown> other;
  EXPECT_EQ(manager->GetExtension(uuidof<IFileTransferEvent>(), GUID_NULL, nullptr, other.Put()), E_FAIL);
}

TEST_F(ReceiveTest, CookiesComeFromOneCounterForBothDirections) {
  EXPECT_EQ(send(u"/tmp/a"_s, nullptr, kPeer), 1u);
  EXPECT_EQ(offerFile(u"x"_s), 2u);
  // Another peer does not start a new count either, so a cookie is not used twice across peers.
  EXPECT_EQ(send(u"/tmp/b"_s, nullptr, kPeer + 1), 3u);
}

TEST_F(ReceiveTest, CommandsForUnknownPeersOrCookies) {
  EXPECT_EQ(manager->Cancel(kPeer, 1), E_INVALIDARG);
  EXPECT_EQ(manager->Close(kPeer, 1), E_INVALIDARG);
  EXPECT_EQ(manager->SetPause(0, kPeer, 1), E_INVALIDARG);
  EXPECT_EQ(manager->ReportTransferInfo(kPeer, 0), E_INVALIDARG);
  const DWORD cookie = offerFile(u"a.txt"_s);
  EXPECT_EQ(manager->Cancel(kPeer, cookie + 1), E_INVALIDARG);
  // For a peer with a transfer, Close answers an unknown cookie with E_FAIL where Cancel gives
  // E_INVALIDARG; for a peer without one, both give E_INVALIDARG.
  EXPECT_EQ(manager->Close(kPeer, cookie + 1), E_FAIL);
  // Missing arguments leave the offer as it was, so the cancel below still finds it.
  EXPECT_EQ(manager->Accept(kPeer, cookie, nullptr, nullptr, nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(manager->Cancel(kPeer, cookie), S_OK);
  EXPECT_EQ(connections[0]->cancels, 1);
  EXPECT_FALSE(completion(cookie));  // the user's own cancel raises no completion
}

TEST_F(ReceiveTest, UserPauseAndResumeMoveTheRunState) {
  const DWORD cookie = offerFile(u"a.txt"_s);
  ASSERT_EQ(accept(cookie, u"/tmp/"_s), S_OK);
  connections[0]->Establish();
  // The first argument is 0 to pause and 1 to resume.
  EXPECT_EQ(manager->SetPause(0, kPeer, cookie), S_OK);
  EXPECT_EQ(receivers[0]->pauses, 1);
  EXPECT_EQ(reportedState(kPeer, cookie), TransferRunState::kPause);
  EXPECT_EQ(manager->SetPause(1, kPeer, cookie), S_OK);
  EXPECT_EQ(reportedState(kPeer, cookie), TransferRunState::kTransfer);
}

}  // namespace
}  // namespace filetransfer_test
