// The upgrade of one run: fetch the version list, compare it with the state file, download
// what changed, install it and restart the client or the upgrade program itself. Runs on the
// worker thread and talks to the window through an UpgradeView.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>

#include <QString>
#include <QStringList>

#include "client_processes.h"
#include "http_download.h"
#include "renewkit/module_info.h"
#include "renewkit/upgrade_settings.h"

namespace renewkit {

class UpgradeView;

// The six arguments the client starts the program with, taken by position.
struct CommandLine {
  QString clientProgram;
  int starterProcessId = 0;
  QString password;
  int autoStart = 0;
  quint32 clientWindow = 0;
  int runMode = 0;

  static CommandLine Parse(const QStringList& arguments);  // without the program itself
  QStringList Arguments() const;
};

// What the manager does to the world outside its files.
struct UpgradeActions {
  std::function<void(int ms)> sleep;
  // Starts a program without waiting for it.
  std::function<bool(const QString& program, const QStringList& arguments)> start;
  // Asks the client owning `window` to close (message 1468).
  std::function<bool(quint32 window)> requestExit;
  // Ends the program at once, with whatever its threads are doing.
  std::function<void()> endProcess;
};

class CModulesManage {
 public:
  static constexpr int kModeNormal = 0;
  static constexpr int kModeDownloadOnly = 1;
  static constexpr int kModeDownloadOnly2 = 2;
  static constexpr int kModeSilentInstall = 16;

  CModulesManage(UpgradeFolders folders, UpgradeSettings settings, QString ownFile, UpgradeActions actions);

  void Init(const CommandLine& line);
  bool Run(UpgradeView* view);
  void Cancel();
  void ResetFlags();
  void Continue();
  bool Cancelled() const { return m_cancel; }
  bool Continued() const { return m_continue; }

  int CompareVersions();
  bool FetchVersionList();
  bool SaveState() const;
  bool ConvertOldState() const;
  bool DownloadModules(int count, int from, int to, int& progress);
  bool InstallModules(int count, int from, int to, int& progress);
  // The client, the component host or a companion program runs from the install root.
  bool IsClientRunning() const;
  bool AskClientToExit(bool force) const;
  void RestartClient() const;
  bool IsSelf(const QString& name) const;
  void CreatePendingMarker() const;
  void DeletePendingMarker() const;

  const ModuleList& Modules() const { return m_modules; }
  bool SelfPending() const { return m_selfPending; }
  const QString& VersionText() const { return m_versionText; }
  CHttpDownload& Downloader() { return m_download; }

 private:
  void Report(int progress, const QString& text) const;
  void Finish(bool success, bool cancelled) const;
  bool Hidden() const;
  // Waits a while for the client and the host to end; false when they still run.
  bool WaitForClientEnd() const;
  static bool SecureAddress(const QString& address);
  QString LocalPathOf(const QString& address) const;

  UpgradeFolders m_folders;
  UpgradeSettings m_settings;
  QString m_ownFile;
  UpgradeActions m_actions;
  ClientProcesses m_processes;
  CommandLine m_line;
  std::atomic<bool> m_cancel{false};
  std::atomic<bool> m_continue{false};
  bool m_selfPending = false;
  QStringList m_assistTools;
  UpgradeView* m_view = nullptr;
  QString m_versionText;
  QString m_failure;  // the status to show instead of the usual failure text
  CHttpDownload m_download;
  ModuleList m_modules;
};

}  // namespace renewkit
