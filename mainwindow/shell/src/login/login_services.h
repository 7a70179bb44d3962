// What the login dialog and its small dialogs need from outside the window: Kernel's IM
// centre and saved accounts, the manager, texts by key, message boxes, the browser, the
// command line and standard input, and the end of the program. The program reaches them
// through the platform core; tests hand in their own.
#pragma once

#include <memory>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "manager/homedeck_service.h"
#include "port/com.h"
#include "port/visibility.h"

class CDialog;
class CWnd;
struct IIMCenter;
struct ILoginAccountMgr;

namespace homedeck::login {

class ZV_TEST_API LoginServices {
 public:
  virtual ~LoginServices();

  // Kernel's services, looked up at each use; null when missing.
  virtual ComPtr<IIMCenter> ImCenter() = 0;
  virtual ComPtr<ILoginAccountMgr> AccountMgr() = 0;

  // The manager's operations for the login windows; nothing happens without the manager.
  virtual void SetStatusLine(const QString& text) = 0;
  virtual void HideProgressPanel() = 0;
  // Hands a newly registered account (null: none) to the login dialog.
  virtual void SelectLoginAccount(const QString& account) = 0;

  // The display text under a key.
  virtual QString Text(const QString& key) = 0;
  // A modal box with the caption "提示" and an OK button.
  virtual void Notice(CWnd* owner, const QString& text) = 0;
  // Opens an http or https address in the browser; anything else is refused.
  virtual void OpenAddress(const QString& address) = 0;
  // The password-change page of the account.
  virtual void OpenPasswordChange(const QString& account) = 0;

  // Runs a dialog modally and answers how it ended.
  virtual INT_PTR RunModal(CDialog& dialog) = 0;

  // The process's arguments, the program first.
  virtual QStringList Arguments() = 0;
  // One line of standard input (the digits of a command-line sign-in), at most 64 bytes;
  // empty when there is none.
  virtual QByteArray ReadSignatureLine() = 0;

  // Ends the program's event loop with `code`.
  virtual void QuitProgram(int code) = 0;
};

// The program's services, through the platform core.
std::shared_ptr<LoginServices> CoreLoginServices(ServiceSource services = PlatformService);

}  // namespace homedeck::login
