// Stands in for the font and file dialogs while it lives: records every request and answers
// what the test set (cancel by default). What a test sets in whileOpen runs while a dialog is
// open, inside an event loop of the dialog's own, as a real dialog's events do.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QTextCharFormat>

#include "port/ui/dialog_service.h"

namespace testing_ui {

class FakeDialogs : public port::ui::DialogService {
 public:
  enum class Kind { kFont, kOpen, kSave, kFolder };
  struct Request {
    Kind kind;
    HWND owner = nullptr;
    QTextCharFormat startFormat;  // font dialog
    QString filter;               // file dialogs
    QString initialName;          // save dialog
    bool multiple = false;        // open dialog
    QString title;                // folder browser
  };

  FakeDialogs();
  ~FakeDialogs() override;
  FakeDialogs(const FakeDialogs&) = delete;
  FakeDialogs& operator=(const FakeDialogs&) = delete;

  bool RunFontDialog(HWND owner, QTextCharFormat& format) override;
  QStringList RunOpenDialog(HWND owner, const QString& filter, bool multiple) override;
  QString RunSaveDialog(HWND owner, const QString& initialName, const QString& filter) override;
  QString RunFolderDialog(HWND owner, const QString& title) override;

  std::vector<Request> requests;
  // The font dialog's choice, merged into the start format on OK; none: cancel.
  std::optional<QTextCharFormat> fontAnswer;
  QStringList openAnswer;  // empty: cancel
  QString saveAnswer;      // empty: cancel
  QString folderAnswer;    // empty: cancel
  std::function<void()> whileOpen;

 private:
  port::ui::DialogService* m_previous;
};

}  // namespace testing_ui
