// The ask dialog choosing its stock with the panel's search box and chosen-stock window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include "../questions/question_fakes.h"
#include "links/stock_links.h"
#include "panel/ask_stock_controls.h"
#include "panel/own_stock_sheet.h"
#include "questions/stock_ask_dlg.h"
#include "shared/base_data.h"
#include "testing/ui/ui_core.h"
#include "testing/ui/ui_state.h"
#include "widgetry/search_list_ctrl.h"
#include "widgetry/self_stock_search_list.h"

using namespace Qt::StringLiterals;

using questions_test::FakeServices;

namespace {

// Runs the real dialog, search box and chosen-stock window together over fake services; only the
// services and the message boxes are replaced.
class AskStockLinkTest : public ::testing::Test {
 protected:
  // The linking has to come before open(), which asks MakeAskStockBoxes for the boxes that the
  // linking registers.
  AskStockLinkTest() { homedeck::stock::LinkStockParts(); }
  ~AskStockLinkTest() override {
    // The dialog goes first, while the services and the UI core are still alive. The makers are
    // global, so they are emptied afterwards to keep the linked parts out of later tests.
    dialog.reset();
    homedeck::questions::SetAskStockBoxesMaker({});
    homedeck::stock::SetOwnStockSheetMaker({});
  }

  // An ASSERT in here leaves only this helper, not the test that called it, so tests check the two
  // pointers again before using them.
  void open() {
    dialog = std::make_unique<CStockAskDlg>(10, services, homedeck::questions::MakeAskStockBoxes());
    ASSERT_TRUE(dialog->Create(661, nullptr));
    // The casts give null if the dialog holds no such control or one of another class, which would
    // mean the panel's boxes were not the ones linked in.
    search = dynamic_cast<CStockSearchCtrl*>(dialog->GetDlgItem(CStockSearchCtrl::kId));
    chosen = dynamic_cast<CStockWnd*>(dialog->GetDlgItem(homedeck::questions::kIdChosenStock));
  }

  testing_ui::UiCore core;  // the platform's own-stock list the drop-down consults
  testing_support::RecordedMessageBoxes boxes;
  std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
  std::unique_ptr<CStockAskDlg> dialog;
  CStockSearchCtrl* search = nullptr;
  CStockWnd* chosen = nullptr;
};

// Follows one stock from the search hit through the chosen-stock window into the question that is
// sent.
TEST_F(AskStockLinkTest, ATypedCodeListsItsStockAndThePickedOneIsAsked) {
  services->hits = testing_ui::NewArray();
  (void)services->hits->AddData(testing_ui::StockHit(0, 5, 0x1100, u"600000"_s, u"浦发银行"_s).get());
  ASSERT_TRUE(core.ready());
  open();
  ASSERT_TRUE(search && chosen);

  search->m_edit.SetWindowText(u"600000"_s);
  // No clock is advanced in between, so the search and the showing of the list must both happen
  // within SetWindowText.
  ASSERT_TRUE(dialog->DropDown()->IsWindowVisible());

  auto picked = testing_ui::NewData();
  (void)picked->SetDword(u"nItem", 0);
  // Hands over the confirm event directly, with row 0, so this test does not depend on mouse or
  // key handling in the list.
  dialog->OnDropDownEvent(0, picked.get());
  ASSERT_EQ(chosen->Entries().size(), 1u);
  EXPECT_EQ(chosen->Entries()[0].code, u"600000"_s);
  EXPECT_EQ(chosen->Entries()[0].name, u"浦发银行"_s);
  // Picking replaces the typed code with the stock's name. That is a text change too, yet it must
  // not drop the stock just chosen, as the question below still carries its code.
  EXPECT_EQ(search->m_edit.GetWindowText(), u"浦发银行"_s);

  dialog->Description().SetWindowText(u"后市如何"_s);
  dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  ASSERT_EQ(services->questions->asks.size(), 1u);
  EXPECT_EQ(BaseData::ReadStr(services->questions->asks[0].data.get(), u"strStockCode"), u"600000"_s);
}

// The drop-down is a window of its own: it lies under the box on the screen, and a desktop
// that activates it when it shows (leaving no focused control) does not hide it.
TEST_F(AskStockLinkTest, TheDropDownShowsUnderTheBoxAndStaysWhenItsWindowIsActivated) {
  services->hits = testing_ui::NewArray();
  (void)services->hits->AddData(testing_ui::StockHit(0, 5, 0x1100, u"600000"_s, u"浦发银行"_s).get());
  ASSERT_TRUE(core.ready());
  open();
  ASSERT_TRUE(search);
  // Moved away from the screen's origin, so that mixing up client and screen coordinates would put
  // the list visibly in the wrong place.
  dialog->MoveWindow(200, 150, 577, 343);
  search->m_edit.SetWindowText(u"600000"_s);
  CSelfStockSearchList* dropDown = dialog->DropDown();
  ASSERT_TRUE(dropDown->IsWindowVisible());
  CRect box;
  CRect list;
  search->GetWindowRect(&box);
  dropDown->GetWindowRect(&list);
  EXPECT_EQ(list.TopLeft(), CPoint(box.left, box.bottom));

  // Acts out the desktop activating the list: its window becomes active, no control keeps the
  // focus, and the box then hears that it lost the focus. The notice is sent by hand so the order
  // is fixed.
  QApplication::setActiveWindow(dropDown->Widget());
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  search->SendMessage(WM_COMMAND, MAKEWPARAM(CStockSearchCtrl::kEditId, EN_KILLFOCUS), 0);
  EXPECT_TRUE(dropDown->IsWindowVisible());

  // The same notice with the dialog active again is a real loss of focus, and now the list has to
  // close. Only the active window differs between the two cases.
  QApplication::setActiveWindow(dialog->Widget());
  search->SendMessage(WM_COMMAND, MAKEWPARAM(CStockSearchCtrl::kEditId, EN_KILLFOCUS), 0);
  EXPECT_FALSE(dropDown->IsWindowVisible());
}

// The drop-down raises its confirm event with the row for a click and for Enter: either
// chooses the stock.
TEST_F(AskStockLinkTest, ARowClickedOrEnteredInTheDropDownIsChosen) {
  services->hits = testing_ui::NewArray();
  (void)services->hits->AddData(testing_ui::StockHit(0, 5, 0x1100, u"600000"_s, u"浦发银行"_s).get());
  ASSERT_TRUE(core.ready());
  open();
  ASSERT_TRUE(search && chosen);
  dialog->ShowWindow(SW_SHOW);
  for (const bool enter : {true, false}) {
    // Both rounds share one dialog. The first leaves the stock's name in the box, so typing the
    // code again is a real change that reopens the list, and the cleared window proves that this
    // round chose the stock.
    chosen->Clear();
    search->m_edit.SetWindowText(u"600000"_s);
    CSearchListCtrl* list = dialog->DropDown()->GetListCtrl();
    ASSERT_TRUE(dialog->DropDown()->IsWindowVisible());
    if (enter) {
      list->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    } else {
      CRect row;
      ASSERT_TRUE(list->GetItemRect(0, &row, LVIR_BOUNDS));
      // Five pixels in from the left and halfway down is inside the row whatever its height.
      list->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(row.left + 5, row.CenterPoint().y));
    }
    ASSERT_EQ(chosen->Entries().size(), 1u) << (enter ? "Enter" : "click");
    EXPECT_EQ(chosen->Entries()[0].code, u"600000"_s);
    EXPECT_EQ(search->m_edit.GetWindowText(), u"浦发银行"_s);
    EXPECT_FALSE(dialog->DropDown()->IsWindowVisible());
  }
}

// The user types in the search box and keeps the keys there: Enter picks the first hit, or
// the row Down moved to, and never presses OK.
TEST_F(AskStockLinkTest, EnterInTheSearchBoxPicksTheFirstHitOrTheRowMovedTo) {
  services->hits = testing_ui::NewArray();
  (void)services->hits->AddData(testing_ui::StockHit(0, 5, 0x1100, u"600000"_s, u"浦发银行"_s).get());
  (void)services->hits->AddData(testing_ui::StockHit(0, 6, 0x1100, u"600004"_s, u"白云机场"_s).get());
  ASSERT_TRUE(core.ready());
  open();
  ASSERT_TRUE(search && chosen);
  dialog->ShowWindow(SW_SHOW);
  struct Case {
    int downs;
    QString code;
  };
  // With two hits, no Down takes row 0 (600000) and two Downs must end on row 1 (600004).
  for (const Case& c : {Case{0, u"600000"_s}, Case{2, u"600004"_s}}) {
    SCOPED_TRACE(c.downs);
    chosen->Clear();
    search->m_edit.SetWindowText(u"600"_s);
    ASSERT_TRUE(dialog->DropDown()->IsWindowVisible());
    // The keys go to the edit control and not to the list, so the box itself has to pass them on.
    for (int i = 0; i < c.downs; ++i) QTest::keyClick(search->m_edit.Widget(), Qt::Key_Down);
    QTest::keyClick(search->m_edit.Widget(), Qt::Key_Return);
    ASSERT_EQ(chosen->Entries().size(), 1u);
    EXPECT_EQ(chosen->Entries()[0].code, c.code);
    EXPECT_FALSE(dialog->DropDown()->IsWindowVisible());
  }
  // An Enter that reached OK would have left a question or a message box behind; both lists being
  // empty shows that neither round submitted.
  EXPECT_TRUE(boxes.texts.isEmpty());
  EXPECT_TRUE(services->questions->asks.empty());
}

// The chosen stock depends on the box's text: once the text is emptied, the dialog must refuse to
// send instead of asking about the earlier stock.
TEST_F(AskStockLinkTest, ClearingTheSearchBoxDropsTheChosenStock) {
  open();
  ASSERT_TRUE(search && chosen);
  chosen->AddEntry({u"600000"_s, u"浦发银行"_s, {}});
  // Some text has to be there first, since emptying an already empty box would be no change to
  // react to.
  search->m_edit.SetWindowText(u"6"_s);
  search->m_edit.SetWindowText(QString());
  EXPECT_TRUE(chosen->Entries().empty());
  // With the description filled in, the missing stock is the only complaint left, so exactly one
  // message is expected.
  dialog->Description().SetWindowText(u"后市如何"_s);
  dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  EXPECT_TRUE(services->questions->asks.empty());
  EXPECT_EQ(boxes.texts, QStringList{u"股票代码不能为空"_s});
  EXPECT_EQ(boxes.captions, QStringList{u"提示："_s});
}

}  // namespace
