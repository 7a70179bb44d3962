// A platform core for the gift catalogue and picture tests: NetWork's sender talking to a
// scripted fake service on 127.0.0.1, Storage's stock reference storage (which holds the gift
// records) and "GlobalDataMisc:" in a temporary folder, the own Uin, a settings stand-in, the
// gift manager as a service, and an HTTP server for the catalogue and the pictures.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "../fakes/web_fakes.h"
#include "interfaces/callback_sinks.h"
#include "interfaces/gift_mgr.h"
#include "interfaces/homedeck_setting.h"
#include "interfaces/im_center.h"
#include "interfaces/info_storage.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/str_util.h"
#include "storage/file_view.h"
#include "testing/core/linked_module.h"
#include "testing/core/network_components.h"
#include "testing/event_loop.h"
#include "testing/fake_http_server.h"
#include "testing/login/contact_info_fakes.h"
#include "testing/login/fake_scripted_service.h"
#include "testing/login/groups_core.h"
#include "testing/net/fake_cs_server.h"
#include "testing/stubs/recording_sink.h"

namespace gifts_test {

using namespace Qt::StringLiterals;
using testing_login::FakeScriptedService;
using testing_login::groups::Str;
using testing_support::FakeHttpServer;

inline constexpr CLSID kStockStorageClass = "{A1B3D5F2-6C4E-4F8A-9B2D-7E5C3A1F0D92}"_guid;
inline constexpr DWORD kSelf = 10001;
inline const QByteArray kSessionKey("GIFTS-KEY-000016", 16);

// Every outcome a refresh caller hears.
using Outcomes = testing_stubs::RecordingSink;

// A small picture of one colour in the given format ("PNG", "BMP").
inline QByteArray Picture(QRgb colour, const char* format) {
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

// The file name the bytes are kept under: the MD5 digest in the file-name alphabet.
inline QString DigestName(const QByteArray& bytes, const QString& ext) {
  const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
  return StrUtil::HashToFileName(CBuffer(digest.constData(), DWORD(digest.size()))) + ext;
}

class GiftCore {
 public:
  GiftCore() : m_fake(m_server) {
    testing_login::InfoWorld() = {};
    testing_login::InfoWorld().center->uin = kSelf;
    m_server.setKey(kSessionKey);
    if (!m_server.listen() || !m_http.listen()) return;
    m_http.setHandler([this](const FakeHttpServer::Request& request) { return answer(request.path); });
    for (const auto& [alias, folder] : Views()) {
      (void)StorageBase::FileView::DeleteFileView(alias);
      if (!StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, m_dir.filePath(folder), alias, 0, 0)) return;
    }
    std::vector<testing_core::CoreComponent> components = testing_core::NetworkComponents();
    components.push_back({u"StkStorage"_s, kStockStorageClass, u"libStorage.so"_s, {uuidof<IStkInfoStorage>()}});
    components.push_back({u"ImCenter"_s,
                          testing_login::CLSID_FakeInfoImCenter,
                          u"libzv_contact_info_fakes.so"_s,
                          {uuidof<IIMCenter>()}});
    components.push_back({u"Settings"_s,
                          web_fakes::CLSID_FakeGiftSettings,
                          QString::fromUtf16(web_fakes::kModule),
                          {uuidof<IHomedeckSetting>()}});
    components.push_back({u"Gifts"_s, CLSID_CGiftMgr, testing_core::kLinkedModule, {uuidof<IGiftMgr>()}});
    m_core = std::make_unique<testing_core::TestCore>(components);
    const auto stock = m_core->service<IStkInfoStorage>();
    if (!m_core->started() || !stock || FAILED(stock->Init())) return;
    m_ready = testing_core::StartSender(*m_core, kSessionKey, kSelf, m_server.port(), &m_processor);
  }
  ~GiftCore() {
    if (m_processor) (void)m_processor->Stop();
    m_core.reset();
    for (const auto& [alias, folder] : Views()) (void)StorageBase::FileView::DeleteFileView(alias);
  }

  bool ready() const { return m_ready; }
  FakeScriptedService& fake() { return m_fake; }
  ComPtr<IHomedeckSetting> settings() const { return m_core->service<IHomedeckSetting>(); }
  // The gift manager; the first call starts it (it then reads settings and stored records).
  ComPtr<IGiftMgr> gifts() const { return m_core->service<IGiftMgr>(); }
  ComPtr<IIMInfoAspect> records() const {
    ComPtr<IIMInfoAspect> aspect;
    if (const auto stock = m_core->service<IStkInfoStorage>())
      (void)stock->GetAspect(BStr(u"GiftDomain"_s).get(), BStr(u"GiftAspect"_s).get(), aspect.Put());
    return aspect;
  }

  // Plain paths under "GlobalDataMisc:" and in its gift picture folder.
  QString miscFile(const QString& name) const { return m_dir.filePath(u"misc/"_s + name); }
  QString pictureFile(const QString& name) const { return miscFile(u"GiftPic/"_s + name); }
  bool writeFile(const QString& path, const QByteArray& bytes) const {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
  }

  // A stored gift record with the given attributes.
  void storeGift(DWORD id, const std::map<QString, QString>& fields) const {
    ComPtr<IBaseData> item;
    if (!BaseData::CreateData(item.Put())) return;
    item->SetStr(u"id", BaseData::Wide(QString::number(id)));
    for (const auto& [name, value] : fields) item->SetStr(BaseData::Wide(name), BaseData::Wide(value));
    if (const auto aspect = records()) (void)aspect->SetData(id, item.get());
  }
  ComPtr<IBaseData> storedGift(DWORD id) const {
    ComPtr<IBaseData> item;
    if (const auto aspect = records()) (void)aspect->GetData(id, item.Put());
    return item;
  }

  // HTTP answers per path, in order; the last one repeats. Unknown paths get 404.
  void serve(const QByteArray& path, std::vector<FakeHttpServer::Response> responses) {
    m_routes[path] = std::move(responses);
  }
  void serve(const QByteArray& path, const QByteArray& body) {
    FakeHttpServer::Response ok;
    ok.body = body;
    serve(path, std::vector{ok});
  }
  static FakeHttpServer::Response NotFound() {
    FakeHttpServer::Response missing;
    missing.status = 404;
    return missing;
  }
  QString url(const QString& path) const { return m_http.url(path); }
  qsizetype hits(const QByteArray& path) const {
    qsizetype count = 0;
    for (const auto& request : m_http.requests()) count += request.path == path ? 1 : 0;
    return count;
  }
  qsizetype httpRequests() const { return m_http.requests().size(); }

  // The reply to the catalogue address request: download needed or not, version, address.
  void answerCatalogueAddress(bool download, DWORD version, const QString& address) {
    QByteArray reply = FakeScriptedService::Result(0);
    FakeScriptedService::PutByte(reply, download ? 1 : 0);
    FakeScriptedService::PutDword(reply, version);
    FakeScriptedService::PutText(reply, address);
    m_fake.queue(GiftWire::kCommand, GiftWire::kConfigUrl, reply);
  }
  // The versions the catalogue address requests asked for, in order.
  std::vector<DWORD> askedVersions() const {
    std::vector<DWORD> versions;
    for (const auto& request : m_fake.requests(GiftWire::kCommand, GiftWire::kConfigUrl)) {
      DWORD version = 0;
      for (char byte : request.body.left(4)) version = (version << 8) | BYTE(byte);
      versions.push_back(version);
    }
    return versions;
  }
  // Runs one refresh and waits for its outcome.
  std::vector<LONG> refresh(BOOL force = FALSE) {
    const auto outcome = Outcomes::Make();
    const auto manager = gifts();
    if (!manager || FAILED(manager->UpdateGiftsInfo(outcome.get(), force))) return {};
    if (!testing_support::runUntil([&] { return !outcome->codes.empty(); })) return {};
    return outcome->codes;
  }
  DWORD storedVersion() const {
    DWORD version = 0;
    if (const auto s = settings()) (void)s->GetGiftXmlFileVersion(&version);
    return version;
  }

 private:
  static std::vector<std::pair<QString, QString>> Views() {
    return {{u"GlobalDataRegistry:"_s, u"registry"_s}, {u"GlobalDataMisc:"_s, u"misc"_s}};
  }
  FakeHttpServer::Response answer(const QByteArray& path) {
    const auto route = m_routes.find(path);
    if (route == m_routes.end() || route->second.empty()) return NotFound();
    std::size_t& served = m_served[path];
    return route->second[std::min(served++, route->second.size() - 1)];
  }

  QTemporaryDir m_dir;
  testing_net::FakeCsServer m_server{testing_net::FakeCsServer::Transport::Tcp};
  FakeScriptedService m_fake;
  FakeHttpServer m_http;
  std::map<QByteArray, std::vector<FakeHttpServer::Response>> m_routes;
  std::map<QByteArray, std::size_t> m_served;
  std::unique_ptr<testing_core::TestCore> m_core;
  ComPtr<IIMCSProcessorForLogin> m_processor;
  bool m_ready = false;
};

}  // namespace gifts_test
