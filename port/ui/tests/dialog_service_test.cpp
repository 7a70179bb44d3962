/*
 * Tests the conversion of pipe-separated file filters to Qt's name filters, the swapping of the
 * installed dialog service, and the folder and name a real save dialog opens with. The service is
 * shared by the whole process, so the test that replaces it puts the former one back; the save
 * dialog test then runs on whatever is installed. That last test also redirects the desktop's
 * configuration through the environment and restores it at the end.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextCharFormat>
#include <QTimer>

#include "port/ui/dialog_service.h"

namespace {

struct FilterCase {
  const char* name;
  QString filter;
  QStringList expected;
};

TEST(DialogServiceTest, NameFiltersFromPipes) {
  // The text is read as pairs of description and patterns. A pattern list in brackets at the end
  // of the description is dropped and rebuilt from the patterns that apply, joined by spaces. In
  // "A|*.a|B||C|*.c||" the patterns of B are empty, which ends the list, so C is not reached and
  // one filter remains.
  const FilterCase cases[] = {
      // The description's own list differs from the patterns that apply: the patterns win.
      {"picture",
       QStringLiteral("图片文件(*.bmp;*.jpg;*.gif;*.jpeg)|*.bmp;*.rle;*.gif;*.jpg||"),
       {QStringLiteral("图片文件 (*.bmp *.rle *.gif *.jpg)")}},
      {"three pairs in order",
       QStringLiteral("图像文件(*.gif)|*.gif|图像文件(*.jpg)|*.jpg|图像文件(*.bmp)|*.bmp||"),
       {QStringLiteral("图像文件 (*.gif)"), QStringLiteral("图像文件 (*.jpg)"), QStringLiteral("图像文件 (*.bmp)")}},
      {"built extension filter",
       QStringLiteral("txt Files(*.txt)|*.txt|All Files(*.*)|*.*||"),
       {QStringLiteral("txt Files (*.txt)"), QStringLiteral("All Files (*.*)")}},
      {"no closing bars", QStringLiteral("Text|*.txt"), {QStringLiteral("Text (*.txt)")}},
      {"spaces around patterns",
       QStringLiteral("Pictures | *.png; *.jpg ;|"),
       {QStringLiteral("Pictures (*.png *.jpg)")}},
      {"only a pattern list as description", QStringLiteral("(*.png)|*.png||"), {QStringLiteral("*.png (*.png)")}},
      {"empty", QString(), {}},
      {"description without patterns ends the list", QStringLiteral("A|*.a|B||C|*.c||"), {QStringLiteral("A (*.a)")}},
      {"dangling description", QStringLiteral("A|*.a|B"), {QStringLiteral("A (*.a)")}},
  };
  // The case's name is printed on failure, as the loop would otherwise not tell which row broke.
  for (const FilterCase& c : cases) EXPECT_EQ(port::ui::NameFiltersFromPipes(c.filter), c.expected) << c.name;
}

// Answers at once with fixed values and opens no window, so a test can install it without an event
// loop.
class AnsweringDialogs : public port::ui::DialogService {
 public:
  bool RunFontDialog(HWND, QTextCharFormat&) override { return false; }
  QStringList RunOpenDialog(HWND, const QString&, bool) override { return {QStringLiteral("/tmp/a")}; }
  QString RunSaveDialog(HWND, const QString&, const QString&) override { return QStringLiteral("/tmp/b"); }
  QString RunFolderDialog(HWND, const QString&) override { return QStringLiteral("/tmp"); }
};

TEST(DialogServiceTest, InstalledServiceAnswersUntilReplaced) {
  AnsweringDialogs first;
  AnsweringDialogs second;
  // Setting a service returns the one it replaces, which is how the original can be kept and put
  // back.
  port::ui::DialogService* original = port::ui::SetDialogService(&first);
  EXPECT_EQ(&port::ui::InstalledDialogService(), &first);
  EXPECT_EQ(port::ui::SetDialogService(&second), &first);
  EXPECT_EQ(&port::ui::InstalledDialogService(), &second);
  // Both services are locals of this test: left installed, the second would dangle once the test
  // returns.
  EXPECT_EQ(port::ui::SetDialogService(original), &second);
  EXPECT_NE(&port::ui::InstalledDialogService(), &second);
}

// The desktop's save dialog, as the program's own Save As buttons open it: a bare name (or none)
// starts in the user's documents, never in the folder the program was started from; a path in
// its own folder.
TEST(DialogServiceTest, ASaveDialogStartsInTheDocumentsOrTheOfferedFolder) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  // The desktop's documents folder, as its user-dirs file names it.
  const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
  const QString documents = home.filePath(QStringLiteral("documents"));
  ASSERT_TRUE(QDir().mkpath(documents));
  // Qt looks for this file in the folder XDG_CONFIG_HOME names, which is why the variable is
  // pointed at the temporary folder below.
  QFile dirs(home.filePath(QStringLiteral("user-dirs.dirs")));
  ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
  dirs.write("XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(documents) + "\"\n");
  // Closing writes out the buffered line before the dialog reads the file.
  dirs.close();
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
  const QString elsewhere = home.filePath(QStringLiteral("elsewhere"));
  ASSERT_TRUE(QDir().mkpath(elsewhere));
  const struct {
    QString offered;
    QString folder;
    QString name;
  } cases[] = {
      {QStringLiteral("未命名"), documents, QStringLiteral("未命名")},
      {QString(), documents, QString()},
      {elsewhere + QStringLiteral("/report.txt"), elsewhere, QStringLiteral("report.txt")},
  };
  for (const auto& c : cases) {
    QString folder;
    QString name;
    // The dialog runs its own loop: looked at from there, then cancelled.
    QTimer::singleShot(0, [&] {
      // RunSaveDialog blocks until the dialog closes, so the timer is set beforehand and fires
      // inside the dialog's loop, where the dialog is the active modal widget.
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      folder = dialog->directory().absolutePath();
      // This is the object name Qt's own file dialog gives its name field; a native dialog would
      // have no such child.
      if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name = edit->text();
      // Ends the dialog's loop so that RunSaveDialog returns; a cancelled dialog has to give an
      // empty path.
      dialog->reject();
    });
    EXPECT_TRUE(port::ui::InstalledDialogService()
                    .RunSaveDialog(nullptr, c.offered, QStringLiteral("(*.avi)|*.avi||"))
                    .isEmpty());
    // Both sides go through absolutePath, so they are compared in the same form.
    EXPECT_EQ(folder, QDir(c.folder).absolutePath()) << c.offered.toStdString();
    EXPECT_EQ(name, c.name) << c.offered.toStdString();
  }
  // A null value means the variable was not set, so it is removed again rather than left behind as
  // an empty one.
  if (savedConfig.isNull())
    qunsetenv("XDG_CONFIG_HOME");
  else
    qputenv("XDG_CONFIG_HOME", savedConfig);
}

}  // namespace
