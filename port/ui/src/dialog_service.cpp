#include "port/ui/dialog_service.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextCharFormat>

#include "port/main_thread.h"
#include "port/ui/wnd.h"

namespace port::ui {
namespace {

QWidget* parentOf(HWND owner) {
  CWnd* window = CWnd::FromHandle(owner);
  return window ? window->widget() : nullptr;
}

// Where a save dialog starts: the folder of the offered path, else (a bare name, or none) the
// user's documents, as the desktop's own save dialogs do; never the program's working folder.
QString startFolder(const QString& initialName) {
  if (QFileInfo(initialName).isAbsolute()) return QFileInfo(initialName).absolutePath();
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

class QtDialogService : public DialogService {
 public:
  bool chooseFont(HWND owner, QTextCharFormat& format) override {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, format.font(), parentOf(owner));
    if (!ok) return false;
    // The colour is not part of Qt's font dialog and stays as it was.
    format.setFont(chosen);
    return true;
  }

  QStringList openFiles(HWND owner, const QString& filter, bool multiple) override {
    QFileDialog dialog(parentOf(owner));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setNameFilters(NameFiltersFromPipes(filter));
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
  }

  QString saveFile(HWND owner, const QString& initialName, const QString& filter) override {
    QFileDialog dialog(parentOf(owner));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(NameFiltersFromPipes(filter));
    dialog.setDirectory(startFolder(initialName));
    dialog.selectFile(initialName);
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
  }

  QString chooseFolder(HWND owner, const QString& title) override {
    return QFileDialog::getExistingDirectory(parentOf(owner), title);
  }
};

DialogService* g_installed = nullptr;

}  // namespace

DialogService* setDialogService(DialogService* service) {
  DialogService* previous = g_installed;
  g_installed = service;
  return previous;
}

DialogService& dialogService() {
  port::AssertMainThread();
  static QtDialogService qtService;
  return g_installed ? *g_installed : qtService;
}

QStringList NameFiltersFromPipes(const QString& filter) {
  static const QRegularExpression kTrailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
  const QStringList fields = filter.split(QLatin1Char('|'));
  QStringList filters;
  // An empty field ends the list ("||"), as a double terminator ends a Windows filter list.
  for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
    QString description = fields[i].trimmed();
    QStringList patterns;
    for (const QString& pattern : fields[i + 1].split(QLatin1Char(';')))
      if (!pattern.trimmed().isEmpty()) patterns << pattern.trimmed();
    if (description.isEmpty() || patterns.isEmpty()) break;
    description.remove(kTrailingPatterns);
    if (description.isEmpty()) description = patterns.join(QLatin1Char(' '));
    filters << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return filters;
}

}  // namespace port::ui
