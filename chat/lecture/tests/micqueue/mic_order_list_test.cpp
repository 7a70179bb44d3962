// The microphone queue list: rows from its group's microphone-order event, never re-sorted,
// chats from rows, and right clicks that change nothing.
#include <gtest/gtest.h>

#include "common/vec_sink.h"
#include "interfaces/room_events.h"
#include "micqueue/mic_order_list.h"
#include "model/lecture_events.h"
#include "shared/base_data.h"
#include "testing/login/login_fakes.h"
#include "testing/manual_clock.h"
#include "testing/ui/ui_core.h"
#include "testing/ui/ui_state.h"

namespace {

constexpr DWORD kGroup = 500;
constexpr DWORD kSelf = 10000;

// Goes through the event builder, so the queue is stored under the key and type that a real
// microphone-order event has.
ComPtr<IBaseData> Queue(const std::vector<DWORD>& uins) {
  return lecture::MakeLectureEvent(lecture::LectureEvent::kMicOrder, {{u"arrayMicOrderUserList", uins}});
}

std::vector<DWORD> Rows(const CMicOrderList& list) {
  std::vector<DWORD> uins;
  for (const MicOrderItem& item : list.Items()) uins.push_back(item.uin);
  return uins;
}

// The core comes first so that it exists before the list and outlives it, as the list receives
// events through it. The host window is likewise declared before the list it contains.
class MicOrderListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.CreateEx(0, {}, QStringLiteral("host"), WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 400}, nullptr, 0));
    ASSERT_TRUE(list.CreateList(&host, RECT{0, 0, 200, 300}));
    list.SetGroup(kGroup);
  }
  // A point ten pixels into the row, at x = 100. Row 1 starts at 2 + 26 = 28, so its point is y =
  // 38.
  static LPARAM Row(int row) { return MAKELPARAM(100, WORD(2 + 26 * row + 10)); }

  testing_ui::UiCore core{kSelf};
  testing_support::ScopedManualClock clock;
  CWnd host;
  CMicOrderList list;
};

TEST_F(MicOrderListTest, ShowsItsGroupsQueueInQueueOrder) {
  // An event for group 501 is turned away with 1 and leaves the rows alone; a handled one returns
  // 0.
  EXPECT_EQ(list.OnRoomEvt(lecture::LectureEvent::kMicOrder, kGroup + 1, Queue({1, 2}).get()), 1);
  EXPECT_TRUE(list.Items().empty());
  EXPECT_EQ(list.OnRoomEvt(lecture::LectureEvent::kMicOrder, kGroup, Queue({30003, 10001, 20002}).get()), 0);
  EXPECT_EQ(Rows(list), (std::vector<DWORD>{30003, 10001, 20002})) << "queue order, not sorted";
  EXPECT_EQ(list.OnRoomEvt(lecture::LectureEvent::kMicOrder, kGroup, Queue({}).get()), 0);
  EXPECT_TRUE(list.Items().empty()) << "an empty queue after a mode change empties the list";
  (void)list.OnRoomEvt(lecture::LectureEvent::kMicOrder, kGroup, Queue({1}).get());
  // The list was just given one row, so the check that follows proves that an event without data
  // clears it instead of leaving old rows standing.
  EXPECT_EQ(list.OnRoomEvt(lecture::LectureEvent::kMicOrder, kGroup, nullptr), 0);
  EXPECT_TRUE(list.Items().empty()) << "an event without the array leaves the list empty";
}

// The check compares the group number inside the data, not the one passed as an argument. The
// argument is 500 both times, yet 501 in the data gives 1 and 500 gives 0.
TEST_F(MicOrderListTest, AnswersTheGroupCheckAndPassesOtherEvents) {
  ComPtr<IBaseData> check;
  ASSERT_TRUE(BaseData::CreateData(check.Put()));
  (void)check->SetDword(u"dwGroupId", kGroup + 1);
  EXPECT_EQ(list.OnRoomEvt(65335, kGroup, check.get()), 1);
  (void)check->SetDword(u"dwGroupId", kGroup);
  EXPECT_EQ(list.OnRoomEvt(65335, kGroup, check.get()), 0);
  EXPECT_EQ(list.OnRoomEvt(lecture::LectureEvent::kRoomLesson, kGroup, nullptr), 0);
}

TEST_F(MicOrderListTest, ReceivesTheQueueThroughTheCore) {
  // Walks the sinks registered with the core instead of calling the list directly, so the rows
  // appear only if the list registered itself.
  for (IGroupRoomEventSink* sink : CVecSink<IGroupRoomEventSink>())
    (void)sink->OnGroupRoomEvent(lecture::LectureEvent::kMicOrder, kGroup, Queue({7, 8}).get());
  EXPECT_EQ(Rows(list), (std::vector<DWORD>{7, 8}));
}

TEST_F(MicOrderListTest, DoubleClickOpensAChatExceptOnTheOwnRowAndRightClickChangesNothing) {
  (void)list.OnRoomEvt(lecture::LectureEvent::kMicOrder, kGroup, Queue({kSelf, 20002}).get());
  auto& sessions = testing_ui::State().chatSessions;
  list.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, Row(0));
  EXPECT_TRUE(sessions->opened.empty());
  list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Row(1));
  EXPECT_EQ(list.SelectedIndex(), 1);
  list.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, Row(0));
  // The right click lands on row 0 while row 1 is selected, so a selection that followed it would
  // show here.
  EXPECT_EQ(list.SelectedIndex(), 1);
  list.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, Row(1));
  ASSERT_EQ(sessions->opened.size(), 1u);
  // The session is recorded as number and type, and type 2 is the temporary chat.
  EXPECT_EQ(sessions->opened[0], (std::pair<DWORD, LONG>{20002, 2})) << "a temporary chat";
}

}  // namespace
