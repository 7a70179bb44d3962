/*
 * Runs small bash scripts as helpers and checks when the handshake's wait ends: on the helper's
 * signal or on its exit. The fixture writes a script, starts it with the event number and an
 * output path as arguments, and reads back what it wrote. A test has to call run before output,
 * because run sets the path that output reads.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include "port/child_handshake.h"

namespace {

// A helper script in a temporary folder; its first argument is the event number.
class ChildHandshakeTest : public ::testing::Test {
 protected:
  // Returns the encoded path of the new script. The checks here are EXPECT, since ASSERT cannot be
  // used in a function that returns a value.
  QByteArray script(const char* name, const QByteArray& body, bool executable = true) {
    const QString path = m_dir.filePath(QString::fromUtf8(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/bash\n" + body);
    // Closing flushes the text and drops the write handle; Linux refuses to execute a file that is
    // still open for writing.
    file.close();
    QFile::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (executable) permissions |= QFileDevice::ExeOwner;
    file.setPermissions(permissions);
    return QFile::encodeName(path);
  }

  bool run(const QByteArray& program, port::ChildHandshake& handshake, int timeoutMs) {
    // Kept in a member so that a test can compare it with what the helper echoed.
    m_argument = QByteArray::number(qulonglong(handshake.EventForChild()));
    m_outPath = QFile::encodeName(m_dir.filePath(QStringLiteral("out.txt")));
    char* const argv[] = {const_cast<char*>("helper"), m_argument.data(), m_outPath.data(), nullptr};
    return handshake.RunAndWait(program.constData(), argv, timeoutMs);
  }

  QByteArray output() const {
    QFile file(QString::fromUtf8(m_outPath));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
  }

  QTemporaryDir m_dir;
  QByteArray m_argument;
  QByteArray m_outPath;
};

// The waits below have no time limit: a wait that missed the helper's signal would hang the
// test until its time-out.
TEST_F(ChildHandshakeTest, TheHelperGetsItsEventAndTheWaitEndsOnItsSignal) {
  // Signals, then runs on until the test has seen the wait end.
  const QByteArray helper =
      script("signals",
             "echo \"$1\" > \"$2\"\necho done >&\"$1\"\n"
             "n=0\nwhile [ ! -e \"$2.seen\" ] && [ $n -lt 2000 ]; do sleep 0.05; n=$((n+1)); done\n");
  port::ChildHandshake handshake;
  ASSERT_TRUE(handshake.IsReady());
  ASSERT_TRUE(run(helper, handshake, -1));
  // Creates the file the helper polls for, which lets it stop early; otherwise it gives up after
  // 2000 sleeps of 0.05 s, about 100 seconds.
  QFile(QString::fromUtf8(m_outPath + ".seen")).open(QIODevice::WriteOnly);
  EXPECT_EQ(output(), m_argument);
}

TEST_F(ChildHandshakeTest, AHelperThatEndsSilentlyEndsTheWaitToo) {
  const QByteArray helper = script("quiet", "echo ran > \"$2\"\n");
  port::ChildHandshake handshake;
  ASSERT_TRUE(run(helper, handshake, -1));
  EXPECT_EQ(output(), "ran");
}

TEST_F(ChildHandshakeTest, OnlyExecutableFilesAreRunnable) {
  EXPECT_TRUE(port::IsExecutable(script("runnable", "exit 0\n").constData()));
  EXPECT_FALSE(port::IsExecutable(script("plain", "exit 0\n", false).constData()));
  EXPECT_FALSE(port::IsExecutable(QFile::encodeName(m_dir.filePath(QStringLiteral("missing"))).constData()));
  EXPECT_FALSE(port::IsExecutable(nullptr));
}

}  // namespace
