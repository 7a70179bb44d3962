/*
 * Feeds events straight into a ContactInfoEventSink and compares what its handler hears: single
 * events pass while a handler is set, and none pass before one is set or after Detach.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "shared/contact_info_event_sink.h"

namespace {

TEST(ContactInfoEventSink, PassesSingleEventsOnUntilDetached) {
  std::vector<std::pair<LONG, DWORD>> heard;
  const auto sink = ContactInfoEventSink::Make([&](LONG event, DWORD uin) { heard.emplace_back(event, uin); });
  const std::pair<LONG, DWORD> events[] = {{1, 10001}, {5, 20002}};
  for (const auto& [event, uin] : events) EXPECT_EQ(sink->OnContactIMInfoEvt(event, uin), S_OK);
  EXPECT_EQ(sink->OnContactIMInfoListEvt(1, nullptr), S_OK);
  EXPECT_EQ(heard, std::vector(std::begin(events), std::end(events))) << "lists are not followed";

  sink->Detach();
  // The answer stays S_OK after Detach, so the result alone does not tell the caller whether
  // anyone listened.
  EXPECT_EQ(sink->OnContactIMInfoEvt(1, 10001), S_OK);
  EXPECT_EQ(heard.size(), 2u) << "a detached sink reaches nobody";
}

// A window that knows its contact only later sets the handler then; events before reach nobody.
TEST(ContactInfoEventSink, AHandlerSetLaterHearsWhatComesAfter) {
  std::vector<DWORD> heard;
  const auto sink = ContactInfoEventSink::Make();
  (void)sink->OnContactIMInfoEvt(1, 10001);
  sink->SetHandler([&](LONG, DWORD uin) { heard.push_back(uin); });
  (void)sink->OnContactIMInfoEvt(1, 20002);
  EXPECT_EQ(heard, std::vector<DWORD>{20002});
}

// The handler may let the sink go from inside an event.
TEST(ContactInfoEventSink, AHandlerMayDetachItsOwnSink) {
  int calls = 0;
  ComPtr<ContactInfoEventSink> sink;
  // The lambda captures the variable sink by reference and reads it only when an event fires, by
  // which time the assignment has finished.
  sink = ContactInfoEventSink::Make([&](LONG, DWORD) {
    ++calls;
    sink->Detach();
  });
  (void)sink->OnContactIMInfoEvt(1, 1);
  (void)sink->OnContactIMInfoEvt(1, 1);
  // The first event raises calls to 1 and detaches; the second finds no handler.
  EXPECT_EQ(calls, 1);
}

}  // namespace
