/*
 * Checks that a RoomEventSink passes event, group and data to the member function it was made
 * with, returns that function's answer, and after Detach answers S_OK without calling the owner.
 */
#include <gtest/gtest.h>

#include <vector>

#include "model/room_event_sink.h"
#include "shared/base_data.h"

using namespace lecture;

namespace {

// Records one call. The data pointer is not owned and is compared by address, so the very same
// object must arrive.
struct Heard {
  DWORD event;
  DWORD group;
  IBaseData* data;
  bool operator==(const Heard&) const = default;
};

// An owner with two handlers, so the sink must call the one it was given.
struct Listener {
  std::vector<Heard> first;
  std::vector<Heard> second;
  HRESULT First(DWORD event, DWORD group, IBaseData* data) {
    first.push_back({event, group, data});
    // Answers with the event number, which lets the caller's side prove that the result is passed
    // through.
    return HRESULT(event);
  }
  HRESULT Second(DWORD event, DWORD group, IBaseData* data) {
    second.push_back({event, group, data});
    return E_FAIL;
  }
};

TEST(RoomEventSink, ForwardsEachEventToItsHandlerUntilDetached) {
  Listener owner;
  const auto sink = RoomEventSink<Listener>::Make(&owner, &Listener::First);
  ComPtr<IBaseData> data;
  ASSERT_TRUE(BaseData::CreateData(data.Put()));
  // The second entry has no data, so a null pointer must be forwarded as well.
  const Heard events[] = {{7, 1001, data.get()}, {12, 2002, nullptr}};
  for (const Heard& e : events)
    EXPECT_EQ(sink->OnGroupRoomEvent(e.event, e.group, e.data), HRESULT(e.event)) << "the handler's answer";
  EXPECT_EQ(owner.first, std::vector<Heard>(std::begin(events), std::end(events)));
  EXPECT_TRUE(owner.second.empty());

  sink->Detach();
  EXPECT_EQ(sink->OnGroupRoomEvent(9, 1001, data.get()), S_OK);
  EXPECT_EQ(owner.first.size(), 2u) << "a detached sink reaches nobody";
}

}  // namespace
