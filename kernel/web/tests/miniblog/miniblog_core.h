// A platform core for the miniblog tests: NetWork's client-server sender talking to a
// scripted fake service on 127.0.0.1, and one Kernel miniblog component.
#pragma once

#include <QByteArray>

#include "interfaces/cs_processor.h"
#include "port/bstr.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "testing/core/linked_module.h"
#include "testing/core/test_core.h"
#include "testing/login/fake_scripted_service.h"
#include "testing/net/fake_cs_server.h"

namespace miniblog_test {

using namespace Qt::StringLiterals;

inline constexpr DWORD kSelf = 10001;

// The big-endian number at `at` of a request body; all ones when the body is too short.
inline DWORD DwordAt(const QByteArray& body, int at) {
  if (body.size() < at + 4) return DWORD(-1);
  return DWORD(BYTE(body[at])) << 24 | DWORD(BYTE(body[at + 1])) << 16 | DWORD(BYTE(body[at + 2])) << 8 |
         DWORD(BYTE(body[at + 3]));
}

// A successful list reply claiming `total` items, with `count` of them, each written by
// `writeItem(out, i)`.
template <typename WriteItem>
QByteArray ListPage(DWORD total, DWORD count, WriteItem writeItem) {
  QByteArray out = testing_login::FakeScriptedService::Result(0);
  testing_login::FakeScriptedService::PutDword(out, total);
  testing_login::FakeScriptedService::PutDword(out, count);
  for (DWORD i = 0; i < count; ++i) writeItem(out, i);
  return out;
}

class MiniBlogCore {
 public:
  MiniBlogCore(const QString& name, const CLSID& clsid, const IID& service)
      : m_core({{u"ConnectionMgr"_s, CLSID_CIMConnectionMgr, u"libNetWork.so"_s, {uuidof<IIMConnectionMgr>()}},
                {u"CsSender"_s, CLSID_CIMCSProcessorForLogin, u"libNetWork.so"_s, {uuidof<ICSSender>()}},
                {name, clsid, testing_core::kLinkedModule, {service}}}),
        m_fake(m_server) {
    m_ready = m_core.started() && start();
  }
  ~MiniBlogCore() {
    if (m_processor) (void)m_processor->Stop();
  }

  bool ready() const { return m_ready; }
  testing_core::TestCore& core() { return m_core; }
  testing_login::FakeScriptedService& fake() { return m_fake; }
  // Every request still waiting times out now, and later sends fail.
  void timeOutWaiting() { (void)m_processor->Stop(); }

  // Body builder for 64-bit numbers.
  static void PutInt64(QByteArray& out, INT64 value) {
    testing_login::FakeScriptedService::PutDword(out, DWORD(UINT64(value) >> 32));
    testing_login::FakeScriptedService::PutDword(out, DWORD(value));
  }

 private:
  bool start() {
    const QByteArray key("MINIBLOG-KEY-016", 16);
    m_server.setKey(key);
    if (!m_server.listen()) return false;
    const auto sender = m_core.service<ICSSender>();
    ComPtr<IBaseData> options;
    if (!sender || FAILED(sender.As(m_processor)) || !BaseData::CreateData(options.Put())) return false;
    CBuffer keyBuffer(key.constData(), DWORD(key.size()));
    options->SetDword(u"dwUin", kSelf);
    options->SetMem(u"buf16SessionKey", keyBuffer.GetBuffer());
    (void)m_processor->SetOption(options.get());
    return SUCCEEDED(m_processor->SetServer(BStr(u"127.0.0.1"_s).get(), m_server.port(), kConnectTcp)) &&
           SUCCEEDED(m_processor->Start());
  }

  testing_core::TestCore m_core;
  testing_net::FakeCsServer m_server{testing_net::FakeCsServer::Transport::Tcp};
  testing_login::FakeScriptedService m_fake;
  ComPtr<IIMCSProcessorForLogin> m_processor;
  bool m_ready = false;
};

}  // namespace miniblog_test
