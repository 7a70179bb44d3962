/*
 * Connects the login windows to the rest of the program through one object that holds nothing but
 * a service source. The manager and Kernel's services are looked up through that source at the
 * time of each call, so no found service is kept between calls. Without a manager the status,
 * progress and account calls do nothing, while a notice falls back to a plain message box. The
 * other calls go to the text table, the browser helper, standard input or Qt's application object.
 */
#include "login/login_services.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include <QCoreApplication>

#include "interfaces/homedeck.h"
#include "interfaces/im_center.h"
#include "interfaces/login_account.h"
#include "kernel/web/web_entry.h"
#include "port/post_to_main.h"
#include "port/ui/dialog.h"
#include "port/ui/message_box.h"
#include "port/ui/wnd.h"
#include "storage/config.h"

using namespace Qt::StringLiterals;

namespace homedeck::login {

LoginServices::~LoginServices() = default;

namespace {

class CoreServices final : public LoginServices {
 public:
  explicit CoreServices(ServiceSource services) : m_services(std::move(services)) {}

  ComPtr<IIMCenter> ImCenter() override { return FindService<IIMCenter>(m_services); }
  ComPtr<ILoginAccountMgr> AccountMgr() override { return FindService<ILoginAccountMgr>(m_services); }

  void SetStatusLine(const QString& text) override {
    if (const auto manager = FindService<IHomedeckMgr>(m_services)) (void)manager->SetStatusLine(text);
  }
  void HideProgressPanel() override {
    if (const auto manager = FindService<IHomedeckMgr>(m_services)) (void)manager->HideProgressPanel();
  }
  // An empty account is passed as null, which CHomedeckMgr::SelectLoginAccount ignores. Otherwise
  // the pointer leads into `account` itself and holds only as long as that string lives unchanged.
  void SelectLoginAccount(const QString& account) override {
    if (const auto manager = FindService<IHomedeckMgr>(m_services))
      (void)manager->SelectLoginAccount(account.isEmpty() ? nullptr : reinterpret_cast<LPCWSTR>(account.utf16()));
  }

  QString Text(const QString& key) override { return DOR::LoadStringW(key); }

  void Notice(CWnd* owner, const QString& text) override {
    if (const auto mgr = FindService<IHomedeckMgr>(m_services)) {
      (void)mgr->ShowMessageBox(u"提示"_s, text, homedeck::kBoxOk, owner);
      return;
    }
    (void)::MessageBox(owner ? owner->GetSafeHwnd() : nullptr, text, u"提示"_s, MB_OK);
  }

  void OpenAddress(const QString& address) override { (void)Util::Web::GotoUrl(address); }
  void OpenPasswordChange(const QString& account) override {
    (void)Util::Web::GotoModifyPassword_HG(m_services, account);
  }

  INT_PTR RunModal(CDialog& dialog) override { return *dialog.DoModal(); }

  QStringList Arguments() override { return QCoreApplication::arguments(); }

  QByteArray ReadSignatureLine() override {
    // Room for 64 characters, the newline and the closing zero: 64 + 1 + 1 = 66. Of a longer line
    // only the first 65 bytes are taken; the rest stays in the input.
    char line[66] = {};
    QByteArray result;
    if (std::fgets(line, sizeof line, stdin)) {
      result = QByteArray(line).trimmed();
      std::memset(line, 0, sizeof line);
    }
    return result;
  }

  void QuitProgram(int code) override {
    // Queued, so the caller finishes its own work first.
    port::PostToMain(QCoreApplication::instance(), [code](QCoreApplication&) { QCoreApplication::exit(code); });
  }

 private:
  ServiceSource m_services;
};

}  // namespace

std::shared_ptr<LoginServices> CoreLoginServices(ServiceSource services) {
  return std::make_shared<CoreServices>(std::move(services));
}

}  // namespace homedeck::login
