/*
 * Checks the skin's drawing arithmetic and button states first, then drives real dialogs by
 * sending them the messages that clicks and status reports would produce. The window tests share a
 * fixture whose CModulesManage works inside a temporary folder and whose sleep returns at once.
 * SendMessage finishes before it returns, so results can be read on the next line. One test needs
 * a second thread and coordinates it through replaced sleep and endProcess actions.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "modules_manage.h"
#include "port/ui/winuser.h"
#include "skin_images.h"
#include "upgrade_dialogs.h"
#include "upgrade_window.h"

namespace renewkit {
namespace {

TEST(SkinGeometry, ThreeSlicesRepeatTheMiddle) {
  // A 71-wide source keeps 10 at each end, leaving a middle of 51. Filling 150 puts the middle at
  // 10 and 61, then a 28-wide remainder at 112, and the right end at 140.
  const std::vector<Slice> slices = ThreeSlices(71, 150);
  const std::vector<std::array<int, 3>> expected = {
      {0, 0, 10}, {10, 10, 51}, {10, 61, 51}, {10, 112, 28}, {61, 140, 10}};
  ASSERT_EQ(slices.size(), expected.size());
  for (std::size_t i = 0; i < slices.size(); ++i) {
    EXPECT_EQ((std::array{slices[i].sourceX, slices[i].destX, slices[i].width}), expected[i]) << i;
  }
  // Half of 287 is 143.5, and the fraction is dropped.
  EXPECT_EQ(ProgressFillWidth(50, 287), 143);
  EXPECT_EQ(ProgressFillWidth(100, 287), 287);
}

TEST(SkinGeometry, RegionDropsOnlyKeyPixels) {
  QImage plain(20, 10, QImage::Format_RGB32);
  plain.fill(qRgb(1, 2, 3));
  EXPECT_EQ(RegionOutsideKey(plain, kRegionKey, 20, 10), QRegion(0, 0, 20, 10));
  plain.setPixel(0, 0, qRgb(255, 0, 228));
  const QRegion cut = RegionOutsideKey(plain, kRegionKey, 20, 10);
  EXPECT_FALSE(cut.contains(QPoint(0, 0)));
  EXPECT_TRUE(cut.contains(QPoint(1, 0)));
  // The shipped background has its corners cut and its size fixed.
  const QImage background = SkinBitmap(142);
  // The size is asserted first because the region and its centre point (168, 80) below depend on
  // it.
  ASSERT_EQ(background.size(), QSize(337, 159));
  const QRegion shaped = RegionOutsideKey(background, kRegionKey, 337, 159);
  EXPECT_FALSE(shaped.contains(QPoint(0, 0)));
  EXPECT_TRUE(shaped.contains(QPoint(168, 80)));
  for (const int id : {143, 144, 145, 146, 147, 148, 149, 150, 151, 194, 195, 129})
    EXPECT_FALSE(SkinBitmap(id).isNull()) << id;
}

TEST(SkinnedButton, SlotFollowsStateAndLoadedBitmaps) {
  CButtonEx full;
  full.SetBitmaps(143, 144, 145, 143, 145);
  CButtonEx plain;
  plain.SetBitmaps(143, 144, 145);
  // With three bitmaps there is no focused picture, so focus falls back to normal and a press to
  // the plain pressed slot. With five, a press gives the pressed-focused slot even without
  // ODS_FOCUS. Disabled outranks both press and hover.
  const struct {
    UINT state;
    bool hover;
    CButtonEx::Slot full;
    CButtonEx::Slot plain;
  } cases[] = {
      {0, false, CButtonEx::kNormal, CButtonEx::kNormal},
      {0, true, CButtonEx::kHover, CButtonEx::kHover},
      {ODS_FOCUS, false, CButtonEx::kFocused, CButtonEx::kNormal},
      {ODS_SELECTED, false, CButtonEx::kPressedFocused, CButtonEx::kPressed},
      {ODS_SELECTED | ODS_DISABLED, true, CButtonEx::kNormal, CButtonEx::kNormal},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(full.ChooseSlot(c.state, c.hover), c.full) << c.state;
    EXPECT_EQ(plain.ChooseSlot(c.state, c.hover), c.plain) << c.state;
  }
}

TEST(UpgradeMessageBox, ResultsByTypeAndWayOut) {
  // Results use the Win32 numbers: 1 OK, 2 cancel, 6 yes, 7 no. Type 4 gives 7 for each way out
  // except IDYES, and type 0 gives 1 for them all.
  const struct {
    int type;
    UINT command;
    int result;
  } cases[] = {
      {4, IDYES, 6}, {4, IDNO, 7}, {4, 1020, 7},     {4, IDCANCEL, 7},
      {0, IDYES, 1}, {0, 1020, 1}, {0, IDCANCEL, 1}, {3, 1020, 2},
  };
  for (const auto& c : cases) {
    CDlgMyMsgBoxNew box(QStringLiteral("问题"), c.type);
    ASSERT_TRUE(box.Create(CDlgMyMsgBoxNew::kTemplate));
    box.SendMessage(WM_COMMAND, MAKEWPARAM(c.command, BN_CLICKED), 0);
    EXPECT_EQ(box.Result(), c.result) << c.type << " " << c.command;
    box.DestroyWindow();
  }
}

// The member order matters: m_folders and m_manager are built from m_dir, and the manager is
// destroyed before the folder is removed.
class UpgradeWindow : public ::testing::Test {
 protected:
  UpgradeWindow()
      : m_folders(UpgradeFolders::ForProgram(m_dir.filePath(QStringLiteral("inst/bin/renewkit")),
                                             m_dir.filePath(QStringLiteral("data")))),
        m_manager(m_folders, UpgradeSettings(), m_dir.filePath(QStringLiteral("inst/bin/renewkit")), actions()) {}
  static UpgradeActions actions() {
    UpgradeActions a;
    a.sleep = [](int) {};
    return a;
  }
  QTemporaryDir m_dir;
  UpgradeFolders m_folders;
  CModulesManage m_manager;
};

TEST_F(UpgradeWindow, StatusMessagesSetTextProgressAndTheStartButton) {
  CAutoCDDlg window(m_manager,
                    CommandLine::Parse({QStringLiteral("zv"), QStringLiteral("1"), QStringLiteral("wtpz"),
                                        QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}),
                    actions(), QString());
  ASSERT_TRUE(window.Create(CAutoCDDlg::kTemplate));
  EXPECT_TRUE(window.StartEnabled());  // no auto-start: the window waits for "开始"
  const QString text = QStringLiteral("正在下载模块...");
  // The message carries a pointer to the text, which is sound because SendMessage returns only
  // after handling it. Progress 250 is held to 100.
  window.SendMessage(CAutoCDDlg::kStatusMessage, 250, reinterpret_cast<LPARAM>(&text));
  EXPECT_EQ(window.Progress(), 100);
  EXPECT_EQ(window.StatusText(), text);
  // Disabled first, so that the check below proves the message enabled it again.
  window.GetDlgItem(CAutoCDDlg::kStartButton)->EnableWindow(FALSE);
  // As a WPARAM, -1 wraps to a huge unsigned value, so the window must read it as signed to reach
  // 0 instead of 100. A null text shows as "...".
  window.SendMessage(CAutoCDDlg::kStatusMessage, WPARAM(-1), 0);
  EXPECT_EQ(window.Progress(), 0);
  EXPECT_EQ(window.StatusText(), QStringLiteral("..."));
  EXPECT_TRUE(window.StartEnabled());
  window.DestroyWindow();
}

TEST_F(UpgradeWindow, CancellingStopsTheManager) {
  CAutoCDDlg window(m_manager, CommandLine(), actions(), QString());
  ASSERT_TRUE(window.Create(CAutoCDDlg::kTemplate));
  window.SendMessage(WM_COMMAND, MAKEWPARAM(1020, BN_CLICKED), 0);
  EXPECT_TRUE(m_manager.Cancelled());
  EXPECT_FALSE(window.IsWindowVisible());
  window.DestroyWindow();
}

// Each skinned dialog has the caption's buttons, and its minimise button minimises it.
TEST_F(UpgradeWindow, EveryDialogsCaptionButtonsMinimiseIt) {
  CDlgMyMsgBoxNew box(QStringLiteral("问题"), 4);
  CNoticeDlg notice(m_manager, [](int) {});
  CAutoCDDlg window(m_manager, CommandLine(), actions(), QString());
  const struct {
    CMyBaseDlg* dialog;
    UINT templateId;
  } cases[] = {{&box, CDlgMyMsgBoxNew::kTemplate}, {&notice, CNoticeDlg::kTemplate}, {&window, CAutoCDDlg::kTemplate}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.templateId);
    ASSERT_TRUE(c.dialog->Create(c.templateId));
    EXPECT_NE(c.dialog->GetDlgItem(CMyBaseDlg::kCloseButton), nullptr);
    EXPECT_NE(c.dialog->GetDlgItem(CMyBaseDlg::kMinimiseButton), nullptr);
    // Shown and checked before the click, so that the iconic state can only come from the button.
    c.dialog->ShowWindow(SW_SHOW);
    EXPECT_FALSE(c.dialog->IsIconic());
    c.dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CMyBaseDlg::kMinimiseButton, BN_CLICKED), 0);
    EXPECT_TRUE(c.dialog->IsIconic());
    c.dialog->DestroyWindow();
  }
}

TEST_F(UpgradeWindow, AWindowThatGoesBeforeItsWorkerEndsEndsTheProgram) {
  // An old-form state file: the worker's first step converts it and then waits.
  ASSERT_TRUE(QDir().mkpath(QFileInfo(m_folders.StateFile()).path()));
  QFile old(m_folders.StateFile());
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  ASSERT_GT(old.write("an older archive"), 0);
  old.close();

  // The lock guards the flags, which the worker and the window's thread both use.
  std::mutex lock;
  std::condition_variable changed;
  bool waiting = false, released = false, workerRan = false;
  const std::thread::id windowThread = std::this_thread::get_id();
  UpgradeActions a = actions();
  // The worker's waits last until the test lets it go; the window's return at once.
  a.sleep = [&](int) {
    // Blocking the window's thread here would hang the test, since that same thread has to go on
    // to DestroyWindow.
    if (std::this_thread::get_id() == windowThread) return;
    std::unique_lock held(lock);
    waiting = true;
    changed.notify_all();
    // The wait gives up the lock, which lets endProcess take it and set released.
    changed.wait(held, [&] { return released; });
  };
  bool ended = false;
  // Stands in for ending the process. It notes whether the worker had reached its wait, then
  // releases it so that the test can carry on.
  a.endProcess = [&] {
    std::lock_guard held(lock);
    ended = true;
    workerRan = waiting;
    released = true;  // the program's end would take the worker with it
    changed.notify_all();
  };
  {
    // A manager of its own, because the fixture's was built without these actions. The inner scope
    // destroys it and the window while the lock and flags they refer to still exist.
    CModulesManage manager(m_folders, UpgradeSettings(), m_dir.filePath(QStringLiteral("inst/bin/renewkit")), a);
    CAutoCDDlg window(manager, CommandLine(), a, QString());
    ASSERT_TRUE(window.Create(CAutoCDDlg::kTemplate));
    window.Start();
    {
      std::unique_lock held(lock);
      // Destroying the window before the worker is waiting would not exercise the case, so the
      // test holds on here for at most 30 seconds.
      ASSERT_TRUE(changed.wait_for(held, std::chrono::seconds(30), [&] { return waiting; }));
    }
    window.DestroyWindow();
  }
  EXPECT_TRUE(ended);
  EXPECT_TRUE(workerRan);
  // Lets a worker go even if endProcess was not called.
  std::lock_guard held(lock);
  released = true;
  changed.notify_all();
}

TEST_F(UpgradeWindow, NoticeRetryWaitsWhileACompanionRuns) {
  const QString companion = m_dir.filePath(QStringLiteral("inst/bin/Ombrix.exe"));
  ASSERT_TRUE(QDir().mkpath(QFileInfo(companion).path()));
  // A copy of sleep under the companion's name gives a harmless running process with that path;
  // the .exe ending is merely part of the name.
  ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), companion));
  QProcess running;
  running.start(companion, {QStringLiteral("60")});
  ASSERT_TRUE(running.waitForStarted());
  CNoticeDlg notice(m_manager, [](int) {});
  ASSERT_TRUE(notice.Create(CNoticeDlg::kTemplate));
  notice.SendMessage(WM_COMMAND, MAKEWPARAM(1014, BN_CLICKED), 0);
  EXPECT_FALSE(m_manager.Continued());
  running.kill();
  // kill only requests the end, so the second click must wait until the process has really gone.
  running.waitForFinished();
  notice.SendMessage(WM_COMMAND, MAKEWPARAM(1014, BN_CLICKED), 0);
  EXPECT_TRUE(m_manager.Continued());
  notice.DestroyWindow();
}

}  // namespace
}  // namespace renewkit
