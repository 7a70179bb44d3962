/*
 * Checks how a path is classified before opening and which URL the file opener then hands on. The
 * fixture writes real files into a temporary directory and gives the opener a callback that
 * records URLs instead of launching anything. One test compares classifications alone; the other
 * runs the opener and compares the recorded URLs in call order.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include "port/ui/file_open.h"

using namespace Qt::StringLiterals;
using port::ui::FileOpenAction;

namespace {

class FileOpenTest : public ::testing::Test {
 protected:
  QString write(const QString& name, const QByteArray& content, bool executable = false) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    // The owner's execute bit alone sets run.txt apart from notes.txt, which is opened.
    if (executable) file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return path;
  }

  QTemporaryDir dir;
  // Declared before the opener, so it outlives the callback that fills it.
  std::vector<QUrl> opened;
  std::unique_ptr<port::ui::FileOpener> opener = port::ui::MakeDesktopFileOpener(
      [this](const QUrl& url) {
        opened.push_back(url);
        return true;
      },
      false);
};

TEST_F(FileOpenTest, OnlyFilesThatCannotRunGoToTheirHandler) {
  // The files are written while the table is built. The blob passes its length, 5, because a plain
  // C string would end at its zero byte.
  struct Case {
    QString path;
    FileOpenAction action;
  } cases[] = {
      {write(u"notes.txt"_s, "plain text\n"), FileOpenAction::kOpen},
      {write(u"photo.png"_s, QByteArray::fromHex("89504e470d0a1a0a0000000d49484452")), FileOpenAction::kOpen},
      {write(u"run.txt"_s, "echo hi\n", true), FileOpenAction::kShowInFolder},
      {write(u"install.sh"_s, "#!/bin/sh\nrm -rf ~\n"), FileOpenAction::kShowInFolder},
      {write(u"readme"_s, "#!/usr/bin/python3\n"), FileOpenAction::kShowInFolder},
      {write(u"app.desktop"_s, "[Desktop Entry]\nType=Application\nExec=sh\n"), FileOpenAction::kShowInFolder},
      {write(u"blob.zz9"_s, QByteArray("\x01\x02\x03\x00\xff", 5)), FileOpenAction::kShowInFolder},
      {dir.filePath(u"missing.txt"_s), FileOpenAction::kNothing},
      {dir.path(), FileOpenAction::kNothing},
  };
  for (const Case& c : cases) EXPECT_EQ(port::ui::ClassifyFileToOpen(c.path), c.action) << c.path.toStdString();
}

TEST_F(FileOpenTest, OpensTheFileOrItsFolderAndNothingForAMissingFile) {
  const QString text = write(u"notes.txt"_s, "plain text\n");
  const QString script = write(u"install.sh"_s, "#!/bin/sh\n");
  EXPECT_TRUE(opener->OpenFile(text));
  EXPECT_TRUE(opener->OpenFile(script));
  EXPECT_FALSE(opener->OpenFile(dir.filePath(u"missing.txt"_s)));
  EXPECT_TRUE(opener->ShowInFolder(text));
  EXPECT_FALSE(opener->OpenFolder(text)) << "a file is no folder";
  EXPECT_TRUE(opener->OpenFolder(dir.path()));
  const QUrl folder = QUrl::fromLocalFile(QDir(dir.path()).absolutePath());
  // The folder appears three times: for the script, ShowInFolder and OpenFolder. The two refused
  // calls record nothing.
  EXPECT_EQ(opened, (std::vector<QUrl>{QUrl::fromLocalFile(text), folder, folder, folder}));
}

}  // namespace
