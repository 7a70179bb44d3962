// Opening files the user picked from a message (file links, the received-files folder): the
// desktop's default handler for the file's URL, never a command line built from a path.
// Files that could run when opened (executables, scripts, desktop entries) and files of
// unknown type are shown in their folder instead. Tests install an opener that records.
#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "port/visibility.h"

class QUrl;

namespace port::ui {

enum class FileOpenAction { kNothing, kOpen, kShowInFolder };

// What opening `path` does: nothing for a missing file, the folder for anything that could
// run or has no known type, else the default handler.
ZV_API FileOpenAction ClassifyFileToOpen(const QString& path);

class ZV_API FileOpener {
 public:
  virtual ~FileOpener() = default;
  // Opens the file as ClassifyFileToOpen says; false when nothing was opened.
  virtual bool OpenFile(const QString& path) = 0;
  // Shows the file selected in its folder (the file manager's ShowItems, else the folder).
  virtual bool ShowInFolder(const QString& path) = 0;
  // Opens a folder in the file manager; false when it is no folder.
  virtual bool OpenFolder(const QString& path) = 0;
};

// The desktop's opener over `openUrl` (the desktop's default handler of a URL). With
// `askFileManager` "show in folder" first asks the session's file manager over D-Bus.
ZV_API std::unique_ptr<FileOpener> MakeDesktopFileOpener(std::function<bool(const QUrl&)> openUrl, bool askFileManager);

// Installs `opener` (not owned); null restores the desktop's. Returns the previous one.
ZV_API FileOpener* SetFileOpener(FileOpener* opener);
// The installed opener, else the desktop's.
ZV_API FileOpener& InstalledFileOpener();

}  // namespace port::ui
