#include <gtest/gtest.h>

#include <memory>

#include "network/socket_base.h"
#include "network/socket_sink_object.h"

namespace {

// Serves two socket call-back interfaces, each with AddRef and Release of its own.
class TwoSocketSink final : public SocketSinkObject<TwoSocketSink, AtomicCount, VTCPSocketSink, VUDPObjectSink> {
 public:
  explicit TwoSocketSink(std::shared_ptr<int> life) : m_life(std::move(life)) {}
  void OnSend(LPCWSTR) override {}
  void OnRecv(LPCWSTR, int, const BYTE*, BOOL*) override {}
  void OnOpen(LPCWSTR, LPCWSTR, UINT) override {}
  void OnRecv(LPCWSTR, LPCWSTR, UINT, int, const BYTE*, BOOL*) override {}
  void OnClose(LPCWSTR) override {}

 private:
  ~TwoSocketSink() override = default;
  std::shared_ptr<int> m_life;
};

// References taken through either call-back interface and through the object are one count,
// so the object lives until the last of them goes, whichever interface that one comes through.
TEST(SocketSinkObject, EveryInterfaceCountsOnOneCountAndTheLastReleaseEndsTheObject) {
  for (const bool streamLast : {true, false}) {
    SCOPED_TRACE(streamLast ? "stream last" : "datagram last");
    auto life = std::make_shared<int>();
    const std::weak_ptr<int> alive = life;
    ComPtr<TwoSocketSink> sink = TwoSocketSink::Make(std::move(life));
    VTCPSocketSink* stream = sink.get();
    VUDPObjectSink* datagram = sink.get();
    EXPECT_EQ(stream->AddRef(), 2u);
    EXPECT_EQ(datagram->AddRef(), 3u);
    EXPECT_EQ(sink->RefCount(), 3u);
    sink = nullptr;

    EXPECT_EQ(streamLast ? datagram->Release() : stream->Release(), 1u);
    EXPECT_FALSE(alive.expired());
    EXPECT_EQ(streamLast ? stream->Release() : datagram->Release(), 0u);
    EXPECT_TRUE(alive.expired());
  }
}

}  // namespace
