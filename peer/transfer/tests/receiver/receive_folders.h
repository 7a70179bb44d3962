// The folders a receiving test writes to: "OSRoot:", the receive folder "UserDataFileRecv:"
// and the account's "UserDataMisc:" (resume records) inside one temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "storage/file_view.h"

using namespace Qt::StringLiterals;

class ReceiveFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    if (!StorageBase::FileView::IsFileViewExist(u"OSRoot:"_s)) {
      ASSERT_TRUE(StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, QString(), u"OSRoot:"_s, 0, 0));
    }
    for (const char16_t* alias : {PathAlias::UserDataMisc, PathAlias::UserDataFileRecv}) {
      const QString name = QString::fromUtf16(alias);
      (void)StorageBase::FileView::DeleteFileView(name);
      ASSERT_TRUE(
          StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, m_dir.filePath(name.chopped(1)), name, 0, 0));
    }
  }
  void TearDown() override {
    (void)StorageBase::FileView::DeleteFileView(QString::fromUtf16(PathAlias::UserDataMisc));
    (void)StorageBase::FileView::DeleteFileView(QString::fromUtf16(PathAlias::UserDataFileRecv));
  }

  // The plain path of a file in the receive folder, and the same as "OSRoot:" path.
  QString Received(const QString& name) const { return m_dir.filePath(u"UserDataFileRecv/"_s + name); }
  QString Rooted(const QString& name) const { return u"OSRoot:"_s + Received(name); }

  static QByteArray Contents(const QString& plainPath) {
    QFile file(plainPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  static void Write(const QString& plainPath, const QByteArray& bytes) {
    QFile file(plainPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  QTemporaryDir m_dir;
};
