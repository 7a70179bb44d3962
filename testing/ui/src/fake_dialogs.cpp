/*
 * Answers the font, open, save and folder dialogs from preset fields while it is the installed
 * dialog service. The constructor keeps the service it displaces and the destructor puts it back,
 * so nested instances must end in reverse order. Each call is recorded before whileOpen runs in a
 * nested loop, and the answer is read after it.
 */
#include "testing/ui/fake_dialogs.h"

#include "testing/nested_loop.h"

namespace testing_ui {

FakeDialogs::FakeDialogs() : m_previous(port::ui::SetDialogService(this)) {}

FakeDialogs::~FakeDialogs() { port::ui::SetDialogService(m_previous); }

bool FakeDialogs::RunFontDialog(HWND owner, QTextCharFormat& format) {
  requests.push_back({Kind::kFont, owner, format, {}, {}, false});
  if (whileOpen) testing_support::RunInNestedLoop(whileOpen);
  if (!fontAnswer) return false;
  // Only properties set in fontAnswer are overwritten: a 14-point answer over a red 10-point
  // format gives red at 14 points.
  format.merge(*fontAnswer);
  return true;
}

QStringList FakeDialogs::RunOpenDialog(HWND owner, const QString& filter, bool multiple) {
  requests.push_back({Kind::kOpen, owner, {}, filter, {}, multiple});
  if (whileOpen) testing_support::RunInNestedLoop(whileOpen);
  return openAnswer;
}

QString FakeDialogs::RunSaveDialog(HWND owner, const QString& initialName, const QString& filter) {
  requests.push_back({Kind::kSave, owner, {}, filter, initialName, false});
  if (whileOpen) testing_support::RunInNestedLoop(whileOpen);
  return saveAnswer;
}

QString FakeDialogs::RunFolderDialog(HWND owner, const QString& title) {
  requests.push_back({Kind::kFolder, owner, {}, {}, {}, false, title});
  if (whileOpen) testing_support::RunInNestedLoop(whileOpen);
  return folderAnswer;
}

}  // namespace testing_ui
