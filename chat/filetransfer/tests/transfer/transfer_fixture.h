// The file-transfer manager over a scripted peer service: every long connection, file sender
// and file receiver it asks for is a fake the test drives, the security centre answers as the
// test says, the listeners record every event, and time runs on the manual clock.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include <QString>

#include "interfaces/file_transfer.h"
#include "kernels/request_codec.h"
#include "manager/file_transfer_mgr.h"
#include "security/security_center.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "testing/manual_clock.h"
#include "testing/stubs/fake_file_receiver.h"
#include "testing/stubs/fake_file_sender.h"
#include "testing/stubs/fake_long_connection.h"

namespace filetransfer_test {

using namespace Qt::StringLiterals;
using testing_stubs::FakeFileReceiver;
using testing_stubs::FakeFileSender;
using testing_stubs::FakeLongConnection;

// Default target of send() and default origin of incoming sessions, so tests of both directions
// talk to one peer.
inline constexpr DWORD kPeer = 20002;

// What a listener heard: the event, its key and the values that matter to the tests.
struct Heard {
  // The callbacks fill this struct by position: kind, uin, cookie, app, value. Changing the order
  // of these members would break those initialisers.
  enum Kind { Request, Accepted, PauseChanged, Connected, Progress, Complete, Report } kind;
  DWORD uin = 0;
  DWORD cookie = 0;
  GUID app{};
  int value = 0;          // Complete: the result; Report: bSend; PauseChanged: resumed
  DWORD size = 0;         // Accepted, Request, Progress: the file size
  DWORD transferred = 0;  // Progress; Request: the received length
  QString text;           // Request: the file name; Complete: strSaveFileName; Report: strFileName
  QString reason;         // Complete: strDeniedOfServerReason; Request: strSecurityPrompt
  // Stays -1 when a report came without a record, so an unread state is not mistaken for a real
  // one.
  int runState = -1;      // Report
  int result = -1;        // Report
  // Tells an absent string from an empty one, which the text in reason alone cannot do.
  bool hasReason = false;
  CHAR securityFlag = 0;  // Request
};

// Takes both kinds of event, so that requests and transfer events land in one list in the order
// they arrived. It is reference counted, and the private destructor means it has to be held
// through ComPtr.
class Listener final : public ComObject<Listener, SingleThreadCount, IFileTransferEvent, IFileRequestSink> {
 public:
  std::vector<Heard> heard;

  HRESULT OnFileRequest(DWORD uin, const GUID* app, DWORD cookie, BSTR name, DWORD size, DWORD received,
                        IBaseData* info) override {
    Heard h{Heard::Request, uin, cookie, *app};
    h.size = size;
    h.transferred = received;
    h.text = ToQString(name);
    h.hasReason = BaseData::GetStr(info, u"strSecurityPrompt", h.reason);
    // Without an info record the flag keeps its initial 0.
    if (info) (void)info->GetChar(u"cSecurityFlag", &h.securityFlag);
    heard.push_back(h);
    return S_OK;
  }
  HRESULT OnAccepted(DWORD uin, const GUID* app, DWORD cookie, DWORD size) override {
    Heard h{Heard::Accepted, uin, cookie, *app};
    h.size = size;
    heard.push_back(h);
    return S_OK;
  }
  HRESULT OnPauseChanged(DWORD uin, const GUID* app, DWORD cookie, int resumed) override {
    heard.push_back(Heard{Heard::PauseChanged, uin, cookie, *app, resumed});
    return S_OK;
  }
  HRESULT OnConnected(DWORD uin, const GUID* app, DWORD cookie, int) override {
    heard.push_back(Heard{Heard::Connected, uin, cookie, *app});
    return S_OK;
  }
  // The last two values are not recorded, so no test can check them through this listener.
  HRESULT OnProgress(DWORD uin, const GUID* app, DWORD cookie, DWORD size, DWORD done, DWORD, DWORD) override {
    Heard h{Heard::Progress, uin, cookie, *app};
    h.size = size;
    h.transferred = done;
    heard.push_back(h);
    return S_OK;
  }
  HRESULT OnComplete(DWORD uin, const GUID* app, DWORD cookie, int result, IBaseData* data) override {
    Heard h{Heard::Complete, uin, cookie, *app, result};
    (void)BaseData::GetStr(data, kSaveFileNameKey, h.text);
    // GetStr's answer is kept as well, because tests need to know whether a reason was sent at
    // all.
    h.hasReason = BaseData::GetStr(data, u"strDeniedOfServerReason", h.reason);
    heard.push_back(h);
    return S_OK;
  }
  HRESULT OnReportTransferInfo(DWORD uin, const GUID* app, DWORD cookie, int send, IBaseData* record) override {
    Heard h{Heard::Report, uin, cookie, *app, send};
    (void)BaseData::GetStr(record, u"strFileName", h.text);
    if (record) {
      (void)record->GetInt(u"nRunState", &h.runState);
      (void)record->GetInt(u"nResult", &h.result);
      (void)record->GetDword(u"dwFileSize", &h.size);
    }
    heard.push_back(h);
    return S_OK;
  }

  // Returns copies in order of arrival. Later events do not show up in a result already taken, so
  // call it again after driving the fakes.
  std::vector<Heard> of(Heard::Kind kind) const {
    std::vector<Heard> found;
    for (const Heard& h : heard)
      if (h.kind == kind) found.push_back(h);
    return found;
  }

 private:
  ~Listener() = default;
};

// Refuses every file with the two prompts while `refuse` is set.
class FakeSecurityCenter final
    : public ComObject<FakeSecurityCenter, SingleThreadCount, talkpane::ITXFileTransferSecurityCenter> {
 public:
  // Read at each check, so a test may switch it between two files.
  bool refuse = false;
  std::vector<QString> checked;

  // The name is recorded before the verdict, so accepted files are listed too. Without refusal the
  // prompts are left as the caller passed them. With it, Detach gives up both strings and the
  // caller has to free them.
  HRESULT CheckFile(DWORD, BSTR name, int* verdict, BSTR* recvPrompt, BSTR* sendPrompt) override {
    if (!verdict || !recvPrompt || !sendPrompt) return E_INVALIDARG;
    checked.push_back(ToQString(name));
    *verdict = talkpane::SecurityVerdict::kNoObjection;
    if (!refuse) return S_OK;
    *recvPrompt = BStr(u"refused "_s + ToQString(name)).Detach();
    *sendPrompt = BStr(u"they refused "_s + ToQString(name)).Detach();
    *verdict = talkpane::SecurityVerdict::kRefuse;
    return S_OK;
  }
  HRESULT Reserved4(DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD) override { return S_OK; }
  HRESULT Reserved5(DWORD) override { return S_OK; }
  HRESULT SetLevel(BYTE) override { return S_OK; }

 private:
  ~FakeSecurityCenter() = default;
};

// The request data a peer's file offer carries.
inline ComPtr<IBaseData> OfferData(const QByteArray& description, const QByteArray& checkList) {
  ComPtr<IBaseData> data;
  EXPECT_TRUE(BaseData::CreateData(data.Put()));
  // The bytes go in as given, so a test can also offer a description or check list that does not
  // decode.
  CBuffer first(description.constData(), DWORD(description.size()));
  CBuffer second(checkList.constData(), DWORD(checkList.size()));
  (void)data->SetMem(talkpane::request_codec::kDescriptionKey, first.GetBuffer());
  (void)data->SetMem(talkpane::request_codec::kCheckListKey, second.GetBuffer());
  return data;
}

// Builds a well-formed offer through the codec, with a fixed check list of 32 bytes of 0x11 that
// tests can predict.
inline ComPtr<IBaseData> OfferData(const QString& name, DWORD size) {
  return OfferData(talkpane::request_codec::EncodeDescription(name, size),
                   talkpane::request_codec::EncodeCheckList(QByteArray(32, '\x11')));
}

// Tests act through send() or offer(); the manager then asks the factories for fakes, which are
// kept in creation order in connections, senders and receivers. The test drives those fakes and
// reads the outcome from the listener. Time has two sources that do not move together: clock runs
// the timers in milliseconds, while now is the second that requests are counted in.
class TransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    talkpane::TransferEnvironment environment;
    // Session 0 asks for an outgoing connection, any other value for one that a peer has opened.
    // The factories read the fixture's fields when called, so a test must set them before the send
    // or offer they should affect.
    environment.createConnection = [this](DWORD session) -> ComPtr<ILongConnection> {
      if (!connectionsAvailable) return {};
      auto connection = FakeLongConnection::Make();
      connection->connectResult = nextConnectResult;
      // An outgoing connection gets 900 plus the number made so far: 900 for the first, 901 for
      // the second.
      connection->config->sessionId = session != 0 ? session : DWORD(900 + connections.size());
      // For an incoming session the peer and application are known beforehand. For an outgoing one
      // they are left for the manager to fill in, which the first send test checks.
      if (session != 0) {
        connection->config->target = incomingPeer;
        connection->config->app = kFileTransferAppId;
      }
      // The test and the manager share one object, so events raised on it reach the manager's
      // sink.
      connections.push_back(connection);
      return ComPtr<ILongConnection>(connection);
    };
    environment.createSender = [this]() -> ComPtr<IFileSender> {
      auto sender = FakeFileSender::Make();
      // Size and prepare reason are copied here; changing the fixture's fields later does not
      // touch senders already made.
      sender->fileSize = nextFileSize;
      sender->prepareReason = nextPrepareReason;
      senders.push_back(sender);
      return ComPtr<IFileSender>(sender);
    };
    environment.createReceiver = [this]() -> ComPtr<IFileReceiver> {
      auto receiver = FakeFileReceiver::Make();
      receivers.push_back(receiver);
      return ComPtr<IFileReceiver>(receiver);
    };
    environment.securityCenter = [this] { return ComPtr<talkpane::ITXFileTransferSecurityCenter>(security); };
    environment.transferListeners = [this] {
      return std::vector<ComPtr<IFileTransferEvent>>{ComPtr<IFileTransferEvent>(listener)};
    };
    environment.requestListeners = [this] {
      return std::vector<ComPtr<IFileRequestSink>>{ComPtr<IFileRequestSink>(listener)};
    };
    // Advancing the clock does not change this value. Tests add to now themselves when the next
    // request should not be delayed.
    environment.nowSeconds = [this] { return now; };
    manager = talkpane::CFileTransferMgr::Make(std::move(environment));
    // A fatal failure in SetUp keeps gtest from running the test body on a manager that did not
    // start.
    ASSERT_EQ(manager->OnStart(), S_OK);
  }
  void TearDown() override {
    (void)manager->OnStop();
    // Released here, after OnStop, while the listener and the fakes that the factories use still
    // exist.
    manager.reset();
  }

  // Sends the path to the peer; the cookie, or nothing when the start failed.
  std::optional<DWORD> send(const QString& path, int* result = nullptr, DWORD peer = kPeer) {
    // Must start at 0, since SendFile rejects a cookie that is already set.
    DWORD cookie = 0;
    int code = -1;
    const HRESULT hr = manager->SendFile(&kFileTransferAppId, peer, BStr(path).get(), 0, &cookie, &code);
    // Copied before the failure check, so the caller learns the result even when no cookie comes
    // back.
    if (result) *result = code;
    if (FAILED(hr)) return std::nullopt;
    return cookie;
  }
  // A peer's request on a new session; the manager's answer.
  HRESULT offer(IBaseData* request, DWORD session, const GUID& app = kFileTransferAppId) {
    // Use a non-zero session: the connection factory above takes 0 for an outgoing connection.
    return manager->OnLongCnnRequest(&app, session, request);
  }
  // The requests the listener heard, the last one first found by cookie.
  std::optional<Heard> completion(DWORD cookie) const {
    // Nothing found means that the transfer has not ended, or that reportedState() or the test
    // cleared the record since.
    std::optional<Heard> found;
    for (const Heard& h : listener->of(Heard::Complete))
      if (h.cookie == cookie) {
        // EXPECT lets the loop go on, so after a repeat the later event is returned and the test
        // still fails.
        EXPECT_FALSE(found) << "OnComplete twice for cookie " << cookie;
        found = h;
      }
    return found;
  }
  // The run state the last report of the cookie shows.
  int reportedState(DWORD peer, DWORD cookie) {
    // Throws away everything heard so far, so check earlier events before calling this. The
    // manager is then made to report anew, and -1 means that the cookie was not in that report.
    listener->heard.clear();
    (void)manager->ReportTransferInfo(peer, 0);
    for (const Heard& h : listener->of(Heard::Report))
      if (h.cookie == cookie) return h.runState;
    return -1;
  }

  // Declared first, so the manual clock is in place before the other members are built and goes
  // away after them.
  testing_support::ScopedManualClock clock;
  ComPtr<Listener> listener = Listener::Make();
  ComPtr<FakeSecurityCenter> security = FakeSecurityCenter::Make();
  std::vector<ComPtr<FakeLongConnection>> connections;
  std::vector<ComPtr<FakeFileSender>> senders;
  std::vector<ComPtr<FakeFileReceiver>> receivers;
  bool connectionsAvailable = true;
  HRESULT nextConnectResult = S_OK;
  DWORD incomingPeer = kPeer;
  DWORD nextFileSize = 1000;
  DWORD nextPrepareReason = FileSendReason::kSuccess;
  INT64 now = 1'700'000'000;
  // Declared last and reset in TearDown, because its factories point back into this fixture.
  ComPtr<talkpane::CFileTransferMgr> manager;
};

}  // namespace filetransfer_test
