// Stand-ins for what the login windows reach outside themselves: the IM centre, the saved
// accounts, and the services object that records texts, boxes and manager calls.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "interfaces/callback_sinks.h"
#include "interfaces/im_center.h"
#include "interfaces/login_account.h"
#include "login/login_services.h"
#include "port/ui/dialog.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "testing/stubs/fake_im_center.h"
#include "testing/stubs/fake_login_accounts.h"

namespace login_test {

using namespace Qt::StringLiterals;

using testing_stubs::FakeImCenter;

using FakeAccountMgr = testing_stubs::FakeLoginAccounts;
using Saved = FakeAccountMgr::Saved;

// Texts are their keys in brackets, except those a test sets.
class FakeServices final : public homedeck::login::LoginServices {
 public:
  // `realCentre` starts null, so resetting `centre` alone leaves the code under test without an IM
  // centre.
  ComPtr<IIMCenter> ImCenter() override { return centre ? ComPtr<IIMCenter>(centre.get()) : realCentre; }
  ComPtr<ILoginAccountMgr> AccountMgr() override { return ComPtr<ILoginAccountMgr>(accounts.get()); }
  void SetStatusLine(const QString& text) override { statusLines.push_back(text); }
  void HideProgressPanel() override { ++progressHidden; }
  void SelectLoginAccount(const QString& account) override { selected.push_back(account); }
  // Looks the key up with find, so a text set to an empty string comes back empty instead of
  // falling back to its key. With nothing set, "PswLack" gives "[PswLack]"; with texts["PswLack"]
  // = "" it gives "".
  QString Text(const QString& key) override {
    const auto it = texts.find(key);
    return it != texts.end() ? it->second : u'[' + key + u']';
  }
  void Notice(CWnd*, const QString& text) override { notices.push_back(text); }
  void OpenAddress(const QString& address) override { addresses.push_back(address); }
  void OpenPasswordChange(const QString& account) override { passwordChanges.push_back(account); }
  // With `modal` set the dialog's own loop is not entered and the function's value becomes the
  // ending. Otherwise DoModal blocks until the dialog ends, and its result must hold a value
  // because it is dereferenced.
  INT_PTR RunModal(CDialog& dialog) override { return modal ? modal(dialog) : *dialog.DoModal(); }
  QStringList Arguments() override { return args; }
  // Counts the calls, so a test can tell an empty line that was read from a line that was not
  // asked for.
  QByteArray ReadSignatureLine() override {
    ++signatureReads;
    return signatureLine;
  }
  // Records the code and returns, so the caller's code after the quit still runs in a test.
  void QuitProgram(int code) override { quits.push_back(code); }

  ComPtr<FakeImCenter> centre = FakeImCenter::Make();
  ComPtr<IIMCenter> realCentre;  // used when `centre` is null
  // A test may reset this to take the account service away; AccountMgr() then wraps a null
  // pointer.
  ComPtr<FakeAccountMgr> accounts = FakeAccountMgr::Make();
  std::map<QString, QString> texts;
  std::function<INT_PTR(CDialog&)> modal;
  QStringList args{u"zv"_s};
  QByteArray signatureLine;
  int signatureReads = 0;

  std::vector<QString> statusLines;
  int progressHidden = 0;
  std::vector<QString> selected;
  std::vector<QString> notices;
  std::vector<QString> addresses;
  std::vector<QString> passwordChanges;
  std::vector<int> quits;
};

inline QByteArray Md5Of(const char* hex) { return QByteArray::fromHex(hex); }

}  // namespace login_test
