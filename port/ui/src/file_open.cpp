/*
 * Opens files through the desktop, but steers programs, scripts and files of unknown type to their
 * folder instead of launching them. ClassifyFileToOpen makes that decision from the file itself,
 * and DesktopFileOpener acts on it through a URL callback or the file manager on the session bus.
 * Callers reach the opener through InstalledFileOpener, which prefers one set with SetFileOpener
 * over the built-in desktop one.
 */
#include "port/ui/file_open.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace port::ui {

namespace {

// A file that cannot be opened or is shorter than two bytes gives false, so the MIME check then
// decides.
bool StartsWithInterpreterLine(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) && file.read(2) == "#!";
}

bool ShowInFileManager(const QFileInfo& file) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  QDBusInterface manager(u"org.freedesktop.FileManager1"_s, u"/org/freedesktop/FileManager1"_s,
                         u"org.freedesktop.FileManager1"_s, bus);
  if (!manager.isValid()) return false;
  const QDBusMessage reply =
      manager.call(u"ShowItems"_s, QStringList{QUrl::fromLocalFile(file.absoluteFilePath()).toString()}, QString());
  // An error reply has another message type and gives false, which lets the caller fall back to
  // opening the folder.
  return reply.type() == QDBusMessage::ReplyMessage;
}

class DesktopFileOpener final : public FileOpener {
 public:
  DesktopFileOpener(std::function<bool(const QUrl&)> openUrl, bool askFileManager)
      : m_openUrl(std::move(openUrl)), m_askFileManager(askFileManager) {}

  bool OpenFile(const QString& path) override {
    switch (ClassifyFileToOpen(path)) {
      case FileOpenAction::kOpen:
        return m_openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
      case FileOpenAction::kShowInFolder:
        return ShowInFolder(path);
      case FileOpenAction::kNothing:
        return false;
    }
    return false;
  }

  bool ShowInFolder(const QString& path) override {
    const QFileInfo info(path);
    if (!info.exists()) return false;
    // If the file manager does not answer, the containing folder is opened through the URL
    // callback, without selecting the file.
    if (m_askFileManager && ShowInFileManager(info)) return true;
    return OpenFolder(info.absolutePath());
  }

  bool OpenFolder(const QString& path) override {
    const QFileInfo info(path);
    if (!info.isDir()) return false;
    return m_openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
  }

 private:
  std::function<bool(const QUrl&)> m_openUrl;
  bool m_askFileManager;
};

// Not owned: whoever installs an opener keeps it alive until it is replaced. Null means the
// desktop opener is used.
FileOpener* g_opener = nullptr;

}  // namespace

FileOpenAction ClassifyFileToOpen(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists() || !info.isFile()) return FileOpenAction::kNothing;
  if (info.isExecutable() || StartsWithInterpreterLine(path)) return FileOpenAction::kShowInFolder;
  const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
  // The default type is what Qt reports for content it does not recognise. Using inherits also
  // catches types derived from the listed ones.
  if (!type.isValid() || type.isDefault() || type.inherits(u"application/x-desktop"_s) ||
      type.inherits(u"application/x-executable"_s) || type.inherits(u"application/x-shellscript"_s))
    return FileOpenAction::kShowInFolder;
  return FileOpenAction::kOpen;
}

std::unique_ptr<FileOpener> MakeDesktopFileOpener(std::function<bool(const QUrl&)> openUrl, bool askFileManager) {
  return std::make_unique<DesktopFileOpener>(std::move(openUrl), askFileManager);
}

// Returns the previous opener so that a caller can put it back later.
FileOpener* SetFileOpener(FileOpener* opener) { return std::exchange(g_opener, opener); }

FileOpener& InstalledFileOpener() {
  static const std::unique_ptr<FileOpener> desktop =
      MakeDesktopFileOpener([](const QUrl& url) { return QDesktopServices::openUrl(url); }, true);
  return g_opener ? *g_opener : *desktop;
}

}  // namespace port::ui
