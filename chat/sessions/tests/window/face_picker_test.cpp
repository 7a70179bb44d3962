// The chat window's face button opens the emoticon store's picker over the shipped system
// faces; a face clicked there lands in the input box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QWidget>

#include "chat_window_support.h"
#include "facedialogs/custom_face_dlg.h"
#include "facestore/custom_face_mgr.h"
#include "interfaces/chat_session.h"
#include "interfaces/custom_face.h"
#include "interfaces/msg_pack.h"
#include "storage/file_view.h"
#include "talkpane/messageview/chat_rich_edit.h"
#include "talkpane/messageview/rich_objects.h"
#include "testing/core/linked_module.h"
#include "testing/manual_clock.h"
#include "testing/ui/ui_core.h"
#include "window/chat_dlg.h"

using namespace Qt::StringLiterals;
using namespace chat_window_testing;

namespace {

constexpr UINT kQuickFace = 1001;

// The folders of the store: the custom faces in a temporary folder, the shipped face list.
struct FaceFolders {
  FaceFolders() {
    (void)StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, QString(), u"OSRoot:"_s, 0, 0);
    EXPECT_TRUE(StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, dir.path(), u"UserDataCustomFace:"_s, 0, 0));
    EXPECT_TRUE(StorageBase::FileView::CreateFileView(
        FILESYSTEM_WINDOWS, QCoreApplication::applicationDirPath() + u"/../Data"_s, u"platformmisc:"_s, 0, 0));
  }
  ~FaceFolders() {
    (void)StorageBase::FileView::DeleteFileView(u"UserDataCustomFace:"_s);
    (void)StorageBase::FileView::DeleteFileView(u"platformmisc:"_s);
  }
  QTemporaryDir dir;
};

// The window's fakes with the system faces and the custom face store.
std::vector<testing_core::CoreComponent> componentsWithFaces() {
  auto list = ChatWindowComponents();
  list.push_back({u"Faces"_s, CLSID_CSysFaceDraw, testing_core::kLinkedModule, {uuidof<ISysFaceDraw>()}});
  list.push_back({u"Store"_s, CLSID_CCustomFaceMgr, testing_core::kLinkedModule, {uuidof<ICustomFaceMgr>()}});
  return list;
}

QWidget* shownPicker(QWidget* chatWindow) {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window != chatWindow && window->isVisible() && window->size() == QSize(424, 300)) return window;
  return nullptr;
}

TEST(ChatFacePicker, TheFaceButtonOpensThePickerAndAClickedFaceLandsInTheInput) {
  FaceFolders folders;
  testing_support::ScopedManualClock clock;
  testing_ui::UiCore core{
      10000, {.extra = componentsWithFaces(), .objects = {{uuidof<IIMMsgPack>(), CLSID_MsgPack, u"libCommon.so"_s}}}};
  CChatDlg window;
  ASSERT_TRUE(window.Create(talkpane::kChatDlgTemplate, nullptr));
  window.Init(kChatSessionBuddy, kPeer);
  window.ShowWindow(SW_SHOW);

  // The quick bar's face button.
  window.SendMessage(WM_COMMAND, MAKEWPARAM(kQuickFace, 0), 0);
  QWidget* picker = shownPicker(window.Widget());
  ASSERT_TRUE(picker);
  // The third cell of the second row is face number 11, system face 10.
  const RECT grid = facedialogs::kGridRect;
  const QPoint cell(int(grid.left) + 2 * facedialogs::kCellSide + 24, int(grid.top) + facedialogs::kCellSide + 24);
  QTest::mouseClick(picker, Qt::LeftButton, {}, cell);
  EXPECT_FALSE(picker->isVisible());
  QTextEdit* input = window.InputBox()->GetTextEdit();
  ASSERT_EQ(input->toPlainText(), u"\uFFFC"_s);
  QTextCursor cursor(input->document());
  cursor.setPosition(1);
  EXPECT_EQ(cursor.charFormat().property(0x101703).toInt(), 10);
  window.DestroyWindow();
}

}  // namespace
