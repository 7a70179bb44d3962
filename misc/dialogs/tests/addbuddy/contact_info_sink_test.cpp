/*
 * Feeds events straight into a sink and records what its handler hears: single events pass on
 * unchanged, list events do not, and after Detach the sink still answers S_OK but calls nobody.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "addbuddy/contact_info_sink.h"

using namespace sundrix::dialogs;

namespace {

TEST(ContactInfoSink, PassesSingleEventsOnUntilDetached) {
  std::vector<std::pair<LONG, DWORD>> heard;
  const auto sink = ContactInfoSink::Make([&](LONG event, DWORD uin) { heard.emplace_back(event, uin); });
  const std::pair<LONG, DWORD> events[] = {{1, 10001}, {5, 20002}};
  for (const auto& [event, uin] : events) EXPECT_EQ(sink->OnContactIMInfoEvt(event, uin), S_OK);
  EXPECT_EQ(sink->OnContactIMInfoListEvt(1, nullptr), S_OK);
  EXPECT_EQ(heard, std::vector(std::begin(events), std::end(events))) << "lists are not followed";

  sink->Detach();
  EXPECT_EQ(sink->OnContactIMInfoEvt(1, 10001), S_OK);
  EXPECT_EQ(heard.size(), 2u) << "a detached sink reaches nobody";
}

// The handler may let the sink go from inside an event.
TEST(ContactInfoSink, AHandlerMayDetachItsOwnSink) {
  int calls = 0;
  // Declared before the lambda so that it can be captured by reference; the handler runs after the
  // assignment has filled it.
  ComPtr<ContactInfoSink> sink;
  sink = ContactInfoSink::Make([&](LONG, DWORD) {
    ++calls;
    sink->Detach();
  });
  (void)sink->OnContactIMInfoEvt(1, 1);
  (void)sink->OnContactIMInfoEvt(1, 1);
  EXPECT_EQ(calls, 1);
}

}  // namespace
