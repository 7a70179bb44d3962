// The stock picker window hosts the add box over its whole client area and keeps it there.
#include <gtest/gtest.h>

#include "port/messages.h"
#include "questions/select_stk_wnd.h"
#include "testing/ui/recording_window.h"

namespace questions_test {
namespace {

using namespace Qt::StringLiterals;

// Creates a real child window, so the test can measure what the picker does to it.
class FakeAddBox final : public homedeck::stockpanels::PickerAddBox {
 public:
  explicit FakeAddBox(bool* destroyed) : m_destroyed(destroyed) {}
  bool Create(CWnd* parent, const CRect& rect) override {
    created = rect;
    // Created without WS_VISIBLE, so the visibility check below passes only if the picker shows
    // it.
    return search.CreateEx(0, QString(), u"search"_s, WS_CHILD, rect, parent, 1) != FALSE;
  }
  CWnd* SearchControl() override { return &search; }
  // Writes to a flag owned by the test, which can still be read after the box is gone.
  void Destroy() override { *m_destroyed = true; }
  CRect created;
  CWnd search;

 private:
  bool* m_destroyed;
};

TEST(SelectStkWndTest, TheAddBoxCoversTheWindowAndFollowsItsSize) {
  testing_ui::RecordingWindow host{{}};
  bool destroyed = false;
  auto box = std::make_unique<FakeAddBox>(&destroyed);
  // Taken before the move; it may be used only while the picker, the new owner, is alive.
  FakeAddBox* added = box.get();
  {
    CSelectStkWnd picker(std::move(box));
    ASSERT_TRUE(picker.CreateEx(0, QString(), QString(), WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 30), &host, 2));
    EXPECT_EQ(added->created, CRect(0, 0, 200, 30));
    EXPECT_TRUE(added->search.IsWindowVisible() || added->search.GetStyle() & WS_VISIBLE);
    picker.MoveWindow(0, 0, 260, 40);
    // Sent explicitly, with the same size, so the layout step is sure to run before measuring.
    picker.SendMessage(WM_SIZE, 0, MAKELPARAM(260, 40));
    CRect search;
    added->search.GetWindowRect(&search);
    EXPECT_EQ(search.Width(), 260);
    EXPECT_EQ(search.Height(), 40);
  }
  EXPECT_TRUE(destroyed);
}

}  // namespace
}  // namespace questions_test
