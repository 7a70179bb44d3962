// The emoticon dialogs: the add dialog's proposals and answers, the picker's pages, previews,
// clicks and menu, and typed shortcuts turned into faces in the chat input box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTextCursor>
#include <QTextEdit>

#include "face_fixture.h"
#include "facedialogs/add_face_dlg.h"
#include "facedialogs/custom_face_dlg.h"
#include "module/talkpane_service.h"
#include "port/ui/winuser.h"
#include "talkpane/messageview/chat_rich_edit.h"
#include "talkpane/messageview/rich_edit_ops.h"
#include "testing/manual_clock.h"
#include "testing/ui/recording_window.h"
#include "testing/ui/scripted_menus.h"

namespace emoticons_test {
namespace {

using namespace facedialogs;

// Records the faces the picker hands over: the number and the picture path of lParam.
class Requester final : public CWnd {
 public:
  // EXPECT is used because a constructor cannot hold the ASSERT macros, which return from the
  // function.
  Requester() { EXPECT_TRUE(CreateEx(0, QString(), QString(), WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0)); }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != kMsgFacePicked) return CWnd::WindowProc(message, wParam, lParam);
    const auto* path = reinterpret_cast<const char16_t*>(lParam);
    // The path is copied at once, so the record does not depend on the sender's memory after the
    // message. A null path is recorded as an empty string.
    picked.emplace_back(int(wParam), path ? QString::fromUtf16(path) : QString());
    return 0;
  }
  std::vector<std::pair<int, QString>> picked;
};

LPARAM At(int x, int y) { return MAKELPARAM(WORD(x), WORD(y)); }
// The centre of a cell of the grid.
LPARAM Cell(int row, int column) {
  // The offset of 20 moves the point from the cell's top left corner into the cell.
  return At(int(kGridRect.left) + column * kCellSide + 20, int(kGridRect.top) + row * kCellSide + 20);
}

// Builds indexes from 0 to count - 1 with shortcuts padded to two digits, so index 7 gets "/f07".
std::vector<SysFace> SystemFaces(int count) {
  std::vector<SysFace> faces;
  for (int i = 0; i < count; ++i) faces.push_back({i, u"/f%1"_s.arg(i, 2, 10, QChar(u'0'))});
  return faces;
}

// The name keeps the extension but cuts the part before it to 16 characters. The shortcut stops at
// the first dot and at 6 characters, so "flower.smile.png" gives "flower". A file without an
// extension gets no shortcut.
TEST(AddFaceProposal, TakesNameAndShortcutFromTheFileName) {
  const struct {
    QString path, name, shortcut;
  } cases[] = {
      {u"/home/u/flower.smile.png"_s, u"flower.smile.png"_s, u"flower"_s},
      {u"C:\\pics\\abcdefghijklmnopqrst.gif"_s, u"abcdefghijklmnop.gif"_s, u"abcdef"_s},
      {u"/home/u/noextension"_s, u"noextension"_s, QString()},
  };
  for (const auto& c : cases) {
    const ProposedFace proposed = ProposeFace(c.path);
    EXPECT_EQ(proposed.name, c.name) << c.path.toStdString();
    EXPECT_EQ(proposed.shortcut, c.shortcut) << c.path.toStdString();
  }
}

using FaceDialogTest = FaceStoreTest;

// Confirms the dialog first without a picture and then twice with the same one, so that each of
// the three messages is seen.
TEST_F(FaceDialogTest, AddDialogAsksThePictureAndReportsTheStore) {
  WriteSystemFaces({});
  Start();
  auto& boxes = testing_ui::State().homedeck->boxes;
  CAddFaceDlg empty;
  empty.Open();
  ASSERT_TRUE(empty.GetSafeHwnd());
  empty.SendMessage(WM_COMMAND, kAddFaceOkId, 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes.back().text, u"请指定图片后确认!"_s);
  EXPECT_TRUE(empty.GetSafeHwnd()) << "the dialog stays open";

  const QString picture = Png(u"smile.face.png"_s);
  // The first round stores the picture; the second offers the same file and is told that it
  // exists.
  for (const QString& answer : {u"表情添加成功!"_s, u"表情已经存在!"_s}) {
    CAddFaceDlg dialog;
    dialog.SetPresetPicture(picture);
    dialog.Open();
    ASSERT_TRUE(dialog.GetSafeHwnd());
    // A preset picture fixes the choice, so browsing is disabled.
    EXPECT_FALSE(dialog.GetDlgItem(kAddFaceBrowseId)->IsWindowEnabled());
    EXPECT_EQ(dialog.GetDlgItem(kAddFaceNameId)->GetWindowText(), u"smile.face.png"_s);
    EXPECT_EQ(dialog.GetDlgItem(kAddFaceShortcutId)->GetWindowText(), u"smile"_s);
    dialog.SendMessage(WM_COMMAND, kAddFaceOkId, 0);
    EXPECT_EQ(boxes.back().text, answer);
    // Only the successful add closes the dialog; after the "already exists" answer its window is
    // still there.
    EXPECT_EQ(bool(dialog.GetSafeHwnd()), answer != u"表情添加成功!"_s);
  }
  EXPECT_EQ(CustomCount(), 1u);
}

// 41 faces are one more than a page holds, which gives a second page with a single face and lets
// both ends of the paging be checked.
TEST_F(FaceDialogTest, PickerTurnsPagesOfFortyFaces) {
  WriteSystemFaces(SystemFaces(41));
  Start();
  Requester requester;
  auto picker = std::make_unique<CCustomFaceDlg>();
  picker->Open(&requester, RECT{100, 100, 524, 400});
  ASSERT_TRUE(picker->GetSafeHwnd());
  EXPECT_EQ(picker->PageCount(), 2);
  EXPECT_EQ(picker->GetDlgItem(kPickerPageLabelId)->GetWindowText(), u"1/2"_s);
  EXPECT_TRUE(picker->GetDlgItem(kPickerNextId)->IsWindowEnabled());
  EXPECT_FALSE(picker->GetDlgItem(kPickerPrevId)->IsWindowEnabled());
  picker->SendMessage(WM_COMMAND, kPickerNextId, 0);
  EXPECT_EQ(picker->GetDlgItem(kPickerPageLabelId)->GetWindowText(), u"2/2"_s);
  EXPECT_FALSE(picker->GetDlgItem(kPickerNextId)->IsWindowEnabled());
  EXPECT_TRUE(picker->GetDlgItem(kPickerPrevId)->IsWindowEnabled());
  // Page 2 holds face 41 only: its second cell is empty.
  picker->SendMessage(WM_LBUTTONDOWN, 0, Cell(0, 1));
  EXPECT_TRUE(requester.picked.empty());
  picker->SendMessage(WM_LBUTTONDOWN, 0, Cell(0, 0));
  // The number handed over counts from 1 across the pages: the first cell of page 2 is 40 + 1 =
  // 41, although that record's index is 40. A system face comes without a path.
  EXPECT_EQ(requester.picked, (std::vector<std::pair<int, QString>>{{41, QString()}}));
  // Picking a face also hides the picker.
  EXPECT_FALSE(picker->IsWindowVisible());
}

// With 30 system faces the custom face follows them as number 31. The test hovers, picks and
// deletes that one face, so the steps depend on their order.
TEST_F(FaceDialogTest, PickerPreviewsAwayFromTheMouseAndHandsOverCustomFaces) {
  WriteSystemFaces(SystemFaces(30));
  Start();
  QString id;
  ASSERT_EQ(Add(Png(u"mine.png"_s), u"mine"_s, 0, &id), S_OK);
  Requester requester;
  CCustomFaceDlg picker;
  picker.Open(&requester, RECT{0, 0, 424, 300});
  CWnd* left = picker.GetDlgItem(kPickerLeftPreviewId);
  CWnd* right = picker.GetDlgItem(kPickerRightPreviewId);
  ASSERT_TRUE(left && right);
  picker.SendMessage(WM_MOUSEMOVE, 0, Cell(0, 2));
  // Hovered faces count from 1 as well, so column 2 of the first row is face 3. The mouse is in
  // the left part of the grid, and the preview shows on the right.
  EXPECT_EQ(picker.HoveredFace(), 3);
  EXPECT_TRUE(right->IsWindowVisible());
  EXPECT_FALSE(left->IsWindowVisible());
  picker.SendMessage(WM_MOUSEMOVE, 0, Cell(3, 6));
  // Rows hold 8 faces: 3 * 8 + 6 + 1 = 31.
  EXPECT_EQ(picker.HoveredFace(), 31);
  EXPECT_TRUE(left->IsWindowVisible());
  EXPECT_FALSE(right->IsWindowVisible());
  // This point belongs to no face, which gives -1 and hides the preview that was showing.
  picker.SendMessage(WM_MOUSEMOVE, 0, At(2, 2));
  EXPECT_EQ(picker.HoveredFace(), -1);
  EXPECT_FALSE(left->IsWindowVisible());

  // Face 31 is the custom face: it comes with its picture.
  picker.SendMessage(WM_LBUTTONDOWN, 0, Cell(3, 6));
  ASSERT_EQ(requester.picked.size(), 1u);
  EXPECT_EQ(requester.picked[0].first, 31);
  EXPECT_EQ(requester.picked[0].second, u"UserDataCustomFace:"_s + id + u".png"_s);

  // The menu greys out deleting a system face; deleting a custom face asks first.
  testing_ui::ScriptedMenus menus;
  picker.SendMessage(WM_RBUTTONDOWN, 0, Cell(0, 0));
  ASSERT_TRUE(menus.find(kPickerMenuDelete));
  EXPECT_TRUE(menus.find(kPickerMenuDelete)->state & MF_GRAYED);
  menus.choice = kPickerMenuDelete;
  // The fake window manager returns this value for the message box, and a failure means that the
  // user did not confirm.
  testing_ui::State().homedeck->answers[u"ShowMessageBox"_s] = E_FAIL;
  picker.SendMessage(WM_RBUTTONDOWN, 0, Cell(3, 6));
  // The menu was built for the custom face this time, so the delete entry is enabled.
  EXPECT_FALSE(menus.find(kPickerMenuDelete)->state & MF_GRAYED);
  EXPECT_EQ(CustomCount(), 1u) << "not confirmed";
  testing_ui::State().homedeck->answers[u"ShowMessageBox"_s] = S_OK;
  picker.SendMessage(WM_RBUTTONDOWN, 0, Cell(3, 6));
  EXPECT_EQ(CustomCount(), 0u);
  // The picker was not opened again, so the lower total comes from the store's announcement.
  EXPECT_EQ(picker.FaceTotal(), 30) << "the store's change reloads the picker";
}

// Follows one picker through three focus checks: before it was active, while it is active, and
// after another window took over.
TEST_F(FaceDialogTest, PickerHidesOnceAnotherWindowIsActive) {
  WriteSystemFaces(SystemFaces(3));
  Start();
  // The manual clock lets the test move time on by exactly one focus period without waiting.
  testing_support::ScopedManualClock clock;
  Requester other;
  other.ShowWindow(SW_SHOW);
  CCustomFaceDlg picker;
  picker.Open(&other, RECT{0, 0, 424, 300});
  // Not yet activated by the window manager: it stays.
  clock->advance(kPickerFocusPeriod);
  EXPECT_TRUE(picker.IsWindowVisible());
  QApplication::setActiveWindow(picker.Widget());
  clock->advance(kPickerFocusPeriod);
  EXPECT_TRUE(picker.IsWindowVisible());
  // The picker has been active by now, so finding another window active hides it, unlike at the
  // first check.
  QApplication::setActiveWindow(other.Widget());
  clock->advance(kPickerFocusPeriod);
  EXPECT_FALSE(picker.IsWindowVisible());
}

// Ten system faces have the indexes 0 to 9, so the typed "/f07" names the face with index 7.
TEST_F(FaceDialogTest, TypedShortcutsBecomeFacesInTheInputBox) {
  WriteSystemFaces(SystemFaces(10));
  Start();
  // Declared before the input box so that it is destroyed after its child.
  testing_ui::RecordingWindow parent({});
  CChatRichEdit input;
  ASSERT_TRUE(input.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 60}, &parent, 538));
  input.ReplaceSel(u"hi /f07"_s);
  RichEditReplaceFaceShortcuts(talkpane::PlatformService, input, input.GetTextEdit()->toPlainText(), 0);
  const QString text = input.GetTextEdit()->toPlainText();
  // The four characters of the shortcut become one object replacement character, and the text
  // before them stays.
  EXPECT_EQ(text, u"hi \uFFFC"_s);
  // The object is system face 7.
  QTextCursor cursor(input.GetTextEdit()->document());
  // A cursor reports the format of the character before it, so position 4 reads the object at
  // index 3.
  cursor.setPosition(4);
  EXPECT_EQ(cursor.charFormat().property(0x101702).toInt(), 1);
  EXPECT_EQ(cursor.charFormat().property(0x101703).toInt(), 7);
}

}  // namespace
}  // namespace emoticons_test
