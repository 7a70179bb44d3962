// upgrade.log in the log folder: one line a call, "date time : text <CTID:0x.. CPID:0x..>",
// written whole under a lock. The first write of a process creates the folder and drops a log
// grown past 1 MiB; a file that cannot be opened is tried again as "~upgrade.log" and
// "~~upgrade.log".
#pragma once

#include <mutex>

#include <QString>

namespace renewkit {

class UpgradeLog {
 public:
  static constexpr qint64 kSizeLimit = 1048576;

  explicit UpgradeLog(const QString& folder);
  // Writes `text` unchanged (never read as a format).
  void Write(const QString& text);
  void SetEnabled(bool on) { m_enabled = on; }
  QString FilePath() const;

 private:
  QString m_folder;
  std::mutex m_lock;
  bool m_firstWrite = true;
  bool m_enabled = true;
};

// The process's log; lines are dropped until one is set. The log must outlive every writer.
void SetProcessLog(UpgradeLog* log);
void Log(const QString& text);

}  // namespace renewkit
