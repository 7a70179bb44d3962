/*
 * Shows text to the user through a replaceable function: ShowMessageBox calls the installed
 * handler, or DefaultBox when there is none. DefaultBox turns to a real box only when the
 * environment names no log file.
 */
#include "message_box.h"

#include <QFile>

#include "port/ui/message_box.h"
#include "port/ui/winuser.h"

namespace launcher {

namespace {

MessageBoxHandler& Handler() {
  static MessageBoxHandler current;
  return current;
}

bool DefaultBox(const QString& text, BoxKind kind) {
  const QByteArray logPath = qgetenv("ZV_LAUNCHER_MESSAGE_LOG");
  if (!logPath.isEmpty()) {
    QFile log(QFile::decodeName(logPath));
    if (log.open(QIODevice::Append)) log.write(text.toUtf8() + '\n');
    // Also reached when the file does not open, so no box appears even then.
    return false;
  }
  const QString caption = QStringLiteral("提示");
  if (kind == BoxKind::Error) {
    (void)MessageBox(nullptr, text, caption, MB_OK | MB_ICONWARNING);
    return false;
  }
  return *MessageBox(nullptr, text, caption, MB_YESNO | MB_ICONQUESTION | MB_TOPMOST) == IDYES;
}

}  // namespace

bool ShowMessageBox(const QString& text, BoxKind kind) {
  return Handler() ? Handler()(text, kind) : DefaultBox(text, kind);
}

void SetMessageBoxHandler(MessageBoxHandler replacement) { Handler() = std::move(replacement); }

}  // namespace launcher
