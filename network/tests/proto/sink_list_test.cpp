/*
 * Checks how a list of call-back objects holds references and how it behaves while it is firing.
 * CounterSink counts its calls and can run a hook inside one, which lets a test change the list in
 * the middle of a round. The reference counts compared below include the one held by the test's
 * own pointer.
 */
#include <gtest/gtest.h>

#include <functional>

#include "network/sink_list.h"

namespace {

struct ICounterSink : IUnknown {
  static constexpr IID iid = "{0B7C1D2E-3F40-4A5B-8C6D-7E8F90A1B2C3}"_guid;
  virtual void Hit() = 0;

 protected:
  ~ICounterSink() = default;
};

class CounterSink final : public ComObject<CounterSink, SingleThreadCount, ICounterSink> {
 public:
  void Hit() override {
    ++hits;
    if (onHit) onHit();
  }
  int hits = 0;
  std::function<void()> onHit;

 private:
  ~CounterSink() = default;
};

TEST(SinkList, AddIgnoresNullAndDuplicatesAndHoldsOneReference) {
  CCallbackSinkList<ICounterSink> list;
  const auto sink = CounterSink::Make();
  EXPECT_FALSE(list.IsBusy());
  list.Add(nullptr);
  // Even a null Add marks the list busy, so IsBusy does not tell whether the list has sinks.
  EXPECT_TRUE(list.IsBusy());
  EXPECT_EQ(list.Count(), 0u);
  list.Add(sink.get());
  list.Add(sink.get());
  EXPECT_EQ(list.Count(), 1u);
  // One reference is the test's and one the list's; the second Add took none.
  EXPECT_EQ(sink->RefCount(), 2u);
  list.Remove(sink.get());
  EXPECT_EQ(sink->RefCount(), 1u);
  list.Remove(sink.get());  // absent: nothing changes
  EXPECT_EQ(sink->RefCount(), 1u);
}

TEST(SinkList, ClearReleasesEachOnceAndClearsBusy) {
  CCallbackSinkList<ICounterSink> list;
  const auto a = CounterSink::Make();
  const auto b = CounterSink::Make();
  const auto c = CounterSink::Make();
  for (auto* s : {a.get(), b.get(), c.get()}) list.Add(s);
  list.Clear();
  EXPECT_FALSE(list.IsBusy());
  for (auto* s : {a.get(), b.get(), c.get()}) EXPECT_EQ(s->RefCount(), 1u);
}

TEST(SinkList, ASinkRemovingItselfIsCalledOnceAndKeptAliveDuringTheCall) {
  CCallbackSinkList<ICounterSink> list;
  ComPtr<CounterSink> self = CounterSink::Make();
  const auto other = CounterSink::Make();
  CounterSink* raw = self.get();
  list.Add(raw);
  list.Add(other.get());
  raw->onHit = [&] {
    // The sink leaves the list and loses the test's reference within its own call.
    list.Remove(raw);
    self.reset();             // the list's snapshot still holds it
    EXPECT_EQ(raw->hits, 1);  // alive
  };
  list.Fire([](ICounterSink* s) { s->Hit(); });
  EXPECT_EQ(other->hits, 1);
  list.Fire([](ICounterSink* s) { s->Hit(); });
  EXPECT_EQ(other->hits, 2);
  EXPECT_EQ(list.Count(), 1u);
}

TEST(SinkList, FiringStopsWhenTheCallSaysHandled) {
  CCallbackSinkList<ICounterSink> list;
  const auto a = CounterSink::Make();
  const auto b = CounterSink::Make();
  list.Add(a.get());
  list.Add(b.get());
  list.Fire([](ICounterSink* s) {
    s->Hit();
    // A true result ends the round, so b, added after a, is not reached. The lambdas of the other
    // tests return nothing and reach every sink.
    return true;
  });
  EXPECT_EQ(a->hits, 1);
  EXPECT_EQ(b->hits, 0);
}

}  // namespace
