#include "message_box.h"

#include <QFile>
#include <QMessageBox>

namespace launcher {

namespace {

MessageBoxHandler& handler() {
  static MessageBoxHandler current;
  return current;
}

bool defaultBox(const QString& text, BoxKind kind) {
  const QByteArray logPath = qgetenv("ZV_LAUNCHER_MESSAGE_LOG");
  if (!logPath.isEmpty()) {
    QFile log(QFile::decodeName(logPath));
    if (log.open(QIODevice::Append)) log.write(text.toUtf8() + '\n');
    return false;
  }
  if (kind == BoxKind::Error) {
    QMessageBox::warning(nullptr, QStringLiteral("ZV"), text);
    return false;
  }
  QMessageBox box(QMessageBox::Question, QStringLiteral("ZV"), text, QMessageBox::Yes | QMessageBox::No);
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  return box.exec() == QMessageBox::Yes;
}

}  // namespace

bool ShowMessageBox(const QString& text, BoxKind kind) {
  return handler() ? handler()(text, kind) : defaultBox(text, kind);
}

void SetMessageBoxHandler(MessageBoxHandler replacement) { handler() = std::move(replacement); }

}  // namespace launcher
