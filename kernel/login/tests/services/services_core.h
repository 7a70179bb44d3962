// A platform core for the login services' tests: NetWork's connection manager and a
// client-server sender, Storage's registry and Kernel's message chain manager, configured as
// the launcher's configuration does, in a temporary folder.
#pragma once

#include <memory>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "common/extension.h"
#include "common/platform_core.h"
#include "kernel/msg_chain.h"
#include "network/cs_processor.h"
#include "port/module.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/cs_cmd.h"
#include "storage/file_view.h"
#include "storage/info_storage.h"
#include "storage/registry.h"

namespace services_test {

inline constexpr CLSID kStorageRegistry = "{F957EA40-0CE4-4E1A-8C47-D3FD61EA4408}"_guid;
inline constexpr CLSID kStorageInfo = "{5D902234-EF97-4DAA-863D-B4288680FF84}"_guid;

class ServicesCore {
 public:
  ServicesCore() {
    using namespace Qt::StringLiterals;
    const QString folder = QFileInfo(port::programFolder()).fileName();
    const auto component = [&folder](const QString& name, const CLSID& clsid, const QString& module) {
      return u"<component clsname=\"%1\" clsid=\"%2\" dllname=\"%3\" exit-order=\"0\"/>"_s.arg(name, clsid.toString(),
                                                                                              module);
    };
    const auto service = [](const IID& iid, const QString& name) {
      return u"<service id=\"%1\" clsname=\"%2\"/>"_s.arg(iid.toString(), name);
    };
    const QString config =
        u"<config><components path=\"%1\">"_s.arg(folder) +
        component(u"ConnectionMgr"_s, CLSID_CIMConnectionMgr, u"libNetWork.so"_s) +
        component(u"CsSender"_s, CLSID_CIMCSProcessorForLogin, u"libNetWork.so"_s) +
        component(u"ChainMgr"_s, CLSID_CIMMsgChainMgr, u"libKernel.so"_s) +
        component(u"Registry"_s, kStorageRegistry, u"libStorage.so"_s) +
        component(u"InfoStorage"_s, kStorageInfo, u"libStorage.so"_s) + u"</components><services>"_s +
        service(uuidof<IIMConnectionMgr>(), u"ConnectionMgr"_s) + service(uuidof<ICSSender>(), u"CsSender"_s) +
        service(uuidof<IIMMsgChainMgr>(), u"ChainMgr"_s) + service(uuidof<IIMRegistry>(), u"Registry"_s) +
        service(uuidof<IIMInfoStorage>(), u"InfoStorage"_s) + u"</services></config>"_s;
    write(u"services.xml"_s, config.toUtf8());
    write(u"ZV.xml"_s, "<tpc><core-configs><core-config file=\"services.xml\"/></core-configs></tpc>");
    if (!StorageBase::FileView::IsFileViewExist(u"OSRoot:"_s))
      (void)StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, QString(), u"OSRoot:"_s, 0, 0);
    // The signed-in user's folder, for the info storage.
    (void)StorageBase::FileView::DeleteFileView(u"UserDataRoot:"_s);
    (void)StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, m_dir.filePath(u"user"_s), u"UserDataRoot:"_s, 0,
                                                0);
    m_common = port::Module::load(port::programFolder() + u"/libCommon.so"_s);
    if (!m_common ||
        FAILED(m_common->createInstance(CLSID_CoreCenter, uuidof<IIMCoreCenter>(), m_center.putVoid())))
      return;
    m_ready = PlatformCore::LoadConfigFile(BStr(m_dir.filePath(u"ZV.xml"_s)).get()) && PlatformCore::LoadCoreConfigs();
    // (the lambda above hides the member template of that name here)
    if (const auto registry = this->template service<IIMRegistry>(); registry) {
      m_ready = m_ready && SUCCEEDED(registry->SetAllUserPath(BStr(m_dir.filePath(u"all.db"_s)).get())) &&
                SUCCEEDED(registry->SetCurrentUserPath(BStr(m_dir.filePath(u"user.db"_s)).get()));
    }
  }

  // The session key of the sender that startSender starts.
  static QByteArray sessionKey() { return QByteArray("TEST-SESSION-KEY", 16); }

  // Points the session's sender (the ICSSender service) at a server on 127.0.0.1 and starts
  // it under sessionKey().
  bool startSender(WORD port) {
    using namespace Qt::StringLiterals;
    ComPtr<IIMCSProcessorForLogin> processor;
    ComPtr<IBaseData> options;
    const auto sender = service<ICSSender>();
    if (!sender || FAILED(sender.as(processor)) || !BaseData::CreateData(options.put())) return false;
    const QByteArray key = sessionKey();
    CBuffer keyBytes(key.constData(), DWORD(key.size()));
    options->SetMem(u"buf16SessionKey", keyBytes.GetBuffer());
    options->SetDword(u"dwUin", 10001);
    return SUCCEEDED(processor->SetOption(options.get())) &&
           SUCCEEDED(processor->SetServer(BStr(u"127.0.0.1"_s).get(), port, kConnectTcp)) &&
           SUCCEEDED(processor->Start());
  }
  ~ServicesCore() {
    if (m_center) (void)m_center->Exit();
  }

  bool ready() const { return m_ready; }
  QString folder() const { return m_dir.path(); }

  template <typename I>
  ComPtr<I> service() const {
    ComPtr<IIMPlatformCore> core;
    ComPtr<I> result;
    if (PlatformCore::GetCore(core.put())) (void)core->GetService(result.put());
    return result;
  }

 private:
  void write(const QString& name, const QByteArray& content) {
    QFile file(m_dir.filePath(name));
    if (file.open(QIODevice::WriteOnly)) file.write(content);
  }

  QTemporaryDir m_dir;
  std::unique_ptr<port::Module> m_common;
  ComPtr<IIMCoreCenter> m_center;
  bool m_ready = false;
};

}  // namespace services_test
