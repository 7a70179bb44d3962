// The stock picker hosting the panel's own-stock add box.
#include <gtest/gtest.h>

#include "../panel/panel_fakes.h"
#include "panel/self_stock_add_box.h"
#include "questions/select_stk_wnd.h"
#include "testing/manual_clock.h"
#include "testing/ui/recording_window.h"
#include "testing/ui/ui_core.h"
#include "widgetry/messages.h"

using namespace Qt::StringLiterals;

namespace {

// Puts the real add box into the real picker and follows a typed code until the stock manager
// receives it.
TEST(PickerAddBox, ThePickersSearchControlFillsItAndAddsThePickedStock) {
  testing_support::ScopedManualClock timers;
  testing_ui::UiCore ui{10001};
  auto core = std::make_shared<panel_test::FakeCore>();
  auto searcher = panel_test::FakeSearcher::Make();
  auto reference = testing_stubs::FakeStockReference::Make();
  auto stocks = panel_test::FakeStocks::Make();
  const testing_stubs::ReferenceStock stock{0x1100, u"600000"_s, u"浦发银行"_s};
  // The searcher and the reference know the stock under the same index, 7, so a hit found by one
  // can be looked up in the other.
  searcher->stocks[7] = stock;
  reference->Add(7, stock);
  core->install<IStockSearcher>(searcher.get());
  core->install<IStockReference>(reference.get());
  core->install<ISelfStockMgr>(stocks.get());
  testing_ui::RecordingWindow main({});
  main.MoveWindow(0, 0, 300, 400);
  main.ShowWindow(SW_SHOW);

  auto box = std::make_unique<CSelfStockAddBox>(core, [](const StockEntry&) {});
  // Kept because the picker takes ownership in the next step; it stays valid as long as the picker
  // does.
  CSelfStockAddBox* added = box.get();
  auto picker = std::make_unique<CSelectStkWnd>(std::move(box));
  ASSERT_TRUE(picker->CreateEx(0, u"SelectStk"_s, {}, WS_CHILD | WS_VISIBLE, CRect(10, 10, 250, 40), &main, 1));
  CWnd* search = picker->AddBox()->SearchControl();
  // The picker must show the box's own control, reparented to itself, and not a second one.
  ASSERT_EQ(search, &added->Control());
  EXPECT_EQ(search->GetParent(), picker.get());
  EXPECT_TRUE(search->IsWindowVisible());
  // The picker grows from 240 by 30 to 260 by 36, so a control that kept its first size would fail
  // the comparison below.
  picker->MoveWindow(CRect(10, 10, 270, 46));
  CRect client, placed;
  picker->GetClientRect(&client);
  search->GetWindowRect(&placed);
  // GetWindowRect answers in screen coordinates, so the result is converted before it can equal
  // the client area.
  picker->ScreenToClient(&placed);
  EXPECT_EQ(placed, client);

  auto typed = testing_ui::NewData();
  (void)typed->SetStr(u"edittext", BaseData::Wide(u"600000"_s));
  (void)added->OnCtrlEvent(widgetry::kEventTextChanged, typed.get());
  auto row = testing_ui::NewData();
  (void)row->SetInt(u"nItem", 0);
  (void)added->OnCtrlEvent(widgetry::kEventConfirm, row.get());
  // The confirm event carries only a row number, so the code has to come from the search results
  // of the typed text.
  ASSERT_EQ(stocks->added.size(), 1u);
  EXPECT_EQ(stocks->added[0].code, u"600000"_s);

  // Closing the picker closes the box's windows first.
  picker->AddBox()->Destroy();
  // After Destroy the box must answer null instead of a closed window, while the picker itself
  // still exists.
  EXPECT_EQ(picker->AddBox()->SearchControl(), nullptr);
}

}  // namespace
