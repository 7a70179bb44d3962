// The remembered password digests of the saved login accounts, per system user: one file in
// the user's own data folder, folder mode 0700 and file mode 0600, replaced whole on every
// change. The account list itself is shared by every user of the machine and never holds a
// digest.
#pragma once

#include <map>

#include <QByteArray>
#include <QString>

#include "port/visibility.h"

namespace kernel {

struct SavedPassword {
  QByteArray digest;      // the 16-byte password digest, empty when not kept
  QByteArray verifyFlag;  // MD5 of the digest
};

class ZV_TEST_API SavedPasswordStore {
 public:
  // `folder`: where the file lives ("<application data>/ZV/Private/" by default).
  explicit SavedPasswordStore(QString folder = {});

  std::map<QString, SavedPassword> Load() const;
  // False when the file cannot be written (the previous file then stays).
  [[nodiscard]] bool Save(const std::map<QString, SavedPassword>& entries) const;
  QString FilePath() const;

 private:
  QString m_folder;
};

}  // namespace kernel
