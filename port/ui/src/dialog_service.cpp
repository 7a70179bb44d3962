#include "port/ui/dialog_service.h"

#include <memory>
#include <utility>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QPointer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextCharFormat>

#include "port/main_thread.h"
#include "port/ui/wnd.h"

namespace port::ui {
namespace {

QWidget* ParentOf(HWND owner) {
  CWnd* window = CWnd::FromHandle(owner);
  return window ? window->Widget() : nullptr;
}

// Where a save dialog starts: the folder of the offered path, else (a bare name, or none) the
// user's documents, as the desktop's own save dialogs do; never the program's working folder.
QString StartFolder(const QString& initialName) {
  if (QFileInfo(initialName).isAbsolute()) return QFileInfo(initialName).absolutePath();
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

// Runs a Qt dialog made on the heap under the owner's widget, which deletes it with itself when
// it goes while the dialog is open; null then, else the dialog after its run (accepted or not),
// deleted with the returned pointer.
template <class Dialog>
std::unique_ptr<Dialog> RunDialog(Dialog* made) {
  const QPointer<Dialog> dialog = made;
  const int result = dialog->exec();
  if (!dialog) return nullptr;
  std::unique_ptr<Dialog> ran(dialog.data());
  return result == QDialog::Accepted ? std::move(ran) : nullptr;
}

QFileDialog* FileDialog(HWND owner, QFileDialog::AcceptMode mode, QFileDialog::FileMode files, const QString& filter) {
  auto* dialog = new QFileDialog(ParentOf(owner));
  dialog->setAcceptMode(mode);
  dialog->setFileMode(files);
  if (!filter.isNull()) dialog->setNameFilters(NameFiltersFromPipes(filter));
  return dialog;
}

class QtDialogService : public DialogService {
 public:
  bool RunFontDialog(HWND owner, QTextCharFormat& format) override {
    auto* made = new QFontDialog(format.font(), ParentOf(owner));
    const std::unique_ptr<QFontDialog> chosen = RunDialog(made);
    if (!chosen) return false;
    // The colour is not part of Qt's font dialog and stays as it was.
    format.setFont(chosen->selectedFont());
    return true;
  }

  QStringList RunOpenDialog(HWND owner, const QString& filter, bool multiple) override {
    const auto chosen = RunDialog(FileDialog(
        owner, QFileDialog::AcceptOpen, multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile, filter));
    return chosen ? chosen->selectedFiles() : QStringList();
  }

  QString RunSaveDialog(HWND owner, const QString& initialName, const QString& filter) override {
    QFileDialog* made = FileDialog(owner, QFileDialog::AcceptSave, QFileDialog::AnyFile, filter);
    made->setDirectory(StartFolder(initialName));
    made->selectFile(initialName);
    const auto chosen = RunDialog(made);
    const QStringList files = chosen ? chosen->selectedFiles() : QStringList();
    return files.isEmpty() ? QString() : files.first();
  }

  QString RunFolderDialog(HWND owner, const QString& title) override {
    QFileDialog* made = FileDialog(owner, QFileDialog::AcceptOpen, QFileDialog::Directory, QString());
    made->setOption(QFileDialog::ShowDirsOnly);
    made->setWindowTitle(title);
    const auto chosen = RunDialog(made);
    const QStringList folders = chosen ? chosen->selectedFiles() : QStringList();
    return folders.isEmpty() ? QString() : folders.first();
  }
};

DialogService* g_installed = nullptr;

}  // namespace

DialogService* SetDialogService(DialogService* service) { return std::exchange(g_installed, service); }

DialogService& InstalledDialogService() {
  port::AssertMainThread();
  static QtDialogService qtService;
  return g_installed ? *g_installed : qtService;
}

LoopResult<bool> ChooseFont(HWND owner, QTextCharFormat& format) {
  const LoopGuard guard(CWnd::FromHandle(owner));
  QTextCharFormat chosen = format;
  if (!InstalledDialogService().RunFontDialog(owner, chosen) || !guard.OwnerAlive()) return {false, guard.OwnerAlive()};
  format = chosen;
  return {true, true};
}

LoopResult<QStringList> OpenFiles(HWND owner, const QString& filter, bool multiple) {
  const LoopGuard guard(CWnd::FromHandle(owner));
  QStringList chosen = InstalledDialogService().RunOpenDialog(owner, filter, multiple);
  if (!guard.OwnerAlive()) return {{}, false};
  return {std::move(chosen), true};
}

LoopResult<QString> SaveFile(HWND owner, const QString& initialName, const QString& filter) {
  const LoopGuard guard(CWnd::FromHandle(owner));
  QString chosen = InstalledDialogService().RunSaveDialog(owner, initialName, filter);
  if (!guard.OwnerAlive()) return {{}, false};
  return {std::move(chosen), true};
}

LoopResult<QString> ChooseFolder(HWND owner, const QString& title) {
  const LoopGuard guard(CWnd::FromHandle(owner));
  QString chosen = InstalledDialogService().RunFolderDialog(owner, title);
  if (!guard.OwnerAlive()) return {{}, false};
  return {std::move(chosen), true};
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
