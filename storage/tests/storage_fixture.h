// Views under a temporary folder for the tests; removed again after each test.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "port/bstr.h"
#include "storage/file_view.h"

using namespace Qt::StringLiterals;

class StorageViews : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    if (!StorageBase::FileView::IsFileViewExist(u"OSRoot:"_s)) {
      ASSERT_TRUE(StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, QString(), u"OSRoot:"_s, 0, 0));
    }
  }
  void TearDown() override {
    for (const QString& name : m_views) (void)StorageBase::FileView::DeleteFileView(name);
  }

  // Registers `name` over a fresh sub-folder of the temporary folder; returns that folder.
  QString addView(const QString& name, const QString& sub, bool readOnly = false) {
    const QString folder = m_dir.path() + u'/' + sub;
    EXPECT_TRUE(StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, folder, name, readOnly ? 1 : 0, 0));
    m_views << name;
    return folder;
  }

  static void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  // A string as the interfaces take it.
  static BStr b(const char16_t* text) { return BStr(text); }
  static QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }

  QTemporaryDir m_dir;
  QStringList m_views;
};
