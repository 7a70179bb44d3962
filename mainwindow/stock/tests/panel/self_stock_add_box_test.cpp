/*
 * Exercises the add box by feeding it the control events that an edit field would send: text
 * changes, confirm, arrow keys, escape and focus loss. A typed code goes to a fake searcher, the
 * hits appear in a drop-down list, and a picked row becomes the chosen stock, which is then sent
 * to a fake manager. The manager's immediate answer and the later answer through a sink decide
 * which message boxes the fake core records. Picking a row already adds the stock, so tests that
 * count adds or boxes must allow for that first one.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include "interfaces/homedeck.h"
#include "panel/panel_sinks.h"
#include "panel/self_stock_add_box.h"
#include "panel/self_stock_cur_folder.h"
#include "panel_fakes.h"
#include "testing/manual_clock.h"
#include "testing/ui/recording_window.h"
#include "testing/ui/ui_core.h"

using namespace Qt::StringLiterals;
using panel_test::FakeCore;

namespace {

// The same index is the key in both the searcher and the reference, so a hit found by code can be
// resolved to its market and code.
constexpr DWORD kIndex = 7;
constexpr HRESULT kAlreadyInFolder = HResult(0xE0630002);
constexpr HRESULT kOverLimit = HResult(0xE0630001);

// A current-folder answer registered under the question's identifier.
class FixedFolder final : public ComObject<FixedFolder, SingleThreadCount, ISelfStockCurFolder> {
 public:
  // Each instance keeps one fixed folder, so a test can tell from the folder number which
  // registered answer was used.
  explicit FixedFolder(DWORD folder) : m_folder(folder) {}
  HRESULT GetCurFolderID(DWORD* folder) override {
    *folder = m_folder;
    return S_OK;
  }

 private:
  // Private, so an instance cannot be a local variable; its life is ruled by its reference count.
  ~FixedFolder() = default;
  DWORD m_folder;
};

// Builds the payload of a text-changed event; the box reads the text under the key edittext.
ComPtr<IBaseData> textData(const QString& text) {
  auto data = testing_ui::NewData();
  (void)data->SetStr(u"edittext", BaseData::Wide(text));
  return data;
}

// Builds the payload of a confirm event that names a row, counted from 0. A confirm without a
// payload uses the list's own selection instead.
ComPtr<IBaseData> rowData(int row) {
  auto data = testing_ui::NewData();
  (void)data->SetInt(u"nItem", row);
  return data;
}

// The services are installed before the box is created. The box is the last member, so it is
// destroyed first, while the window, the fakes and the list its callback writes to still exist.
class SelfStockAddBoxTest : public ::testing::Test {
 protected:
  SelfStockAddBoxTest() : main({}) {
    main.MoveWindow(0, 0, 300, 400);
    const testing_stubs::ReferenceStock stock{0x1100, u"600000"_s, u"浦发银行"_s};
    searcher->stocks[kIndex] = stock;
    reference->Add(kIndex, stock);
    core->install<IStockSearcher>(searcher.get());
    core->install<IStockReference>(reference.get());
    core->install<ISelfStockMgr>(stocks.get());
    box.Create(&main, 10, 10, 250, 36);
  }

  // Types the code and picks the hit's row from the list.
  void pickByCode(const QString& code) {
    (void)box.OnCtrlEvent(widgetry::kEventTextChanged, textData(code).get());
    (void)box.OnCtrlEvent(widgetry::kEventConfirm, rowData(0).get());
  }

  testing_support::ScopedManualClock timers;
  testing_ui::UiCore ui{10001};
  std::shared_ptr<FakeCore> core = std::make_shared<FakeCore>();
  ComPtr<panel_test::FakeSearcher> searcher = panel_test::FakeSearcher::Make();
  ComPtr<testing_stubs::FakeStockReference> reference = testing_stubs::FakeStockReference::Make();
  ComPtr<panel_test::FakeStocks> stocks = panel_test::FakeStocks::Make();
  testing_ui::RecordingWindow main;
  std::vector<StockEntry> shown;
  // This callback runs when the stock is already in the folder; the tests read the list to see
  // whether the box asked for the stock to be shown.
  CSelfStockAddBox box{core, [this](const StockEntry& key) { shown.push_back(key); }};
};

TEST_F(SelfStockAddBoxTest, SearchesTheTypedTextAndAddsThePickedStockToTheLastAnsweredFolder) {
  (void)box.OnCtrlEvent(widgetry::kEventTextChanged, textData(u"600000"_s).get());
  EXPECT_EQ(searcher->searches, std::vector<QString>{u"600000"_s});
  EXPECT_TRUE(box.List().IsWindowVisible());
  // Status 0 goes with a list that has hits; the search without a match further down gives 1.
  EXPECT_EQ(box.List().GetShowResultStatus(), 0);

  // Without an answer to the current-folder question the stock goes to folder 1.
  (void)box.OnCtrlEvent(widgetry::kEventConfirm, rowData(0).get());
  EXPECT_EQ(box.ChosenStock(), kIndex);
  EXPECT_FALSE(box.List().IsWindowVisible());
  ASSERT_EQ(stocks->added.size(), 1u);
  EXPECT_EQ(stocks->added[0].market, 0x1100u);
  EXPECT_EQ(stocks->added[0].code, u"600000"_s);
  EXPECT_EQ(stocks->added[0].folder, 1u);

  // Every registered answer is asked; the last one counts. The chosen stock stays after an add.
  core->RegisterExtension(uuidof<ISelfStockCurFolder>(), nullptr, FixedFolder::Make(3).get());
  core->RegisterExtension(uuidof<ISelfStockCurFolder>(), nullptr, FixedFolder::Make(5).get());
  (void)box.OnCtrlEvent(widgetry::kEventAddClicked, nullptr);
  ASSERT_EQ(stocks->added.size(), 2u);
  // Folder 5 was registered after folder 3, so its answer overwrites the earlier one.
  EXPECT_EQ(stocks->added[1].folder, 5u);
  EXPECT_TRUE(core->boxes.empty());
}

// With no row in the confirm event, the selection made by the down key decides, so one step down
// from a fresh list must reach the first hit.
TEST_F(SelfStockAddBoxTest, DownThenEnterAddsTheSelectedRow) {
  (void)box.OnCtrlEvent(widgetry::kEventTextChanged, textData(u"600000"_s).get());
  ASSERT_TRUE(box.List().IsWindowVisible());
  (void)box.OnCtrlEvent(widgetry::kEventDown, nullptr);
  (void)box.OnCtrlEvent(widgetry::kEventConfirm, nullptr);
  EXPECT_EQ(box.ChosenStock(), kIndex);
  ASSERT_EQ(stocks->added.size(), 1u);
  EXPECT_EQ(stocks->added[0].code, u"600000"_s);
  EXPECT_TRUE(core->boxes.empty());
}

// Covers the answer the manager returns at once from the add call. Each refusal gives one box with
// its own text, and just the already-present case also reports the stock to the callback.
TEST_F(SelfStockAddBoxTest, TellsTheUserWhatTheManagerRefused) {
  const struct {
    HRESULT answer;
    QString text;
    bool shownInList;
  } cases[] = {
      {kAlreadyInFolder, u"该组已经包括这只股票!"_s, true},
      {kOverLimit, u"您最多只能添加50个自选股，现已超限!"_s, false},
      {HResult(0x8000000A), u"添加自选股失败!"_s, false},  // still busy
      {S_OK, {}, false},
  };
  // One pick is enough for all the cases, because the chosen stock stays after an add and each add
  // click sends it again.
  pickByCode(u"600000"_s);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    // Both records are emptied for each case, so the counts below belong to this click alone.
    core->boxes.clear();
    shown.clear();
    stocks->addAnswer = c.answer;
    (void)box.OnCtrlEvent(widgetry::kEventAddClicked, nullptr);
    // An empty text stands for success, where no box may appear.
    EXPECT_EQ(core->boxTexts(), c.text.isEmpty() ? std::vector<QString>{} : std::vector<QString>{c.text});
    if (!c.text.isEmpty()) {
      EXPECT_EQ(core->boxes.back().second, homedeck::kBoxOk);
    }
    ASSERT_EQ(shown.size(), c.shownInList ? 1u : 0u);
    if (c.shownInList) {
      EXPECT_EQ(shown[0].code, u"600000"_s);
    }
  }
}

// Covers the answer that comes later, through the sink handed over with the add. Code -2 stays
// silent, while -4 and -5 each raise the general failure box.
TEST_F(SelfStockAddBoxTest, TheServersAnswerShowsOnlyFailures) {
  pickByCode(u"600000"_s);
  ASSERT_EQ(stocks->added.size(), 1u);
  const auto sink = stocks->added[0].sink.As<ISinkHelper>();
  ASSERT_TRUE(sink);
  (void)sink->OnResult(-2, nullptr);
  EXPECT_TRUE(core->boxes.empty());
  for (const LONG code : {LONG(-4), LONG(-5)}) (void)sink->OnResult(code, nullptr);
  EXPECT_EQ(core->boxTexts(), (std::vector<QString>{u"添加自选股失败!"_s, u"添加自选股失败!"_s}));
}

TEST_F(SelfStockAddBoxTest, WithNoStockChosenNothingIsSentAndTheUserIsTold) {
  // Typing clears the chosen stock; Enter with the list hidden picks nothing.
  pickByCode(u"600000"_s);
  (void)box.OnCtrlEvent(widgetry::kEventTextChanged, textData({}).get());
  // DWORD(-1), that is 0xFFFFFFFF, marks that no stock is chosen; index 0 could not serve as that
  // mark without shutting out a stock.
  EXPECT_EQ(box.ChosenStock(), DWORD(-1));
  EXPECT_FALSE(box.List().IsWindowVisible());
  // The pick at the start has already added one stock, so the record must be emptied before
  // checking that Enter sends nothing.
  stocks->added.clear();
  (void)box.OnCtrlEvent(widgetry::kEventConfirm, nullptr);
  EXPECT_TRUE(stocks->added.empty());
  EXPECT_EQ(core->boxTexts(), std::vector<QString>{u"添加自选股失败!"_s});
}

TEST_F(SelfStockAddBoxTest, TheNoResultListOnlyClearsItsSelection) {
  (void)box.OnCtrlEvent(widgetry::kEventTextChanged, textData(u"999999"_s).get());
  EXPECT_TRUE(box.List().IsWindowVisible());
  EXPECT_EQ(box.List().GetShowResultStatus(), 1);
  (void)box.OnCtrlEvent(widgetry::kEventAddClicked, nullptr);
  // While the no-result list shows, an add click just closes it. The failure box of the test above
  // appears only when no list is open.
  EXPECT_FALSE(box.List().IsWindowVisible());
  EXPECT_TRUE(stocks->added.empty());
  EXPECT_TRUE(core->boxes.empty());
}

TEST_F(SelfStockAddBoxTest, TheListStaysWhileItIsTheActiveWindow) {
  (void)box.OnCtrlEvent(widgetry::kEventTextChanged, textData(u"600000"_s).get());
  box.List().Widget()->activateWindow();
  // Activation is granted by the window system some time after the request, so the focus event
  // must wait until the list really is active; otherwise the box would see an inactive list.
  ASSERT_TRUE(QTest::qWaitForWindowActive(box.List().Widget()));
  (void)box.OnCtrlEvent(widgetry::kEventFocusLost, nullptr);
  EXPECT_TRUE(box.List().IsWindowVisible());
}

TEST_F(SelfStockAddBoxTest, EscapeIsUsedOnlyWhileTheListShows) {
  // E_NOTIMPL tells the caller that the key was not used; S_OK below means the box consumed it by
  // closing the list.
  EXPECT_EQ(box.OnCtrlEvent(widgetry::kEventEscape, nullptr), E_NOTIMPL);
  (void)box.OnCtrlEvent(widgetry::kEventTextChanged, textData(u"600000"_s).get());
  EXPECT_EQ(box.OnCtrlEvent(widgetry::kEventEscape, nullptr), S_OK);
  EXPECT_FALSE(box.List().IsWindowVisible());
}

// The manager may hold the sink longer than the box lives, so the sink must not reach into a
// destroyed box.
TEST_F(SelfStockAddBoxTest, LateAnswersAfterTheBoxWentAreIgnored) {
  ComPtr<ISinkHelper> sink;
  {
    auto shortLived = std::make_unique<CSelfStockAddBox>(core, nullptr);
    shortLived->Create(&main, 10, 50, 250, 76);
    (void)shortLived->OnCtrlEvent(widgetry::kEventTextChanged, textData(u"600000"_s).get());
    (void)shortLived->OnCtrlEvent(widgetry::kEventConfirm, rowData(0).get());
    ASSERT_EQ(stocks->added.size(), 1u);
    sink = stocks->added[0].sink.As<ISinkHelper>();
  }
  ASSERT_TRUE(sink);
  // Code -5 raises a box while the add box lives, so the empty record proves that the answer was
  // dropped.
  EXPECT_EQ(sink->OnResult(-5, nullptr), S_OK);
  EXPECT_TRUE(core->boxes.empty());
}

}  // namespace
