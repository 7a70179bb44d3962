// A platform core for the picture tests: Kernel's picture transfer center and one-to-one
// picture transfer, the stand-in ticket, server-list and session services, and the stand-in
// IM centre for the own Uin, with files in a temporary folder.
#pragma once

#include <memory>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "common/platform_core.h"
#include "kernel/messages/group_pictures.h"
#include "kernel/server_list.h"
#include "kernel/service_ticket.h"
#include "port/module.h"
#include "shared/base_data.h"
#include "storage/config.h"
#include "storage/file_view.h"
#include "testing/filesrv/filesrv_fakes.h"
#include "testing/login/contact_info_fakes.h"

namespace pictures_test {

using namespace Qt::StringLiterals;

inline constexpr DWORD kSelfUin = 20002;

class PicturesCore {
 public:
  explicit PicturesCore(std::vector<std::pair<CLSID, IID>> kernelServices = {}) {
    testing_login::InfoWorld() = {};
    testing_login::InfoWorld().selfUin = kSelfUin;
    testing_filesrv::FileWorld() = {};
    testing_filesrv::FileWorld().ticket = QByteArray("GROUP-FILE-TKT16", 16);
    if (!StorageBase::FileView::IsFileViewExist(u"OSRoot:"_s))
      (void)StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, QString(), u"OSRoot:"_s, 0, 0);
    QDir(m_dir.path()).mkpath(u"image"_s);
    (void)StorageBase::FileView::DeleteFileView(u"UserDataImage:"_s);
    (void)StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, m_dir.filePath(u"image"_s), u"UserDataImage:"_s, 0,
                                                0);
    writeConfig(kernelServices);
    m_common = port::Module::load(port::programFolder() + u"/libCommon.so"_s);
    if (!m_common ||
        FAILED(m_common->createInstance(CLSID_CoreCenter, uuidof<IIMCoreCenter>(), m_center.putVoid())))
      return;
    m_ready = PlatformCore::LoadConfigFile(BStr(m_dir.filePath(u"ZV.xml"_s)).get()) && PlatformCore::LoadCoreConfigs();
  }
  ~PicturesCore() {
    if (m_center) (void)m_center->Exit();
    (void)StorageBase::FileView::DeleteFileView(u"UserDataImage:"_s);
  }

  bool ready() const { return m_ready; }
  // A picture file's aliased path, and the same file's plain path.
  static QString path(const QString& name) { return u"UserDataImage:"_s + name; }
  QString plain(const QString& name) const { return m_dir.filePath(u"image/"_s + name); }

  template <typename I>
  ComPtr<I> service() const {
    ComPtr<IIMPlatformCore> core;
    ComPtr<I> result;
    if (PlatformCore::GetCore(core.put())) (void)core->GetService(result.put());
    return result;
  }
  void registerSink(REFGUID pointId, IUnknown* provider) {
    ComPtr<IIMPlatformCore> core;
    if (PlatformCore::GetCore(core.put())) (void)core->RegisterExtension(pointId, GUID_NULL, nullptr, provider);
  }
  // Texts of the "platform" section (file server addresses and the like).
  static void setPlatformText(const QString& key, const QString& value) {
    ComPtr<IBaseData> section;
    if (!BaseData::CreateData(section.put())) return;
    (void)section->SetStr(BaseData::Wide(key), BaseData::Wide(value));
    (void)BaseConfig::SetConfigData(u"platform"_s, section.get(), 0);
  }
  // Writes a picture file; its aliased path.
  QString write(const QString& name, const QByteArray& content) const {
    QFile file(plain(name));
    if (file.open(QIODevice::WriteOnly)) file.write(content);
    return path(name);
  }

 private:
  void writeFile(const QString& name, const QByteArray& content) {
    QFile file(m_dir.filePath(name));
    if (file.open(QIODevice::WriteOnly)) file.write(content);
  }
  void writeConfig(const std::vector<std::pair<CLSID, IID>>& kernelServices) {
    const auto component = [](const QString& name, const CLSID& clsid, const QString& module) {
      return u"<component clsname=\"%1\" clsid=\"%2\" dllname=\"%3\" exit-order=\"0\"/>"_s.arg(name, clsid.toString(),
                                                                                              module);
    };
    const auto service = [](const IID& iid, const QString& name) {
      return u"<service id=\"%1\" clsname=\"%2\"/>"_s.arg(iid.toString(), name);
    };
    struct Entry {
      QString name;
      CLSID clsid;
      QString module;
      IID iid;
    };
    const QString fakes = u"libzv_filesrv_fakes.so"_s;
    std::vector<Entry> entries = {
        {u"ImCenter"_s, testing_login::CLSID_FakeInfoImCenter, u"libzv_contact_info_fakes.so"_s,
         "{968C75BB-CD9C-447C-99E0-609F0C03172D}"_guid},
        {u"Tickets"_s, testing_filesrv::CLSID_FakeTicketMgr, fakes, uuidof<IServiceTicketMgr>()},
        {u"ServerLists"_s, testing_filesrv::CLSID_FakeServerListMgr, fakes, uuidof<IServerListMgr>()},
        {u"GroupSessions"_s, testing_filesrv::CLSID_FakeGroupSessionMgr, fakes,
         "{1A783AD1-125C-4676-B25A-2A1ACBEDEA9B}"_guid},
        {u"DiscussSessions"_s, testing_filesrv::CLSID_FakeDiscussSessionMgr, fakes,
         "{79080D20-202E-43AA-904F-12C848044613}"_guid},
        {u"PicCenter"_s, CLSID_CGroupPicTransferCenter, u"libKernel.so"_s, uuidof<IGroupPicTransferCenter>()},
    };
    int n = 0;
    for (const auto& [clsid, iid] : kernelServices) entries.push_back({u"K%1"_s.arg(++n), clsid, u"libKernel.so"_s, iid});
    QString components;
    QString services;
    for (const Entry& e : entries) {
      components += component(e.name, e.clsid, e.module);
      services += service(e.iid, e.name);
    }
    const QString config = u"<config><components path=\"%1\">%2</components><services>%3</services></config>"_s.arg(
        QFileInfo(port::programFolder()).fileName(), components, services);
    writeFile(u"pictures.xml"_s, config.toUtf8());
    writeFile(u"ZV.xml"_s, "<tpc><core-configs><core-config file=\"pictures.xml\"/></core-configs></tpc>");
  }

  QTemporaryDir m_dir;
  std::unique_ptr<port::Module> m_common;
  ComPtr<IIMCoreCenter> m_center;
  bool m_ready = false;
};

}  // namespace pictures_test
