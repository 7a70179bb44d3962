// The owner-forwarding call-backs: what reaches the owner while attached, what the call
// answers, and that nothing reaches it once detached, even when the owner detaches during
// the call itself.
#include <gtest/gtest.h>

#include <vector>

#include "shared/owner_sinks.h"

namespace {

// A failure code that differs from S_OK, so an answer passed on from the owner cannot be mistaken
// for the sink's own.
constexpr HRESULT kOwnerAnswer = static_cast<HRESULT>(0x80041234);

// Stands in for a class that owns sinks: it offers handlers of each accepted shape and records
// what they were given. The IBaseData pointers are kept only for comparison, with no reference
// taken.
struct Owner {
  std::vector<UINT> ids;
  int plainCalls = 0;
  std::vector<LONG> codes;
  std::vector<DWORD> keys;
  std::vector<IBaseData*> data;
  ComPtr<OwnerTimerSink<Owner>> timerToDetach;
  ComPtr<OwnerKeyedSink<Owner>> keyedToDetach;

  void OnTimer(UINT id) { ids.push_back(id); }
  HRESULT OnTimerAnswering(UINT id) {
    ids.push_back(id);
    return kOwnerAnswer;
  }
  void OnTick() { ++plainCalls; }
  HRESULT OnTickAnswering() {
    ++plainCalls;
    return kOwnerAnswer;
  }
  void OnTimerDetaching(UINT id) {
    ids.push_back(id);
    // Detach has to come before the pointer is cleared, since it is called through that pointer.
    // Clearing it then gives up the owner's reference in the middle of the sink's own call.
    timerToDetach->Detach();
    timerToDetach = nullptr;
  }

  void OnResult(LONG code, DWORD key, IBaseData* result) {
    codes.push_back(code);
    keys.push_back(key);
    data.push_back(result);
  }
  HRESULT OnResultAnswering(LONG code, DWORD key, IBaseData* result) {
    // Records through the void handler, so both shapes leave the same traces and differ only in
    // their answer.
    OnResult(code, key, result);
    return kOwnerAnswer;
  }
  HRESULT OnResultDetaching(LONG code, DWORD key, IBaseData* result) {
    OnResult(code, key, result);
    keyedToDetach->Detach();
    keyedToDetach = nullptr;
    return kOwnerAnswer;
  }
};

// Each handler shape, fired twice attached and once detached.
struct TimerCase {
  const char* name;
  // The handlers have different member function types, so each case brings a small function that
  // passes its own to Make. The lambdas capture nothing and therefore convert to this pointer
  // type.
  ComPtr<OwnerTimerSink<Owner>> (*make)(Owner* owner);
  HRESULT attachedAnswer;
  // Stays empty for handlers that take no id; their calls show only in plainCalls.
  std::vector<UINT> idsSeen;
  int plainCalls;
};

TEST(OwnerTimerSink, ForwardsToTheHandlerAndAnswersUntilDetached) {
  const TimerCase cases[] = {
      {"void handler with id",
       [](Owner* o) { return OwnerTimerSink<Owner>::Make(o, &Owner::OnTimer); },
       S_OK,
       {7, 9},
       0},
      {"HRESULT handler with id",
       [](Owner* o) { return OwnerTimerSink<Owner>::Make(o, &Owner::OnTimerAnswering); },
       kOwnerAnswer,
       {7, 9},
       0},
      {"void handler without id", [](Owner* o) { return OwnerTimerSink<Owner>::Make(o, &Owner::OnTick); }, S_OK, {}, 2},
      {"HRESULT handler without id",
       [](Owner* o) { return OwnerTimerSink<Owner>::Make(o, &Owner::OnTickAnswering); },
       kOwnerAnswer,
       {},
       2},
  };
  for (const TimerCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new owner for each case, so the records of one handler do not count for the next.
    Owner owner;
    const auto sink = c.make(&owner);
    EXPECT_EQ(sink->OnTimer(7), c.attachedAnswer);
    EXPECT_EQ(sink->OnTimer(9), c.attachedAnswer);
    EXPECT_EQ(owner.ids, c.idsSeen);
    EXPECT_EQ(owner.plainCalls, c.plainCalls);

    sink->Detach();
    // Once detached the sink answers S_OK by itself, also in the cases where the handler had
    // answered kOwnerAnswer.
    EXPECT_EQ(sink->OnTimer(11), S_OK);
    EXPECT_EQ(owner.ids, c.idsSeen);
    EXPECT_EQ(owner.plainCalls, c.plainCalls);
  }
}

// The owner drops its only reference in the handler; the caller's reference keeps the sink
// alive for the rest of the call, as a timer service's does.
TEST(OwnerTimerSink, AHandlerMayDetachItsOwnSink) {
  Owner owner;
  owner.timerToDetach = OwnerTimerSink<Owner>::Make(&owner, &Owner::OnTimerDetaching);
  const ComPtr<ITimerSink> held(owner.timerToDetach.get());
  EXPECT_EQ(held->OnTimer(5), S_OK);
  EXPECT_EQ(held->OnTimer(6), S_OK);
  EXPECT_EQ(owner.ids, (std::vector<UINT>{5}));
}

struct KeyedCase {
  const char* name;
  // This type accepts both the void and the HRESULT handler, so no maker function is needed here.
  OwnerKeyedSink<Owner>::Handler handler;
  HRESULT attachedAnswer;
};

TEST(OwnerKeyedSink, ForwardsCodeKeyAndDataUntilDetached) {
  const KeyedCase cases[] = {
      {"void handler", &Owner::OnResult, S_OK},
      {"HRESULT handler", &Owner::OnResultAnswering, kOwnerAnswer},
  };
  for (const KeyedCase& c : cases) {
    SCOPED_TRACE(c.name);
    Owner owner;
    // Only an address to recognise, not a real data object. The sink may pass it on but must not
    // call through it.
    auto* const marker = reinterpret_cast<IBaseData*>(&owner);
    const auto sink = OwnerKeyedSink<Owner>::Make(&owner, c.handler);
    EXPECT_EQ(sink->OnResult(CallbackResult::Success, 42, marker), c.attachedAnswer);
    // A timeout without data is forwarded just like a success; the sink does not filter by code or
    // by null.
    EXPECT_EQ(sink->OnResult(CallbackResult::TimeOut, 43, nullptr), c.attachedAnswer);
    EXPECT_EQ(owner.codes, (std::vector<LONG>{CallbackResult::Success, CallbackResult::TimeOut}));
    EXPECT_EQ(owner.keys, (std::vector<DWORD>{42, 43}));
    EXPECT_EQ(owner.data, (std::vector<IBaseData*>{marker, nullptr}));

    sink->Detach();
    EXPECT_EQ(sink->OnResult(CallbackResult::Failed, 44, marker), S_OK);
    EXPECT_EQ(owner.codes.size(), 2U);
  }
}

TEST(OwnerKeyedSink, AHandlerMayDetachItsOwnSink) {
  Owner owner;
  owner.keyedToDetach = OwnerKeyedSink<Owner>::Make(&owner, &Owner::OnResultDetaching);
  const ComPtr<IKeyedCallbackSink> held(owner.keyedToDetach.get());
  // The handler's answer still reaches the caller although the sink was detached during the call.
  // Only the next call gets the detached S_OK, and its key 2 is not recorded.
  EXPECT_EQ(held->OnResult(CallbackResult::Success, 1, nullptr), kOwnerAnswer);
  EXPECT_EQ(held->OnResult(CallbackResult::Success, 2, nullptr), S_OK);
  EXPECT_EQ(owner.keys, (std::vector<DWORD>{1}));
}

}  // namespace
