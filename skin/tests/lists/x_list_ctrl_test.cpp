/*
 * Tests CXListCtrl and its header from the outside: cell records, check boxes, painting and cell
 * tips. The fixture builds a list of three rows and three columns whose middle column has check
 * boxes, under a parent that records the check-box messages. Input arrives as mouse events or as
 * hand-made notifications, and results are read through getters, the recorded messages and the
 * pixels of grabbed pictures. Tip delays run on a manual clock, so no test waits for them.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include <QImage>
#include <QTest>
#include <QWidget>

#include "lists_support.h"
#include "lookkit/list_tip_window.h"
#include "lookkit/x_list_ctrl.h"
#include "port/codepage.h"
#include "port/ui/gdi.h"
#include "port/ui/image_list.h"
#include "testing/manual_clock.h"

using lists_test::rgbOf;

namespace {

// Records the check-box messages the list sends.
class CheckClickRecorder : public CWnd {
 public:
  // Records first and then passes the message on, so the window's usual handling still takes
  // place. wParam is the row and lParam the column: a click on row 0, column 1 is stored as {0,
  // 1}.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == XListCheckboxClickedMessage()) clicks.emplace_back(int(wParam), int(lParam));
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<std::pair<int, int>> clicks;
};

// The list is declared after its parent and is therefore destroyed before it.
class XListFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        parent.CreateEx(0, QStringLiteral("Host"), {}, WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 300}, nullptr, 0));
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{0, 0, 380, 280}, &parent, 7));
    list.InsertColumn(0, QStringLiteral("Name"), LVCFMT_LEFT, 100);
    list.InsertColumn(1, QStringLiteral("Pick"), LVCFMT_LEFT, 60);
    list.InsertColumn(2, QStringLiteral("Note"), LVCFMT_LEFT, 120);
    for (int row = 0; row < 3; ++row) {
      ASSERT_EQ(list.InsertItem(row, QStringLiteral("row %1").arg(row)), row);
      list.SetItemText(row, 2, QStringLiteral("note %1").arg(row));
      // State 0 is an unchecked box, which is not the same as no box: cells that never had
      // SetCheckbox called report -1.
      list.SetCheckbox(row, 1, 0);
    }
  }
  // The point is in the list widget's coordinates, ready for a mouse event there. It uses
  // EXPECT_TRUE because ASSERT_TRUE cannot be used in a function that returns a value.
  QPoint cellCentre(int row, int column) {
    RECT r;
    EXPECT_TRUE(list.GetSubItemRect(row, column, LVIR_BOUNDS, r));
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  CheckClickRecorder parent;
  CXListCtrl list;
};

TEST_F(XListFixture, CellsKeepColoursValuesAndRefuseBadIndexes) {
  EXPECT_TRUE(list.SetItemText(1, 2, QString(), RGB(200, 0, 0), RGB(220, 240, 255)));
  EXPECT_EQ(list.GetItemText(1, 2), u"note 1"_qs);  // a null text keeps the text
  EXPECT_TRUE(list.SetItemData(2, 77));
  EXPECT_EQ(list.GetItemData(2), 77u);
  EXPECT_TRUE(list.SetBold(0, 2, TRUE));
  EXPECT_TRUE(list.GetBold(0, 2));
  EXPECT_TRUE(list.SetEnabled(0, FALSE));

  struct Probe {
    int row, column;
    COLORREF text, back;
  };
  // One cell has its own colours, one sits in the disabled row 0 and so gets grey text, and one
  // has neither and falls back to the system colours.
  for (const Probe& p : {Probe{1, 2, RGB(200, 0, 0), RGB(220, 240, 255)},
                         Probe{0, 2, GetSysColor(COLOR_GRAYTEXT), GetSysColor(COLOR_WINDOW)},
                         Probe{2, 0, GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_WINDOW)}}) {
    // Imitates the notification that the parent reflects to the list before a cell is painted; 7
    // is the list's control id from SetUp. The result starts at -1, so that CDRF_DODEFAULT, which
    // is 0, proves that the handler wrote it.
    NMLVCUSTOMDRAW draw;
    draw.nmcd.hdr.hwndFrom = list.m_hWnd;
    draw.nmcd.hdr.code = NM_CUSTOMDRAW;
    draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
    draw.nmcd.dwItemSpec = std::uintptr_t(p.row);
    draw.iSubItem = p.column;
    LRESULT result = -1;
    ASSERT_TRUE(list.OnChildNotify(WM_NOTIFY, 7, reinterpret_cast<LPARAM>(&draw), &result));
    EXPECT_EQ(result, CDRF_DODEFAULT);
    EXPECT_EQ(draw.clrText, p.text) << p.row << "," << p.column;
    EXPECT_EQ(draw.clrTextBk, p.back) << p.row << "," << p.column;
  }
  // The cell's own background shows on the screen.
  const QImage picture = list.Widget()->grab().toImage();
  RECT cell;
  ASSERT_TRUE(list.GetSubItemRect(1, 2, LVIR_BOUNDS, cell));
  // The sample point is near the right edge and the top, away from the left-aligned text.
  EXPECT_EQ(picture.pixel(cell.right - 3, cell.top + 2), rgbOf(RGB(220, 240, 255)));

  // Column 0 ends where column 1 starts.
  RECT first;
  RECT second;
  ASSERT_TRUE(list.GetSubItemRect(0, 0, LVIR_BOUNDS, first));
  ASSERT_TRUE(list.GetSubItemRect(0, 1, LVIR_BOUNDS, second));
  // This needs checking because a plain list view returns the whole row as the bounds of column 0.
  EXPECT_EQ(first.right, second.left);

  // An index past the end is refused, not appended. Only the current row count is accepted as the
  // end, as SetUp does with each row.
  EXPECT_EQ(list.InsertItem(9, QStringLiteral("far")), -1);
  EXPECT_FALSE(list.SetItemText(3, 0, QStringLiteral("x")));
  EXPECT_FALSE(list.SetBold(0, 3, TRUE));
  EXPECT_EQ(list.GetHeaderCheckedState(5), -1);
  EXPECT_FALSE(list.DeleteItem(3));
  EXPECT_TRUE(list.DeleteItem(0));
  // The 77 was stored on row 2 and is found on row 1 once row 0 is gone.
  EXPECT_EQ(list.GetItemData(1), 77u);  // the rows after it keep their records
}

TEST_F(XListFixture, ClickTogglesACheckAndTellsTheParent) {
  // With full row select, a click in a column other than the first selects the row too, which the
  // GetCurSel checks below depend on.
  list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  // Header state 0 is no check, 1 is unchecked and 2 is checked.
  list.SetHeaderCheckedState(1, 1);
  QTest::mouseClick(list.Widget(), Qt::LeftButton, {}, cellCentre(0, 1));
  EXPECT_EQ(list.GetCheckbox(0, 1), 1);
  ASSERT_EQ(parent.clicks, (std::vector<std::pair<int, int>>{{0, 1}}));
  // One checked row of three leaves the header unchecked; it turns to 2 by itself only once all
  // three are checked, as seen below.
  EXPECT_EQ(list.GetHeaderCheckedState(1), 1);
  QTest::mouseClick(list.Widget(), Qt::LeftButton, {}, cellCentre(1, 1));
  QTest::mouseClick(list.Widget(), Qt::LeftButton, {}, cellCentre(2, 1));
  EXPECT_EQ(list.CountCheckedItems(1), 3);
  EXPECT_EQ(list.GetHeaderCheckedState(1), 2);
  // A cell without a check box sends nothing; a disabled row swallows the click.
  QTest::mouseClick(list.Widget(), Qt::LeftButton, {}, cellCentre(1, 2));
  // The three messages come from the three box clicks. The click in column 2 adds none, but it
  // still selects row 1.
  EXPECT_EQ(parent.clicks.size(), 3u);
  EXPECT_EQ(list.GetCurSel(), 1);
  list.SetEnabled(2, FALSE);
  QTest::mouseClick(list.Widget(), Qt::LeftButton, {}, cellCentre(2, 1));
  EXPECT_EQ(list.GetCheckbox(2, 1), 1);
  EXPECT_EQ(list.GetCurSel(), 1);
}

TEST_F(XListFixture, HeaderCheckSetsTheWholeColumn) {
  // The column starts out mixed. A click that flipped each row would leave two checked, so the
  // count of 3 below shows that all rows are set to the header's new state.
  list.SetCheckbox(1, 1, 1);
  list.SetHeaderCheckedState(1, 1);
  RECT pick;
  ASSERT_TRUE(list.GetHeaderCtrl()->GetItemRect(1, &pick));
  // The middle of the caption is clicked, not a box at its left.
  const QPoint middle((pick.left + pick.right) / 2, 10);
  QTest::mouseClick(list.GetHeaderCtrl()->Widget(), Qt::LeftButton, {}, middle);
  EXPECT_EQ(list.GetHeaderCheckedState(1), 2);
  EXPECT_EQ(list.CountCheckedItems(1), 3);
  EXPECT_EQ(list.GetCheckbox(0, 2), -1);  // other columns untouched
  QTest::mouseClick(list.GetHeaderCtrl()->Widget(), Qt::LeftButton, {}, middle);
  EXPECT_EQ(list.GetHeaderCheckedState(1), 1);
  EXPECT_EQ(list.CountCheckedItems(1), 0);
  // A column without a header check stays as it is.
  list.SetCheckbox(0, 2, 1);
  RECT note;
  list.GetHeaderCtrl()->GetItemRect(2, &note);
  QTest::mouseClick(list.GetHeaderCtrl()->Widget(), Qt::LeftButton, {}, QPoint((note.left + note.right) / 2, 10));
  EXPECT_EQ(list.GetHeaderCheckedState(2), 0);
  EXPECT_EQ(list.GetCheckbox(0, 2), 1);
}

// A 13 x 13 square of a picture: how many of its inner pixels are dark, and whether its
// left edge differs from the colour beside it (a frame).
struct BoxSeen {
  int dark = 0;
  bool framed = false;
};
// The inner part is 9 x 9, 81 pixels, and each one with a grey value below 100 counts as dark. The
// frame test reads the pixel left of the square, so topLeft.x() must be at least 1 and all 13
// pixels must lie inside the picture.
BoxSeen boxAt(const QImage& picture, QPoint topLeft) {
  BoxSeen seen;
  for (int y = 2; y < 11; ++y)
    for (int x = 2; x < 11; ++x) seen.dark += qGray(picture.pixel(topLeft + QPoint(x, y))) < 100;
  seen.framed = picture.pixel(topLeft + QPoint(0, 6)) != picture.pixel(topLeft + QPoint(-1, 6));
  return seen;
}

TEST_F(XListFixture, CheckCellsAndHeaderChecksShowTheirBoxes) {
  list.SetHeaderCheckedState(1, 1);
  RECT cell;
  ASSERT_TRUE(list.GetSubItemRect(0, 1, LVIR_BOUNDS, cell));
  const int spacing = list.Header().GetSpacing();
  // The box starts one header spacing in from the cell's left and is centred in the row's height:
  // a row 17 high would put it (17 - 13) / 2 = 2 below the top. This must follow the list's own
  // drawing.
  const QPoint box(cell.left + spacing, cell.top + (cell.bottom - cell.top - 13) / 2);
  // Grabs anew at each call, so a picture taken after SetCheckbox shows the new state.
  const auto grabbed = [this] { return list.Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32); };
  BoxSeen unchecked = boxAt(grabbed(), box);
  EXPECT_TRUE(unchecked.framed);
  EXPECT_EQ(unchecked.dark, 0);
  list.SetCheckbox(0, 1, 1);
  const BoxSeen checked = boxAt(grabbed(), box);
  EXPECT_GT(checked.dark, 6);  // a tick, not a filled square
  EXPECT_LT(checked.dark, 40);

  RECT pick;
  ASSERT_TRUE(list.GetHeaderCtrl()->GetItemRect(1, &pick));
  // The header is grabbed from its own widget, so the header item rectangles apply to this picture
  // without an offset.
  const QImage header = list.Header().Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const BoxSeen headerBox = boxAt(header, QPoint(pick.left + spacing, (pick.bottom - pick.top - 13) / 2));
  EXPECT_TRUE(headerBox.framed);
  EXPECT_EQ(headerBox.dark, 0);
}

TEST_F(XListFixture, EmptyListShowsItsNoticeBelowTheHeader) {
  // A colour unlike the window colour is needed here to tell the band from the notice area.
  list.SetBkColor(RGB(230, 230, 230));
  list.DeleteAllItems();
  const QImage picture = list.Widget()->grab().toImage();
  RECT first;
  ASSERT_TRUE(list.GetHeaderCtrl()->GetItemRect(0, &first));
  // The band between the header and the notice keeps the list's colour; below it the
  // window colour, with the notice's text somewhere in its middle.
  EXPECT_EQ(picture.pixel(5, first.bottom + 5), rgbOf(RGB(230, 230, 230)));
  EXPECT_EQ(picture.pixel(5, first.bottom + 12), rgbOf(GetSysColor(COLOR_WINDOW)));
  bool text = false;
  // Searches 30 rows of pixels over the full width and stops at the first one that is not
  // window-coloured.
  for (int x = 0; x < picture.width() && !text; ++x)
    for (int y = first.bottom + 10; y < first.bottom + 40 && !text; ++y)
      text = picture.pixel(x, y) != rgbOf(GetSysColor(COLOR_WINDOW));
  EXPECT_TRUE(text);
}

TEST_F(XListFixture, HeaderPaintsFaceSeparatorsImagesAndLayout) {
  CImageList images;
  images.Create(12, 12, ILC_COLOR24, 3, 0);
  // The images are black at index 0, red at 1 and green at 2. With an image list set, the header
  // state is the index of the image shown, so state 2 must paint green.
  for (const COLORREF colour : {RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 160, 0)}) {
    CBitmap square;
    square.CreateBitmap(12, 12, colour);
    images.Add(&square, CLR_NONE);
  }
  list.GetHeaderCtrl()->SetImageList(&images);
  list.SetHeaderCheckedState(1, 2);  // image 2 at the caption's left
  CXHeaderCtrl& header = list.Header();
  const QImage picture = header.Widget()->grab().toImage();
  RECT pick;
  header.GetItemRect(1, &pick);
  // Half of the 12 pixel image is 6, so this point is in its middle.
  EXPECT_EQ(picture.pixel(pick.left + header.GetSpacing() + 6, 10), qRgb(0, 160, 0));
  // The separator is two pixels wide: a shadow on the last pixel of this column and a highlight on
  // the first pixel of the next.
  EXPECT_EQ(picture.pixel(pick.right - 1, 10), rgbOf(GetSysColor(COLOR_BTNSHADOW)));
  EXPECT_EQ(picture.pixel(pick.right, 10), rgbOf(GetSysColor(COLOR_BTNHIGHLIGHT)));
  EXPECT_EQ(picture.pixel(pick.left + 3, 1), rgbOf(GetSysColor(COLOR_BTNFACE)));
  // Column 0 shows no image (index 0 means none).
  RECT name;
  header.GetItemRect(0, &name);
  EXPECT_EQ(picture.pixel(name.left + header.GetSpacing() + 6, 10), rgbOf(GetSysColor(COLOR_BTNFACE)));

  EXPECT_FALSE(header.ModifyProperty(5, 1));
  RECT before;
  header.GetWindowRect(&before);
  EXPECT_TRUE(header.ModifyProperty(3, 1));
  // The size message makes the list lay out its header again. With property 3 at 1, the header
  // must then be 2 pixels wider than before.
  list.SendMessage(WM_SIZE, 0, MAKELPARAM(380, 280));
  RECT after;
  header.GetWindowRect(&after);
  EXPECT_EQ(after.right - after.left, before.right - before.left + 2);
  // The image list is local to this test and is destroyed before the fixture's list, so the header
  // must let go of it first.
  list.GetHeaderCtrl()->SetImageList(nullptr);
}

TEST_F(XListFixture, CellTipsShowAfterTheDelayAndFollowTheCell) {
  // Has to exist before the mouse moves start a tip's delay; after that, time passes only through
  // advance().
  testing_support::ScopedManualClock timers;
  list.SetItemToolTipText(1, 2, QStringLiteral("the second note"));
  list.SetItemToolTipText(2, 2, QString(100, u'x'));
  lookkit::ListTipWindow* tip = list.TipWindow();
  ASSERT_NE(tip, nullptr);
  QTest::mouseMove(list.Widget(), cellCentre(1, 2));
  // A cell's tool id is row * 1000 + column + 1, here 1003. The 1 added keeps id 0 from standing
  // for cell (0, 0).
  EXPECT_EQ(list.ToolId(), 1 * 1000 + 2 + 1);
  EXPECT_FALSE(tip->IsWindowVisible());
  timers->advance(lookkit::ListTipWindow::kInitialDelay);
  ASSERT_TRUE(tip->IsWindowVisible());
  EXPECT_EQ(tip->Text(), u"the second note"_qs);
  // Another cell hides it and starts over; its text is cut to the tool-tip limit.
  QTest::mouseMove(list.Widget(), cellCentre(2, 2));
  EXPECT_FALSE(tip->IsWindowVisible());
  timers->advance(lookkit::ListTipWindow::kInitialDelay);
  // The tool-tip text buffer holds 80 characters, the last of them the ending zero, so 79 of the
  // 100 remain.
  EXPECT_EQ(tip->Text().size(), 79);
  timers->advance(lookkit::ListTipWindow::kAutoPop);
  EXPECT_FALSE(tip->IsWindowVisible());
  // A cell without a text shows nothing.
  QTest::mouseMove(list.Widget(), cellCentre(0, 2));
  timers->advance(lookkit::ListTipWindow::kInitialDelay);
  EXPECT_FALSE(tip->IsWindowVisible());

  // The narrow-character request gets the code page's bytes; tool 0 gets no text.
  list.SetItemToolTipText(0, 2, QStringLiteral("备注"));
  NMTTDISPINFOA ansi;
  ansi.hdr.hwndFrom = tip->m_hWnd;
  ansi.hdr.idFrom = 1;
  ansi.hdr.code = TTN_NEEDTEXTA;
  list.SendMessage(WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&ansi));
  // The answer is the text of cell (0, 2), where the mouse was last moved, though id 1 by the
  // formula above is cell (0, 0). QByteArray reads up to the first zero, so the text must also be
  // terminated.
  EXPECT_EQ(QByteArray(ansi.szText), port::ToCp936(QStringLiteral("备注")));
  NMTTDISPINFOW none;
  none.hdr.hwndFrom = tip->m_hWnd;
  none.hdr.code = TTN_NEEDTEXTW;
  list.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&none));
  EXPECT_EQ(none.szText[0], 0);
}

}  // namespace
