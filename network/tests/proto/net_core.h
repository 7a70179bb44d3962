// A platform core whose configuration serves this module's connection manager and
// client-server sender, as the launcher's configuration does.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

#include "common/platform_core.h"
#include "network/cs_processor.h"
#include "port/module.h"

namespace proto_test {

class NetCore {
 public:
  NetCore() {
    using namespace Qt::StringLiterals;
    const QString folder = QFileInfo(port::programFolder()).fileName();
    const QString config =
        u"<config><components path=\"%1\">"
        u"<component clsname=\"ConnectionMgr\" clsid=\"%2\" dllname=\"libNetWork.so\" exit-order=\"0\"/>"
        u"<component clsname=\"CsSender\" clsid=\"%3\" dllname=\"libNetWork.so\" exit-order=\"0\"/>"
        u"</components><services><service id=\"%4\" clsname=\"ConnectionMgr\"/>"
        u"<service id=\"%5\" clsname=\"CsSender\"/></services></config>"_s.arg(
            folder, CLSID_CIMConnectionMgr.toString(), CLSID_CIMCSProcessorForLogin.toString(),
            uuidof<IIMConnectionMgr>().toString(), uuidof<ICSSender>().toString());
    write(u"net.xml"_s, config.toUtf8());
    write(u"ZV.xml"_s, "<tpc><core-configs><core-config file=\"net.xml\"/></core-configs></tpc>");
    m_common = port::Module::load(port::programFolder() + u"/libCommon.so"_s);
    if (!m_common || FAILED(m_common->createInstance(CLSID_CoreCenter, uuidof<IIMCoreCenter>(), m_center.putVoid())))
      return;
    m_ready = PlatformCore::LoadConfigFile(BStr(m_dir.filePath(u"ZV.xml"_s)).get()) && PlatformCore::LoadCoreConfigs();
  }
  ~NetCore() {
    if (m_center) (void)m_center->Exit();
  }

  bool ready() const { return m_ready; }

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

}  // namespace proto_test
