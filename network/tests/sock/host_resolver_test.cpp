// The host resolver: lookups on its worker, results on the main thread through its timer,
// shared lookups, cancelled callers, the address cache and shut-down.
#include <gtest/gtest.h>

#include <QThread>

#include "interfaces/host_resolver.h"
#include "shared/buffer.h"
#include "sock/host_resolver_service.h"
#include "testing/event_loop.h"
#include "testing/manual_clock.h"

using namespace Qt::StringLiterals;
using testing_support::runUntil;

namespace {

QString textOf(IBuffer* buffer, bool wide) {
  BYTE* data = nullptr;
  DWORD size = 0;
  if (!buffer || FAILED(buffer->GetData(&data)) || FAILED(buffer->GetSize(&size)) || !data) return {};
  if (!wide) return QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(data), qsizetype(size / 2));
}

ComPtr<IBuffer> buffer(const void* data, DWORD size) {
  ComPtr<IBuffer> b;
  EXPECT_TRUE(BaseData::CreateBuffer(b.Put()));
  EXPECT_TRUE(SUCCEEDED(b->SetData(static_cast<const BYTE*>(data), size)));
  return b;
}
ComPtr<IBuffer> wide(const QString& text) { return buffer(text.utf16(), DWORD(text.size() * 2)); }
ComPtr<IBuffer> narrow(const QByteArray& text) { return buffer(text.constData(), DWORD(text.size())); }

struct Result {
  QString host;
  QString service;
  LONG result = -1;
  QString address;
  WORD port = 0;
  DWORD cookie = 0;
  bool onMainThread = false;
};

class RecordingSink : public ComObject<RecordingSink, AtomicCount, IHostResolverSink> {
 public:
  HRESULT OnResolveResult(IBuffer* host, IBuffer* service, LONG result, IBuffer* address, WORD port,
                          DWORD cookie) override {
    results.push_back({textOf(host, true), textOf(service, false), result, textOf(address, true), port, cookie,
                       QThread::currentThread() == QCoreApplication::instance()->thread()});
    return S_OK;
  }
  std::vector<Result> results;

 private:
  ~RecordingSink() = default;
};

class HostResolver : public ::testing::Test {
 protected:
  HRESULT resolve(const QString& host, const QByteArray& service, IHostResolverSink* sink, DWORD& cookie) {
    return resolver->Resolve(wide(host).get(), narrow(service).get(), sink, &cookie);
  }

  // Lookups finish on the worker in real time; what follows runs on the hand-driven clock.
  static void twoMoreTicks() {
    testing_support::ScopedManualClock clock;
    clock->advance(2 * netsock::CHostResolver::kTickMs);
  }

  ComPtr<netsock::CHostResolver> resolver = netsock::CHostResolver::Make();
};

TEST_F(HostResolver, ResolvesNamesAndLiteralsAndReportsOnTheMainThread) {
  struct Case {
    QString host;
    QByteArray service;
    QString address;
    WORD port;
  };
  const Case cases[] = {{u"localhost"_s, "80", u"127.0.0.1"_s, 80},
                        {u"127.0.0.5"_s, QByteArray("81\0\0\0\0\0\0\0\0", 10), u"127.0.0.5"_s, 81}};
  for (const Case& c : cases) {
    const auto sink = RecordingSink::Make();
    DWORD cookie = 0;
    ASSERT_EQ(resolve(c.host, c.service, sink.get(), cookie), S_OK);
    EXPECT_NE(cookie, 0u);
    ASSERT_TRUE(runUntil([&] { return !sink->results.empty(); })) << c.host.toStdString();
    ASSERT_EQ(sink->results.size(), 1u);
    const Result& r = sink->results[0];
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.host, c.host);
    EXPECT_EQ(r.address, c.address);
    EXPECT_EQ(r.port, c.port);
    EXPECT_EQ(r.cookie, cookie);
    EXPECT_TRUE(r.onMainThread);
  }

  // The cache answers for the host text exactly as it was resolved.
  ComPtr<IBuffer> cached;
  ASSERT_EQ(resolver->GetCachedAddress(wide(u"localhost"_s).get(), cached.Put()), S_OK);
  EXPECT_EQ(textOf(cached.get(), true), u"127.0.0.1");
  EXPECT_EQ(resolver->GetCachedAddress(wide(u"LOCALHOST"_s).get(), cached.Put()), E_FAIL);
}

TEST_F(HostResolver, OneLookupServesEveryCallerAndACancelledCallerHearsNothing) {
  auto first = RecordingSink::Make();
  const auto second = RecordingSink::Make();
  const auto third = RecordingSink::Make();
  DWORD a = 0;
  DWORD b = 0;
  DWORD c = 0;
  ASSERT_EQ(resolve(u"localhost"_s, "443", first.get(), a), S_OK);
  ASSERT_EQ(resolve(u"localhost"_s, "443", second.get(), b), S_OK);
  ASSERT_EQ(resolve(u"localhost"_s, "443", third.get(), c), S_OK);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, c);

  // The first caller gives up and goes away before the answer.
  EXPECT_EQ(resolver->CancelResolve(first.get(), a), S_OK);
  first.reset();
  EXPECT_EQ(resolver->CancelResolve(third.get(), a), S_OK);

  ASSERT_TRUE(runUntil([&] { return !second->results.empty(); }));
  twoMoreTicks();
  EXPECT_EQ(second->results.size(), 1u);
  EXPECT_EQ(second->results[0].port, 443);
  EXPECT_TRUE(third->results.empty());
}

TEST_F(HostResolver, RefusesMissingArgumentsAndAnswersEveryoneAtShutDown) {
  const auto sink = RecordingSink::Make();
  DWORD cookie = 0;
  EXPECT_EQ(resolver->Resolve(nullptr, narrow("80").get(), sink.get(), &cookie), E_INVALIDARG);
  EXPECT_EQ(resolver->Resolve(wide(u"localhost"_s).get(), narrow("80").get(), nullptr, &cookie), E_INVALIDARG);
  EXPECT_EQ(resolver->Resolve(wide(u"localhost"_s).get(), narrow({}).get(), sink.get(), &cookie), E_INVALIDARG);
  EXPECT_EQ(resolver->CancelResolve(nullptr, 1), E_INVALIDARG);

  // A caller still waiting at shut-down is told that its lookup gave up.
  ASSERT_EQ(resolve(u"localhost"_s, "8080", sink.get(), cookie), S_OK);
  EXPECT_EQ(resolver->OnStop(), S_OK);
  ASSERT_EQ(sink->results.size(), 1u);
  EXPECT_EQ(sink->results[0].result, 3);
  EXPECT_TRUE(sink->results[0].address.isNull());
  EXPECT_EQ(resolve(u"localhost"_s, "8080", sink.get(), cookie), E_FAIL);
  twoMoreTicks();
  EXPECT_EQ(sink->results.size(), 1u);
}

}  // namespace
