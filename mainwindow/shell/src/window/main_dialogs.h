// The modeless dialogs the main window opens and keeps for the user: the own profile, the
// message manager and the add-own-stock dialog. Their classes belong to other areas; the
// program's own profile comes from the panels (NewMainDialogs), and the placeholder makes
// none of the others until they are connected.
#pragma once

#include <memory>

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

class CWnd;

namespace homedeck {

class MainDialogs {
 public:
  virtual ~MainDialogs() = default;

  // The single own-profile dialog (template 6022, desktop parent): made on first use and
  // shown, restored and raised afterwards.
  virtual void ShowOwnProfile() = 0;
  // The own-profile dialog closed: it goes, and the next show makes a new one.
  virtual void ForgetOwnProfile() = 0;

  // Each dialog below is created with the desktop as parent and not shown; it deletes itself
  // when it closes. Null when it cannot be made.
  // The message manager (template 6183).
  virtual CWnd* NewMessageManager() = 0;
  // The message manager selects the conversation of `key` in the record kind.
  virtual void SelectConversation(CWnd* manager, const QString& key, LONG kind) = 0;
  // The add-own-stock dialog (template 6231).
  virtual CWnd* NewStockPrecaution() = 0;
  // Stores the mode in the dialog; mode 0 also shows two of its child windows and hides a
  // third.
  virtual void SetStockPrecautionMode(CWnd* dialog, LONG mode) = 0;
};

ZV_TEST_API std::unique_ptr<MainDialogs> NewPlaceholderMainDialogs();

}  // namespace homedeck
