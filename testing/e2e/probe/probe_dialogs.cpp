#include "probe_dialogs.h"

#include <QTextCharFormat>

#include "port/ui/dialog_service.h"
#include "probe_windows.h"

namespace zv_probe {
namespace {

// Answers one file dialog with a chosen path, then hands the dialogs back to the service it
// replaced. Font dialogs pass through.
class OneFileAnswer : public port::ui::DialogService {
 public:
  void arm(const QString& path) {
    m_path = path;
    if (!m_armed) m_previous = port::ui::SetDialogService(this);
    m_armed = true;
  }

  bool RunFontDialog(HWND owner, QTextCharFormat& format) override { return passOn().RunFontDialog(owner, format); }
  QStringList RunOpenDialog(HWND, const QString&, bool) override { return {take()}; }
  QString RunSaveDialog(HWND, const QString&, const QString&) override { return take(); }
  QString RunFolderDialog(HWND, const QString&) override { return take(); }

 private:
  // The service that answered before this one was armed.
  port::ui::DialogService& passOn() {
    port::ui::DialogService* self = port::ui::SetDialogService(m_previous);
    port::ui::DialogService& previous = port::ui::InstalledDialogService();
    (void)port::ui::SetDialogService(self);
    return previous;
  }

  QString take() {
    (void)port::ui::SetDialogService(m_previous);
    m_armed = false;
    return m_path;
  }

  QString m_path;
  port::ui::DialogService* m_previous = nullptr;
  bool m_armed = false;
};

}  // namespace

QJsonObject answerNextFileDialog(const QString& path) {
  if (path.isEmpty()) return failure(QStringLiteral("no path"));
  static OneFileAnswer answer;
  answer.arm(path);
  return success();
}

}  // namespace zv_probe
