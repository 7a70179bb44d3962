// An upgrade the service offers at sign-in: a version list with one module, published over
// https by a server whose certificate the test certificate authority signed.
#pragma once

#include <functional>
#include <memory>

#include <QString>

namespace testing_support {
class FakeHttpServer;
}

namespace platform_service {

class UpgradeOffer {
 public:
  // The module the version list names: a text file for the installation's "Data" folder.
  static constexpr char16_t kModuleName[] = u"upgrade-note.txt";

  UpgradeOffer();
  ~UpgradeOffer();

  // Publishes version `version` on 127.0.0.1; false when no port could be had. `report` gets
  // "fetch <path>" for every request.
  [[nodiscard]] bool publish(const QString& version, std::function<void(const QString&)> report);
  // The address of the version list, for the sign-in replies.
  QString listUrl() const;
  // The module's content: "ZV <version>\n".
  static QByteArray ModuleContent(const QString& version);
  // The certificate authority the client's upgrade program must trust.
  static QString AuthorityFile();

 private:
  std::unique_ptr<testing_support::FakeHttpServer> m_server;
};

}  // namespace platform_service
