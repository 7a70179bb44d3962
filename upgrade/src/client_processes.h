// The client's and the companion programs' processes: found by executable file name (whole,
// without regard to case) among this user's processes whose executable lies in the install
// root, and ended with SIGTERM, then SIGKILL when they do not go.
#pragma once

#include <functional>
#include <vector>

#include <QString>

#include "port/types.h"

namespace renewkit {

class ClientProcesses {
 public:
  using Sleep = std::function<void(int ms)>;

  ClientProcesses(const QString& installRoot, Sleep sleep);
  std::vector<DWORD> Find(const QString& name) const;
  void Kill(const QString& name) const;

 private:
  QString m_root;
  Sleep m_sleep;
};

}  // namespace renewkit
