// A whole capture over a known screen picture, driven by mouse and keys: the selection that
// goes to the clipboard, the files written by extension, the undo stacks, reset and cancel.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QImageReader>
#include <QTemporaryDir>

#include "capture/capture_info_dlg.h"
#include "capture/capture_toolbar.h"
#include "capture/sel_size_label.h"
#include "capture/text_entry_edit.h"
#include "capture_fixture.h"
#include "testing/recorded_message_boxes.h"
#include "testing/ui/fake_dialogs.h"

using namespace camera;
using namespace camera_testing;
using namespace Qt::StringLiterals;

namespace {

// Opaque, like the value QImage::pixel gives for a picture without alpha, so whole pixels can be
// compared.
constexpr QRgb kRed = qRgb(255, 0, 0);

class CaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCaptureTexts();
    // The clipboard outlives a test, so an image left by an earlier one would spoil the checks for
    // an empty clipboard.
    QGuiApplication::clipboard()->clear();
  }
  FakeDesktop desktop;
  testing_support::RecordedMessageBoxes boxes;
  QImage screen = KnownScreen();
};

// A drag from (50, 40) to (150, 90) selects 100 × 50 pixels, since the right column and bottom row
// of the rectangle are not part of the picture.
TEST_F(CaptureTest, FinishPutsExactlyTheSelectionOnTheClipboard) {
  const INT_PTR result = RunCapture(screen, [](CCaptureDlg& capture) {
    Drag(capture, QPoint(50, 40), QPoint(150, 90));
    EXPECT_EQ(capture.Info().Stage(), CCaptureInfoDlg::kSelected);
    capture.Toolbar().OnToolCommand(kToolFinish);
  });
  EXPECT_EQ(result, IDOK);
  // QImage also compares formats, and the clipboard may hand back another one than the screen's.
  const QImage copied = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(copied.size(), QSize(100, 50));
  EXPECT_EQ(copied, screen.copy(50, 40, 100, 50));
}

// Enter and the double click finish only with the pointer over the selection.
TEST_F(CaptureTest, EnterFinishesOverTheSelectionOnly) {
  const INT_PTR result = RunCapture(screen, [](CCaptureDlg& capture) {
    Drag(capture, QPoint(50, 40), QPoint(150, 90));
    // The key event has no position of its own, so the real pointer is moved; the double click
    // brings its point along.
    QCursor::setPos(capture.Widget()->mapToGlobal(QPoint(300, 250)));
    QTest::keyClick(capture.Widget(), Qt::Key_Return);
    QTest::mouseDClick(capture.Widget(), Qt::LeftButton, {}, QPoint(300, 250));
    // Neither attempt at (300, 250), outside the selection, may have closed the window.
    EXPECT_TRUE(capture.IsWindowVisible());
    QCursor::setPos(capture.Widget()->mapToGlobal(QPoint(100, 60)));
    QTest::keyClick(capture.Widget(), Qt::Key_Return);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(100, 50));
}

TEST_F(CaptureTest, SelectionDraggedFromTheCornerIsClippedToTheScreen) {
  const INT_PTR result = RunCapture(screen, [](CCaptureDlg& capture) {
    Drag(capture, QPoint(300, 200), QPoint(399, 299));
    // Nudged past the right and bottom edges: the copy stops at the screen.
    QTest::keyClick(capture.Widget(), Qt::Key_Right);
    QTest::keyClick(capture.Widget(), Qt::Key_Down);
    // Each key moves the whole rectangle by 1 and keeps 99 × 99. The screen is 400 × 300 and the
    // right and bottom values are not copied, so the last pixel taken is (399, 299).
    EXPECT_EQ(capture.Tracker().Rect(), CRect(301, 201, 400, 300));
    capture.Finish();
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(99, 99));
}

TEST_F(CaptureTest, TheAreaBeingDraggedOutIsTintedOnceTheWorkerIsDone) {
  RunCapture(screen, [this](CCaptureDlg& capture) {
    // The tint comes from a worker, so the test waits for it; otherwise the result would depend on
    // timing.
    capture.WaitForTint();
    ASSERT_TRUE(capture.TintReady());
    // The button stays down through the checks, because the tint belongs to a drag in progress.
    // (100, 60) lies in the dragged area, (200, 150) outside it.
    QTest::mousePress(capture.Widget(), Qt::LeftButton, {}, QPoint(50, 40));
    QTest::mouseMove(capture.Widget(), QPoint(150, 90));
    EXPECT_NE(capture.Surface().pixel(100, 60), screen.pixel(100, 60));
    EXPECT_EQ(capture.Surface().pixel(200, 150), screen.pixel(200, 150));
    // The tint is only shown: the picture stays the screen's.
    EXPECT_EQ(capture.Picture(), screen);
    QTest::mouseRelease(capture.Widget(), Qt::LeftButton, {}, QPoint(150, 90));
  });
}

TEST_F(CaptureTest, EnterOrEscapeWithoutSelection) {
  // Escape cancels. Enter without a selection leaves the window open, and a run whose actions end
  // that way returns IDABORT.
  EXPECT_EQ(RunCapture(screen, [](CCaptureDlg& capture) { QTest::keyClick(capture.Widget(), Qt::Key_Escape); }),
            IDCANCEL);
  EXPECT_EQ(RunCapture(screen,
                       [](CCaptureDlg& capture) {
                         QTest::keyClick(capture.Widget(), Qt::Key_Return);
                         EXPECT_TRUE(capture.IsWindowVisible());
                       }),
            IDABORT);
  EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());
}

TEST_F(CaptureTest, RightClicks) {
  // Without a selection the capture ends; outside a selection the selection goes.
  EXPECT_EQ(RunCapture(
                screen,
                [](CCaptureDlg& capture) { QTest::mouseClick(capture.Widget(), Qt::RightButton, {}, QPoint(10, 10)); }),
            IDCANCEL);
  RunCapture(screen, [this](CCaptureDlg& capture) {
    Drag(capture, QPoint(50, 40), QPoint(150, 90));
    capture.Toolbar().OnToolCommand(kToolRectangle);
    Drag(capture, QPoint(60, 50), QPoint(100, 80));
    // Makes sure the rectangle really changed the picture; without it the comparison after the
    // right click would prove nothing.
    ASSERT_NE(capture.Picture(), screen);
    // A left click outside changes nothing.
    QTest::mouseClick(capture.Widget(), Qt::LeftButton, {}, QPoint(300, 250));
    EXPECT_EQ(capture.Tracker().Rect(), CRect(50, 40, 150, 90));
    QTest::mouseClick(capture.Widget(), Qt::RightButton, {}, QPoint(300, 250));
    EXPECT_FALSE(capture.Tracker().Drawn());
    EXPECT_EQ(capture.Picture(), screen);
    // The surface also carries the outline and handles, so equality here means they are erased
    // too.
    EXPECT_EQ(capture.Surface(), screen);
    EXPECT_EQ(capture.Info().Stage(), CCaptureInfoDlg::kNoSelection);
  });
}

// Each case saves the 100 × 50 selection under a name; the file holds 98 × 48 pixels.
TEST_F(CaptureTest, SaveWritesTheFormatOfTheExtension) {
  struct Case {
    const char* name;
    QByteArray format;
  };
  // The case of the extension does not matter, and the names that are neither JPEG nor GIF are
  // written as BMP, even under .png or without an extension.
  const Case cases[] = {{"shot.JPG", "jpeg"}, {"shot.Gif", "gif"}, {"shot.png", "bmp"}, {"shot", "bmp"}};
  QTemporaryDir folder;
  desktop.documents = folder.path();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fake for each case, so that the request count of 1 belongs to this save alone.
    testing_ui::FakeDialogs dialogs;
    dialogs.saveAnswer = folder.filePath(QString::fromUtf8(c.name));
    const INT_PTR result = RunCapture(screen, [](CCaptureDlg& capture) {
      Drag(capture, QPoint(50, 40), QPoint(150, 90));
      capture.Toolbar().OnToolCommand(kToolSave);
    });
    // A successful save ends the capture with IDCANCEL, and the clipboard stays empty.
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_EQ(dialogs.requests.size(), 1U);
    EXPECT_EQ(dialogs.requests[0].initialName, folder.filePath(u"截图未命名"_s));
    EXPECT_EQ(QImageReader::imageFormat(dialogs.saveAnswer), c.format);
    QImageReader reader(dialogs.saveAnswer);
    // shot.png holds a BMP, so the reader has to go by the content, not by the extension.
    reader.setDecideFormatFromContent(true);
    const QImage written = reader.read();
    EXPECT_EQ(written.size(), QSize(98, 48));
    // JPEG loses detail, so only its size is checked. The others must match the selection less 1
    // pixel on each side: from (51, 41), 100 - 2 by 50 - 2.
    if (c.format != "jpeg") {
      EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32), screen.copy(51, 41, 98, 48));
    }
  }
  EXPECT_TRUE(boxes.texts.isEmpty());
  EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());
}

TEST_F(CaptureTest, FailedSaveKeepsTheCaptureOpen) {
  QTemporaryDir folder;
  testing_ui::FakeDialogs dialogs;
  // The folder "missing" is not created, so the file cannot be opened.
  dialogs.saveAnswer = folder.filePath(u"missing/shot.bmp"_s);
  const INT_PTR result = RunCapture(screen, [&](CCaptureDlg& capture) {
    Drag(capture, QPoint(50, 40), QPoint(150, 90));
    capture.Toolbar().OnToolCommand(kToolSave);
    EXPECT_EQ(boxes.texts, QStringList{u"save failed"_s});
    EXPECT_TRUE(capture.IsWindowVisible());
    EXPECT_EQ(capture.Tracker().Rect(), CRect(50, 40, 150, 90));
    // The selection must still be usable after the failure: finishing now copies it as usual.
    capture.Toolbar().OnToolCommand(kToolFinish);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(100, 50));
}

TEST_F(CaptureTest, ACopyTheClipboardCannotTakeKeepsTheCaptureOpen) {
  const INT_PTR result = RunCapture(screen, [&](CCaptureDlg& capture) {
    Drag(capture, QPoint(50, 40), QPoint(150, 90));
    // Moved off the screen: nothing of it is left to copy.
    Drag(capture, QPoint(100, 60), QPoint(-300, 60));
    // The second drag starts inside the selection and so moves it by -400: 50 - 400 = -350 and 150
    // - 400 = -250, all left of the screen.
    EXPECT_EQ(capture.Tracker().Rect(), CRect(-350, 40, -250, 90));
    capture.Finish();
    EXPECT_EQ(boxes.texts, QStringList{u"copy failed"_s});
    EXPECT_TRUE(capture.IsWindowVisible());
    EXPECT_TRUE(capture.Tracker().Drawn());
  });
  EXPECT_EQ(result, IDABORT);
}

TEST_F(CaptureTest, SizeLabelStaysInTheScreenCornerADragStartsFrom) {
  RunCapture(screen, [](CCaptureDlg& capture) {
    QWidget* window = capture.Widget();
    // Starting at the last pixel of the screen leaves no room to the right or below, so the
    // label's right and bottom stay 3 pixels short of that point.
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(399, 299));
    QTest::mouseMove(window, QPoint(300, 200));
    CRect label;
    capture.SizeLabel().GetWindowRect(&label);
    EXPECT_EQ(label.right, 399 - 3);
    EXPECT_EQ(label.bottom, 299 - 3);
    QTest::mouseMove(window, QPoint(250, 180));
    capture.SizeLabel().GetWindowRect(&label);
    // The size grows from 99 × 99 to 149 × 119 and may need a wider label; its right edge must not
    // move.
    EXPECT_EQ(label.right, 399 - 3);
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(250, 180));
    EXPECT_EQ(capture.Tracker().Rect(), CRect(250, 180, 399, 299));
  });
}

TEST_F(CaptureTest, CancelledSaveDialogChangesNothing) {
  testing_ui::FakeDialogs dialogs;
  RunCapture(screen, [&](CCaptureDlg& capture) {
    Drag(capture, QPoint(50, 40), QPoint(150, 90));
    capture.Toolbar().OnToolCommand(kToolRectangle);
    Drag(capture, QPoint(60, 50), QPoint(100, 80));
    // QImage shares its pixels until one side is painted on, so this keeps the state before the
    // save.
    const QImage before = capture.Picture();
    capture.Toolbar().OnToolCommand(kToolSave);
    EXPECT_TRUE(capture.IsWindowVisible());
    EXPECT_EQ(capture.Picture(), before);
    EXPECT_TRUE(capture.Tracker().Drawn());
  });
  EXPECT_TRUE(boxes.texts.isEmpty());
}

// Rectangles drawn one after the other at growing offsets inside the selection.
void DrawRectangles(CCaptureDlg& capture, int count) {
  capture.Toolbar().OnToolCommand(kToolRectangle);
  for (int i = 0; i < count; ++i) Drag(capture, QPoint(60 + 5 * i, 50 + 5 * i), QPoint(120, 85));
}

// Looks at the top-left corner, which lies 5 pixels right of and below the one before it and so on
// no other rectangle's outline.
bool HasRectangle(const QImage& picture, int i) { return picture.pixel(60 + 5 * i, 50 + 5 * i) == kRed; }

TEST_F(CaptureTest, FourShapesAndFiveUndos) {
  RunCapture(screen, [](CCaptureDlg& capture) {
    Drag(capture, QPoint(50, 40), QPoint(150, 90));
    DrawRectangles(capture, 4);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(HasRectangle(capture.Picture(), i)) << i;
    EXPECT_TRUE(capture.Annotated());
    // Annotated: the arrow keys no longer move the selection.
    QTest::keyClick(capture.Widget(), Qt::Key_Left);
    EXPECT_EQ(capture.Tracker().Rect(), CRect(50, 40, 150, 90));
    // The newest goes first: after one undo rectangles 0 to 2 are left, after four none.
    for (int undone = 1; undone <= 4; ++undone) {
      capture.Toolbar().OnToolCommand(kToolUndo);
      for (int i = 0; i < 4; ++i) EXPECT_EQ(HasRectangle(capture.Picture(), i), i < 4 - undone) << undone << ' ' << i;
    }
    EXPECT_EQ(capture.ScreenUndoCount(), 0);
    EXPECT_FALSE(capture.Annotated());
    EXPECT_EQ(capture.Picture(), KnownScreen());
    QTest::keyClick(capture.Widget(), Qt::Key_Left);
    EXPECT_EQ(capture.Tracker().Rect(), CRect(49, 40, 149, 90));
    // The fifth undo finds no shape and drops the selection instead.
    capture.Toolbar().OnToolCommand(kToolUndo);
    EXPECT_FALSE(capture.Tracker().Drawn());
  });
}

TEST_F(CaptureTest, FiveShapesKeepTheFirstAfterFourUndos) {
  RunCapture(screen, [](CCaptureDlg& capture) {
    Drag(capture, QPoint(50, 40), QPoint(150, 90));
    DrawRectangles(capture, 5);
    // The stack holds four pictures, so the fifth shape pushed out the one from before rectangle
    // 0. Four undos reach the picture with only that rectangle; the last two find nothing.
    for (int undone = 0; undone < 6; ++undone) capture.Toolbar().OnToolCommand(kToolUndo);
    EXPECT_TRUE(HasRectangle(capture.Picture(), 0));
    for (int i = 1; i < 5; ++i) EXPECT_FALSE(HasRectangle(capture.Picture(), i)) << i;
    // The count is not bound by the stack: 5 shapes less 4 undos leave 1, and the selection stays,
    // unlike after an undo at 0.
    EXPECT_EQ(capture.ScreenUndoCount(), 1);
    EXPECT_EQ(capture.ScreenUndoTop(), -1);
    EXPECT_EQ(capture.PictureUndoTop(), -1);
    EXPECT_TRUE(capture.Tracker().Drawn());
    EXPECT_TRUE(capture.Annotated());
  });
}

TEST_F(CaptureTest, ArrowWhoseHeadLeavesTheSelectionIsNotDrawn) {
  RunCapture(screen, [this](CCaptureDlg& capture) {
    Drag(capture, QPoint(50, 40), QPoint(150, 90));
    capture.Toolbar().OnToolCommand(kToolArrow);
    // Up along the left edge: the left barb would lie left of the selection.
    Drag(capture, QPoint(53, 85), QPoint(51, 45));
    // The arrow is left out as a whole, not cut at the selection.
    EXPECT_EQ(capture.Picture(), screen);
    Drag(capture, QPoint(100, 80), QPoint(100, 50));
    // (100, 65) is the middle of the shaft; this arrow also shows that the tool was active for the
    // first one.
    EXPECT_EQ(capture.Picture().pixel(100, 65), kRed);
  });
}

TEST_F(CaptureTest, EmptyTextFixesTheSelectionAndTheNextUndoResets) {
  RunCapture(screen, [](CCaptureDlg& capture) {
    Drag(capture, QPoint(50, 40), QPoint(150, 90));
    capture.Toolbar().OnToolCommand(kToolText);
    EXPECT_EQ(capture.Toolbar().GetCurrentColour(), RGB(0, 0, 0));
    QTest::mouseClick(capture.Widget(), Qt::LeftButton, {}, QPoint(70, 50));
    ASSERT_NE(capture.TextBox(), nullptr);
    EXPECT_TRUE(capture.TextEditing());
    EXPECT_TRUE(capture.TextBox()->IsWindowVisible());
    // These calls repeat the owner's part of losing the focus, so the test does not depend on
    // focus events.
    capture.CommitText();
    capture.ShowText();
    capture.SetTextEditing(false);
    EXPECT_TRUE(capture.Annotated());
    // An empty text adds no undo entry yet marks the capture as annotated, so the next undo
    // resets.
    EXPECT_EQ(capture.ScreenUndoCount(), 0);
    capture.Toolbar().OnToolCommand(kToolUndo);
    EXPECT_FALSE(capture.Tracker().Drawn());
    EXPECT_FALSE(capture.Annotated());
  });
}

TEST_F(CaptureTest, TypedTextGoesIntoThePictureAndUndoRemovesIt) {
  RunCapture(screen, [this](CCaptureDlg& capture) {
    Drag(capture, QPoint(50, 40), QPoint(150, 90));
    capture.Toolbar().OnToolCommand(kToolText);
    QTest::mouseClick(capture.Widget(), Qt::LeftButton, {}, QPoint(60, 50));
    ASSERT_NE(capture.TextBox(), nullptr);
    capture.TextBox()->SetWindowText(u"WWW"_s);
    // Clicking elsewhere takes the focus from the box, which commits its text.
    QTest::mouseClick(capture.Widget(), Qt::LeftButton, {}, QPoint(140, 85));
    // Whether the click above has already committed the text or this call does, one undo entry
    // must result.
    capture.CommitText();
    capture.ShowText();
    EXPECT_NE(capture.Picture(), screen);
    EXPECT_EQ(capture.ScreenUndoCount(), 1);
    capture.Toolbar().OnToolCommand(kToolUndo);
    EXPECT_EQ(capture.Picture(), screen);
  });
}

TEST_F(CaptureTest, ToolbarBesideTheSelection) {
  struct Case {
    QPoint from, to;
    QPoint toolbar;
  };
  // Below the bottom-right corner; above the top-right one at the bottom of the screen;
  // x 5 at the left edge; W - 188 at the right edge.
  const Case cases[] = {{{100, 40}, {300, 90}, {119, 95}},
                        {{200, 250}, {300, 290}, {119, 217}},
                        {{10, 10}, {100, 60}, {5, 65}},
                        {{300, 10}, {399, 60}, {212, 65}}};
  for (const Case& c : cases) {
    RunCapture(screen, [&](CCaptureDlg& capture) {
      Drag(capture, c.from, c.to);
      CRect placed;
      capture.Toolbar().GetWindowRect(&placed);
      // Normally x is right - 181 and y is bottom + 5: 300 - 181 = 119, 90 + 5 = 95. At the bottom
      // of the screen y is top - 33: 250 - 33 = 217. 100 - 181 is negative and becomes 5; 399 -
      // 181 = 218 is past 400 - 188 = 212.
      EXPECT_EQ(placed.TopLeft(), CPoint(c.toolbar.x(), c.toolbar.y())) << c.from.x() << ',' << c.from.y();
      EXPECT_TRUE(capture.Toolbar().IsWindowVisible());
    });
  }
}

TEST_F(CaptureTest, MenuHidesTheToolbarAndAToolThenShowsThePanelAlone) {
  RunCapture(screen, [](CCaptureDlg& capture) {
    Drag(capture, QPoint(100, 40), QPoint(300, 90));
    capture.SendMessage(WM_COMMAND, kMenuToolBar, 0);
    EXPECT_FALSE(capture.Toolbar().IsWindowVisible());
    capture.SendMessage(WM_COMMAND, kMenuEllipse, 0);
    EXPECT_EQ(capture.DrawingTool(), kEllipseTool);
    EXPECT_TRUE(capture.Toolbar().Panel().IsWindowVisible());
    CRect panel;
    capture.Toolbar().Panel().GetWindowRect(&panel);
    // Without the toolbar the panel takes its place below the selection: 90 + 5 = 95, with its own
    // offset of 162 from the right edge.
    EXPECT_EQ(panel.TopLeft(), CPoint(300 - 162, 95));
    // Delete drops the selection with its toolbar.
    QTest::keyClick(capture.Widget(), Qt::Key_Delete);
    EXPECT_FALSE(capture.Tracker().Drawn());
  });
}

TEST_F(CaptureTest, InformationWindow) {
  RunCapture(screen, [](CCaptureDlg& capture) {
    CCaptureInfoDlg& info = capture.Info();
    EXPECT_EQ(info.Stage(), CCaptureInfoDlg::kNoSelection);
    info.SetColour(RGB(255, 0, 0));
    EXPECT_EQ(info.ColourText(), u"255,0,0"_s);
    info.SetColour(RGB(255, 1, 0));
    EXPECT_EQ(info.ColourText(), u"255,1,0"_s);
    // The pointer over the window in one top corner sends it to the other.
    info.JumpCorner(info.LeftCorner().TopLeft() + CPoint(5, 5));
    CRect at;
    info.GetWindowRect(&at);
    EXPECT_EQ(at, info.RightCorner());
    info.JumpCorner(info.RightCorner().TopLeft() + CPoint(5, 5));
    info.GetWindowRect(&at);
    EXPECT_EQ(at, info.LeftCorner());
    // Moving over the screen reports the colour under the pointer.
    QTest::mouseMove(capture.Widget(), QPoint(205, 5));
    const QRgb under = KnownScreen().pixel(205, 5);
    EXPECT_EQ(info.ColourText(), u"%1,%2,%3"_s.arg(qRed(under)).arg(qGreen(under)).arg(qBlue(under)));
  });
}

}  // namespace
