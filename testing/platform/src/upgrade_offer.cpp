/*
 * Serves a version list and the one module it names from a local https server. Publishing starts
 * the server, describes the module with its download address there, builds both files in memory
 * and installs a handler that answers from them. The list's address is meant to be asked for after
 * publishing.
 */
#include "upgrade_offer.h"

#include <QMap>

#include "renewkit/upgrade_settings.h"
#include "testing/fake_http_server.h"
#include "testing/upgrade/package_builder.h"

using namespace Qt::StringLiterals;
using testing_support::FakeHttpServer;

namespace platform_service {

namespace {

constexpr char kListPath[] = "/version/list.zip";
constexpr char kModulePath[] = "/version/upgrade-note.txt";

}  // namespace

UpgradeOffer::UpgradeOffer() : m_server(std::make_unique<FakeHttpServer>()) {}

// Defined here, where FakeHttpServer is a complete type, because the unique_ptr has to delete it
// and the header only declares it.
UpgradeOffer::~UpgradeOffer() = default;

bool UpgradeOffer::publish(const QString& version, std::function<void(const QString&)> report) {
  // The server listens first because the module's download address, built below, must name the
  // port it got.
  if (!m_server->listenTls()) return false;
  renewkit::CModuleInfo module;
  module.name = QString::fromUtf16(kModuleName);
  module.installFolder = u"\\Data"_s;
  module.isCompress = u"0"_s;
  module.version = version;
  module.downAddress = m_server->url(QString::fromLatin1(kModulePath));
  // The upgrade program's own default key: the installation names no other.
  const QByteArray key = QString::fromUtf16(renewkit::UpgradeSettings::kDefaultCipherKey).toLatin1();
  const QMap<QByteArray, QByteArray> files{{kListPath, testing_upgrade::VersionListBytes(version, {module}, key)},
                                           {kModulePath, ModuleContent(version)}};
  // The handler holds its own copies of the files and the callback, so it does not depend on this
  // call's locals. The callback may be empty; a path outside the map is reported too, then
  // answered with 404.
  m_server->setHandler([files, report](const FakeHttpServer::Request& r) {
    if (report) report(u"fetch "_s + QString::fromLatin1(r.path));
    if (!files.contains(r.path)) return FakeHttpServer::Response{404, {}, {}};
    return FakeHttpServer::ranged(r, files.value(r.path));
  });
  return true;
}

QString UpgradeOffer::listUrl() const { return m_server->url(QString::fromLatin1(kListPath)); }

QByteArray UpgradeOffer::ModuleContent(const QString& version) { return "ZV " + version.toUtf8() + '\n'; }

QString UpgradeOffer::AuthorityFile() { return FakeHttpServer::TestAuthorityFile(); }

}  // namespace platform_service
