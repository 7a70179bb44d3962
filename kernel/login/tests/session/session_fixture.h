// The sign-in tests' fixture: a platform core with Kernel's IM centre, NetWork, Storage and
// the fakes, a fake login service on 127.0.0.1, and recording sinks.
#pragma once

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QTemporaryDir>

#include "interfaces/callback_sinks.h"
#include "interfaces/cs_receiver.h"
#include "interfaces/im_center.h"
#include "session/im_center_impl.h"
#include "session/session_timings.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "testing/event_loop.h"
#include "testing/login/fake_login_service.h"
#include "testing/login/login_core.h"
#include "testing/login/login_fakes.h"

namespace session_test {

using namespace Qt::StringLiterals;
using testing_login::FakeLoginService;
using testing_login::LoginCore;

inline const QByteArray kDigest = QCryptographicHash::hash("secret", QCryptographicHash::Md5);

class ResultSink final : public ComObject<ResultSink, SingleThreadCount, ISinkHelper> {
 public:
  HRESULT OnResult(LONG code, IBaseData* data) override {
    codes.push_back(code);
    failure = 0;
    if (data && FAILED(data->GetDword(u"@CallbackResult_dwRetCode", &failure))) failure = 0;
    if (data && FAILED(data->GetDword(u"ServerRetCode", &serverCode))) serverCode = 0;
    if (data) (void)BaseData::GetStr(data, u"@CallbackResult_strFailPrompt", prompt);
    return S_OK;
  }
  std::vector<LONG> codes;
  DWORD failure = 0;
  DWORD serverCode = 0;
  QString prompt;

 private:
  ~ResultSink() = default;
};

class NetEvents final : public ComObject<NetEvents, SingleThreadCount, IIMNetEventSink> {
 public:
  HRESULT OnKicked(BSTR prompt) override {
    kicked = ToQString(prompt);
    return S_OK;
  }
  HRESULT OnNetLost(LONG* relogin) override {
    ++lost;
    if (askRelogin) *relogin = 1;
    return S_OK;
  }
  HRESULT OnNetRestored(LONG*) override {
    ++restored;
    return S_OK;
  }
  QString kicked;
  int lost = 0;
  int restored = 0;
  bool askRelogin = false;

 private:
  ~NetEvents() = default;
};

class PushSink final : public ComObject<PushSink, SingleThreadCount, ICSReceiverSink> {
 public:
  HRESULT OnReceive(DWORD subCommand, IBaseData* data, IBuffer* body) override {
    received.push_back(subCommand);
    DWORD from = 0;
    if (data && SUCCEEDED(data->GetDword(u"dwMsgFromUin", &from))) lastFrom = from;
    CBuffer bytes;
    bytes = body;
    lastBody = bytes.ToByteArray();
    bodies.push_back(lastBody);
    return S_OK;
  }
  std::vector<DWORD> received;
  std::vector<QByteArray> bodies;
  DWORD lastFrom = 1;
  QByteArray lastBody;

 private:
  ~PushSink() = default;
};

// An extension configuration: "candelay" and one "info" element per sub-command text.
inline ComPtr<IBaseData> PushConfig(const char16_t* canDelay, std::initializer_list<const char16_t*> commands) {
  ComPtr<IBaseData> config;
  ComPtr<IBaseArray> info;
  if (!BaseData::CreateData(config.Put())) return {};
  config->SetStr(u"candelay", canDelay);
  (void)config->CreateArray(u"info", info.Put());
  for (const char16_t* command : commands) {
    ComPtr<IBaseData> element;
    (void)info->CreateData(element.Put());
    element->SetStr(u"cmd", command);
  }
  return config;
}

// The failure a sign-in ends with when a command gets no answer (silence, a lost connection).
// Command 1: with nothing remembered there is no session server. Command 2: its only listed
// server fails. Command 3: the login answer times out.
struct UnansweredCommand {
  WORD command;
  DWORD failure;
};
inline const auto kUnansweredCommands = ::testing::Values(UnansweredCommand{1, ImLoginFailure::kNoSessionServer},
                                                          UnansweredCommand{2, ImLoginFailure::kNoSessionServer},
                                                          UnansweredCommand{3, ImLoginFailure::kLoginTimeOut});

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTimings();
    Timings().loginRetryLimit = 0;
    // One try, answered within seconds on loopback however loaded the machine; a silent server
    // still ends the sign-in well inside the test's wait.
    Timings().loginRetryIntervalSec = 3;
    Timings().keepAliveRetryLimit = 0;
    Timings().keepAliveRetryIntervalSec = 0;
    Timings().keepAliveMs = 60000;
    Timings().netCheckMs = 60000;
    Timings().isNetConnectionOK = [this] { return m_networkUp ? 1 : 0; };
    Timings().isRouteChanged = [](DWORD) { return 0; };
    FolderBases() = {m_dirs.path() + u"/docs"_s, m_dirs.path() + u"/data"_s};
    testing_login::StatusState() = {};
    testing_login::UpgradeState() = {};
    testing_login::HistoryState() = {};
    Timings().postQuit = [this] { ++m_quits; };
    ASSERT_TRUE(m_service.listen());
    m_service.addAccount(u"alice"_s, kDigest, 10001);
    m_service.setServerList({{0x0100007F, m_service.port(), 1}});
    m_core = std::make_unique<LoginCore>(std::initializer_list<WORD>{m_service.port()});
    ASSERT_TRUE(m_core->ready());
    m_center = m_core->service<IIMCenter>();
    ASSERT_TRUE(m_center);
  }
  void TearDown() override {
    m_center.reset();
    m_core.reset();
    ResetTimings();
  }

  CIMCenter& centre() { return *static_cast<CIMCenter*>(m_center.get()); }

  // Signs in and waits for the outcome; the sink's codes.
  ComPtr<ResultSink> login(const QString& account, const QByteArray& digest, HRESULT* result = nullptr) {
    auto sink = ResultSink::Make();
    BStr text(account);
    const HRESULT hr =
        m_center->Login(text.get(), reinterpret_cast<const BYTE*>(digest.constData()), 1, 0, FALSE, sink.get());
    if (result) *result = hr;
    if (SUCCEEDED(hr)) {
      EXPECT_TRUE(testing_support::runUntil([&] { return !sink->codes.empty(); }));
    }
    return sink;
  }

  QTemporaryDir m_dirs;
  FakeLoginService m_service;
  std::unique_ptr<LoginCore> m_core;
  ComPtr<IIMCenter> m_center;
  bool m_networkUp = true;
  int m_quits = 0;  // quit orders to the message loop
};

}  // namespace session_test
