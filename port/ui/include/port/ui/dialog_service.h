// The font, open-file, save-file and folder dialogs of the program go through one service, so
// tests replace it and never block on a dialog. The program asks through the functions below,
// each a nested loop for its owner (port/ui/nested_loop.h); the service answers them.
#pragma once

#include <QString>
#include <QStringList>

#include "port/types.h"
#include "port/ui/nested_loop.h"
#include "port/visibility.h"

class QTextCharFormat;

namespace port::ui {

class ZV_API DialogService {
 public:
  virtual ~DialogService() = default;
  // A font dialog started from `format`; on OK the chosen face, size and effects are written
  // into `format` and the answer is true. Cancel leaves `format` untouched.
  virtual bool RunFontDialog(HWND owner, QTextCharFormat& format) = 0;
  // An open dialog over existing files; `filter` is in the "description|patterns|…||" form.
  // Answers the chosen paths (one unless `multiple`), empty on cancel.
  virtual QStringList RunOpenDialog(HWND owner, const QString& filter, bool multiple) = 0;
  // A save dialog that asks before overwriting; answers the chosen path, empty on cancel.
  virtual QString RunSaveDialog(HWND owner, const QString& initialName, const QString& filter) = 0;
  // A folder browser over the file system; answers the chosen folder's path, empty on cancel.
  virtual QString RunFolderDialog(HWND owner, const QString& title) = 0;
};

// The service's dialogs for `owner` (the window's object, when it is one of this layer) and the
// windows whose handlers run now; an owner that went gets cancel: false, no path.
ZV_API LoopResult<bool> ChooseFont(HWND owner, QTextCharFormat& format);
ZV_API LoopResult<QStringList> OpenFiles(HWND owner, const QString& filter, bool multiple);
ZV_API LoopResult<QString> SaveFile(HWND owner, const QString& initialName, const QString& filter);
ZV_API LoopResult<QString> ChooseFolder(HWND owner, const QString& title);

// Installs `service` (not owned); null restores the Qt dialogs. Returns the previous one.
ZV_API DialogService* SetDialogService(DialogService* service);
// The installed service, else the Qt dialogs.
ZV_API DialogService& InstalledDialogService();

// Qt name filters from the "description|patterns|description|patterns||" form: each pair
// becomes "description (pattern pattern …)", a parenthesised pattern list closing the
// description being replaced by the patterns that really apply. Patterns are separated by
// ";" in the source form; the first empty description or pattern list ends the list.
ZV_API QStringList NameFiltersFromPipes(const QString& filter);

}  // namespace port::ui
