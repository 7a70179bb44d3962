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
#include "shared/cs_cmd.h"
#include "storage/registry.h"

namespace services_test {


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
        component(u"ChainMgr"_s, CLSID_CIMMsgChainMgr, u"libKernel.so"_s) + u"</components><services>"_s +
        service(uuidof<IIMConnectionMgr>(), u"ConnectionMgr"_s) + service(uuidof<ICSSender>(), u"CsSender"_s) +
        service(uuidof<IIMMsgChainMgr>(), u"ChainMgr"_s) + u"</services></config>"_s;
    write(u"services.xml"_s, config.toUtf8());
    write(u"ZV.xml"_s, "<tpc><core-configs><core-config file=\"services.xml\"/></core-configs></tpc>");
    m_common = port::Module::load(port::programFolder() + u"/libCommon.so"_s);
    if (!m_common ||
        FAILED(m_common->createInstance(CLSID_CoreCenter, uuidof<IIMCoreCenter>(), m_center.putVoid())))
      return;
    m_ready = PlatformCore::LoadConfigFile(BStr(m_dir.filePath(u"ZV.xml"_s)).get()) && PlatformCore::LoadCoreConfigs();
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
