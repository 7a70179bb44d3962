// The multi-line edit: typing and Enter make lines, a dialog leaves Enter to an edit that
// wants it, the limit holds for typing and pasting, read-only refuses every change, the
// selection messages span lines, and presses reach the window's messages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTest>

#include "port/ui/button.h"
#include "port/ui/dialog.h"
#include "port/ui/edit.h"

namespace {

constexpr int kIdTextEdit = 11, kIdNameEdit = 12;

// An edit recording its notifications and the presses that reach its window.
class RecordingEdit : public CEdit {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The press is only noted; the base class still gets it and handles it as usual.
    if (message == WM_LBUTTONDOWN) presses.push_back(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
    return CEdit::WindowProc(message, wParam, lParam);
  }
  std::vector<CPoint> presses;
};

// A dialog of one multi-line edit of the given style, a single-line edit and OK.
class NoteDialog : public CDialog {
 public:
  explicit NoteDialog(DWORD textStyle) : m_textStyle(textStyle) {}

  BOOL OnInitDialog() override {
    const DWORD child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    text.Create(child | ES_MULTILINE | m_textStyle, RECT{10, 10, 210, 90}, this, kIdTextEdit);
    name.Create(child | ES_AUTOHSCROLL, RECT{10, 100, 210, 120}, this, kIdNameEdit);
    ok.Create(QStringLiteral("确定"), child, RECT{10, 130, 80, 154}, this, IDOK);
    // The focus is set here, and returning FALSE tells the dialog to leave it there. The tests
    // type into whatever has the focus.
    text.SetFocus();
    return FALSE;
  }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    // The low word names the control and the high word the notification. BN_CLICKED is 0, so a
    // button command passes the second check while EN_CHANGE does not.
    if (LOWORD(DWORD(wParam)) == kIdTextEdit && HIWORD(DWORD(wParam)) == EN_CHANGE) ++changes;
    if (HIWORD(DWORD(wParam)) == BN_CLICKED) buttons.push_back(LOWORD(DWORD(wParam)));
    return CDialog::OnCommand(wParam, lParam);
  }
  // Empty so that OK and Cancel leave the dialog open, and a test can still read the edit after
  // Enter has pressed the default button.
  void OnOK() override {}
  void OnCancel() override {}

  RecordingEdit text;
  CEdit name;
  CButton ok;
  int changes = 0;
  std::vector<int> buttons;

 private:
  DWORD m_textStyle;
};

class MultiLineEdit : public ::testing::Test {
 protected:
  // Can be called again within a test: the assignment destroys the previous dialog, and its
  // counters with it. Waiting for activation matters because key presses go to the application's
  // focus widget, which is null while no window of the application has the focus.
  void open(DWORD textStyle) {
    dialog = std::make_unique<NoteDialog>(textStyle);
    ASSERT_TRUE(dialog->Create(0));
    dialog->ShowWindow(SW_SHOW);
    dialog->Widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog->Widget()));
    ASSERT_NE(dialog->text.GetTextBox(), nullptr);
  }
  // Asked anew for each key, so keys follow the focus as real typing would.
  QWidget* typingTarget() { return QApplication::focusWidget(); }

  std::unique_ptr<NoteDialog> dialog;
};

TEST_F(MultiLineEdit, OnlyTheMultiLineStyleMakesATextBox) {
  open(ES_WANTRETURN);
  EXPECT_EQ(dialog->text.GetLineEdit(), nullptr);
  EXPECT_NE(dialog->name.GetLineEdit(), nullptr);
  EXPECT_EQ(dialog->name.GetTextBox(), nullptr);
}

TEST_F(MultiLineEdit, EnterEndsALineOnlyWhereTheEditWantsIt) {
  const struct {
    DWORD style;
    QString text;
    std::vector<int> buttons;
  } cases[] = {
      {ES_WANTRETURN, QStringLiteral("ab\nc"), {}},
      {0, QStringLiteral("abc"), {IDOK}},  // the dialog's default button takes Enter
  };
  for (const auto& c : cases) {
    open(c.style);
    QTest::keyClicks(typingTarget(), QStringLiteral("ab"));
    QTest::keyClick(typingTarget(), Qt::Key_Return);
    QTest::keyClicks(typingTarget(), QStringLiteral("c"));
    EXPECT_EQ(dialog->text.GetWindowText(), c.text) << c.style;
    EXPECT_EQ(dialog->text.GetTextBox()->toPlainText(), c.text);
    EXPECT_EQ(dialog->buttons, c.buttons) << c.style;
    // One change per character, the line end included: "ab\nc" gives 4. Where the button takes
    // Enter, "abc" gives 3.
    EXPECT_EQ(dialog->changes, int(c.text.size()));
  }
}

TEST_F(MultiLineEdit, TextSetInSystemLineEndsShowsAsLinesAndIsReadBackAsShown) {
  open(ES_WANTRETURN);
  dialog->text.SetWindowText(QStringLiteral("第一行\r\n第二行"));
  EXPECT_EQ(dialog->text.GetTextBox()->document()->blockCount(), 2);
  // The system line end \r\n comes back as a single \n, so positions in the text count a line end
  // as one character.
  EXPECT_EQ(dialog->text.GetWindowText(), QStringLiteral("第一行\n第二行"));
  EXPECT_EQ(dialog->changes, 0) << "setting the text is no user change";
}

TEST_F(MultiLineEdit, TheLimitHoldsForTypingLineEndsAndPasting) {
  open(ES_WANTRETURN);
  // The line end counts towards the limit: "ab", the line end and "cd" make 5, so "efg" is
  // refused.
  dialog->text.SetLimitText(5);
  EXPECT_EQ(dialog->text.GetLimitText(), 5u);
  QTest::keyClicks(typingTarget(), QStringLiteral("ab"));
  QTest::keyClick(typingTarget(), Qt::Key_Return);
  QTest::keyClicks(typingTarget(), QStringLiteral("cdefg"));
  EXPECT_EQ(dialog->text.GetWindowText(), QStringLiteral("ab\ncd"));

  // Pasting over a selection takes what fits in the room the selection leaves.
  QGuiApplication::clipboard()->setText(QStringLiteral("XYZW"));
  // Selecting "cd" leaves 5 - 3 = 2 characters of room, so only "XY" of "XYZW" goes in.
  dialog->text.SetSel(3, 5);
  dialog->text.Paste();
  EXPECT_EQ(dialog->text.GetWindowText(), QStringLiteral("ab\nXY"));
}

TEST_F(MultiLineEdit, AReadOnlyBoxRefusesEveryChangeUntilMadeWritable) {
  open(ES_WANTRETURN | ES_READONLY);
  // Read-only stops the user's changes, not text set by the program.
  dialog->text.SetWindowText(QStringLiteral("one\ntwo"));
  QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
  // This selection has to survive all the refused edits below, since Copy is then expected to put
  // "one" on the clipboard. Copying changes no text and stays allowed.
  dialog->text.SetSel(0, 3);
  QTest::keyClicks(typingTarget(), QStringLiteral("x"));
  QTest::keyClick(typingTarget(), Qt::Key_Return);
  QTest::keyClick(typingTarget(), Qt::Key_Backspace);
  dialog->text.Cut();
  dialog->text.Paste();
  dialog->text.SendMessage(WM_CLEAR);
  EXPECT_EQ(dialog->text.GetWindowText(), QStringLiteral("one\ntwo"));
  dialog->text.Copy();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("one"));

  dialog->text.SetReadOnly(FALSE);
  EXPECT_FALSE(dialog->text.GetStyle() & ES_READONLY);
  dialog->text.SetSel(0, 3);
  // Cut takes "one" and leaves the caret before the line end. Delete then removes that line end,
  // which joins the lines into "two".
  dialog->text.Cut();
  QTest::keyClick(typingTarget(), Qt::Key_Delete);
  EXPECT_EQ(dialog->text.GetWindowText(), QStringLiteral("two"));
  QTest::keyClick(typingTarget(), Qt::Key_End);
  QTest::keyClick(typingTarget(), Qt::Key_Backspace);
  EXPECT_EQ(dialog->text.GetWindowText(), QStringLiteral("tw"));
}

TEST_F(MultiLineEdit, SelectionMessagesSpanLinesAndTypingReplacesTheSelection) {
  open(ES_WANTRETURN);
  // The text is 8 characters long: three lines of 2 and two line ends. Hence the 8 expected for an
  // end of -1 or 100.
  dialog->text.SetWindowText(QStringLiteral("ab\ncd\nef"));
  const struct {
    int start, end;
    int gotStart, gotEnd;
  } cases[] = {
      {1, 4, 1, 4},
      {2, -1, 2, 8},   // to the end
      {0, 100, 0, 8},  // clipped to the text
  };
  for (const auto& c : cases) {
    dialog->text.SetSel(c.start, c.end);
    int start = -1;
    int end = -1;
    dialog->text.GetSel(start, end);
    EXPECT_EQ(start, c.gotStart) << c.start << ' ' << c.end;
    EXPECT_EQ(end, c.gotEnd) << c.start << ' ' << c.end;
  }
  // Positions 1 to 4 cover "b", the line end and "c", so typing one letter also joins the first
  // two lines.
  dialog->text.SetSel(1, 4);
  QTest::keyClicks(typingTarget(), QStringLiteral("Z"));
  EXPECT_EQ(dialog->text.GetWindowText(), QStringLiteral("aZd\nef"));
  dialog->text.SetSel(-1, 0);
  int start = -1;
  int end = -1;
  dialog->text.GetSel(start, end);
  EXPECT_EQ(start, end) << "a negative start drops the selection";
}

TEST_F(MultiLineEdit, PressesInTheTextReachTheWindowInClientCoordinates) {
  open(ES_WANTRETURN);
  QWidget* viewport = dialog->text.GetTextBox()->viewport();
  // The click is sent to the viewport, whose origin may differ from that of the edit's window.
  // Mapping (30, 20) from the window to the viewport first lets the recorded press be compared
  // with the same (30, 20).
  const QPoint inText = viewport->mapFrom(dialog->text.Widget(), QPoint(30, 20));
  QTest::mouseClick(viewport, Qt::LeftButton, {}, inText);
  ASSERT_EQ(dialog->text.presses.size(), 1u);
  EXPECT_EQ(dialog->text.presses[0], CPoint(30, 20));
}

}  // namespace
