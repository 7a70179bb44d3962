#include <gtest/gtest.h>

#include <QTextCharFormat>

#include "port/ui/dialog_service.h"

namespace {

struct FilterCase {
  const char* name;
  QString filter;
  QStringList expected;
};

TEST(DialogServiceTest, NameFiltersFromPipes) {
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
  for (const FilterCase& c : cases) EXPECT_EQ(port::ui::NameFiltersFromPipes(c.filter), c.expected) << c.name;
}

class AnsweringDialogs : public port::ui::DialogService {
 public:
  bool chooseFont(HWND, QTextCharFormat&) override { return false; }
  QStringList openFiles(HWND, const QString&, bool) override { return {QStringLiteral("/tmp/a")}; }
  QString saveFile(HWND, const QString&, const QString&) override { return QStringLiteral("/tmp/b"); }
  QString chooseFolder(HWND, const QString&) override { return QStringLiteral("/tmp"); }
};

TEST(DialogServiceTest, InstalledServiceAnswersUntilReplaced) {
  AnsweringDialogs first;
  AnsweringDialogs second;
  port::ui::DialogService* original = port::ui::setDialogService(&first);
  EXPECT_EQ(&port::ui::dialogService(), &first);
  EXPECT_EQ(port::ui::setDialogService(&second), &first);
  EXPECT_EQ(&port::ui::dialogService(), &second);
  EXPECT_EQ(port::ui::setDialogService(original), &second);
  EXPECT_NE(&port::ui::dialogService(), &second);
}

}  // namespace
